#pragma once
// The instalment calculator of the Price method (French amortisation): the fixed instalment found by
// bisection on the remaining balance, and the amortisation table as listing lines.
#include <QDate>
#include <QString>
#include <QStringList>

namespace Juros {

inline const QString MsgCapacidade =
    QStringLiteral("Os valores informados ultrapassam a capacidade de cálculo desse software.");

// The most instalments the calculator takes. Every instalment is one more pass of the balance at each
// bisection step and one more line of the listing: a count of billions froze the screen for minutes and
// then exhausted memory building the listing.
constexpr int MaximoParcelas = 9999;

// The instalment of `pv` in `n` instalments at `i` percent a month, the first one a month after the
// sale (`aposUmMes`) or at the sale. 0 after MsgCapacidade when the numbers leave the floating-point
// range.
double Parcela(int n, bool aposUmMes, double i, double pv);

struct Parcelamento {
    double avista = 0;  // M
    double entrada = 0; // E
    double taxa = 0;    // i, percent a month
    int parcelas = 0;   // n
    bool aposUmMes = true;
    QDate venda;
};

// The listing of the table for instalment `p`.
QStringList TabelaParcelas(const Parcelamento& d, double p);

} // namespace Juros
