#pragma once
// Entering and changing accounts payable and receivable by hand (CONTA_PR): the split into instalments,
// the confirmation of the entry panel, cancelling and un-cancelling, and the additions and discounts of
// one account. The accounts screen (finance/frmcontapr.h) reads its boxes and calls these; every refusal
// is told to the user here and stores nothing.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ContaEntrada {

constexpr int MaxParcelas = 12;

// A value as typed in the panel, reais and centavos: "100,00", "-33,34"; false when the text is not one
// (an empty one, a point for a comma, a fraction of a cent included).
bool LeValor(const QString& texto, Moeda& valor);
// The value as the panel shows it: a comma, no trailing zeros ("33,34", "100").
QString TextoValor(Moeda valor);

struct Parcela {
    QDate vencimento;
    Moeda valor;
};
// `total` in `n` instalments `intervalo` days apart from `vencimento`. Each one is total / n cut to the
// cent; the first takes the cents the division leaves over, so that they add up to the total exactly.
QList<Parcela> DivideParcelas(Moeda total, int n, QDate vencimento, int intervalo);

// The entry panel as the user left it.
struct Entrada {
    QChar pr = u'R';
    QString historico;
    QDate vencimento;
    QString valor;  // the total as typed
    int pessoa = 0; // 0: none
    QString titulo;
    QDate dataTitulo;
    QString centroCusto;   // CC_COD; empty for none
    QString contaContabil; // SPED_0500.COD_CTA; empty for none
    int nparcelas = 1;
    // "Tipo" "Previsão": the instalments are stored as forecasts ("V"), which no total, cash flow or
    // write-off counts until an addition or discount opens them; "Em Aberto" stores them open ("A").
    bool previsao = false;
    // Instalment k's due date and value text; with one instalment the main due date and the total count.
    QList<QDate> vencimentos;
    QStringList valores;
};

// Where the panel puts the focus after a refusal.
enum class Foco { Nenhum, Historico, Valor, Parcela };

struct Resultado {
    bool gravado = false;
    Foco foco = Foco::Nenhum;
    int parcela = 0; // the instalment refused, from 1
    int id = 0;      // the first instalment's key, or the altered account
};

// "Confirmar" while inserting: every instalment stored in one transaction, or none, as forecasts or open.
Resultado Insere(const Entrada& e);
// The status letter of a new entry's instalments: "V" for a forecast, else "A".
QChar SituacaoNova(const Entrada& e);
// "Confirmar" while altering: the descriptive data only; value, status and instalments stay.
Resultado Altera(int cpr_id, const Entrada& e);

// The list button: cancels an account that is not cancelled, un-cancels one that is (as "A"), after
// their questions and checks. The new status letter, or a null QChar when nothing changed.
QChar CancelaOuDescancela(int cpr_id);
// What the loser is told: a write-off confirmed on another workstation since the account was read (its
// money is in the box), a cancellation there while this one was altering it.
inline const QString MsgContaPaga = QStringLiteral(
    "Essa conta foi baixada em outra estação e influenciou no caixa. O cancelamento não foi feito.");
inline const QString MsgContaCancelada =
    QStringLiteral("Essa conta foi cancelada em outra estação. A alteração não foi gravada.");

// "Inserir Acrescimo" (`desconto` false) or "Inserir Desconto": the value and description asked, the
// row stored in CONTA_PR_AD and the account's status and sum brought up to date in one transaction. The
// new status letter, or a null QChar when nothing was stored.
QChar InsereAcrescimoDesconto(int cpr_id, bool desconto);

// The status an account takes when `restante` (value + additions - paid) remains and `pago` is paid.
QChar SituacaoPeloRestante(Moeda restante, Moeda pago);

} // namespace ContaEntrada
