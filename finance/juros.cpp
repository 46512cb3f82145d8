#include "finance/juros.h"

#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"

#include <cmath>

namespace Juros {

namespace {

constexpr double Tolerancia = 0.00001;
constexpr int MaximoPassos = 1000000;

struct ForaDaCapacidade {};

double Finito(double valor) {
    if (!std::isfinite(valor)) throw ForaDaCapacidade{};
    return valor;
}

// The balance left after paying `x` every month.
double Saldo(double x, int n, bool aposUmMes, double m, double pv) {
    double saldo = aposUmMes ? pv : pv - x;
    const int vezes = aposUmMes ? n : n - 1;
    for (int k = 0; k < vezes; ++k)
        saldo = Finito(m * saldo - x);
    return saldo;
}

QString Valor(double valor) {
    return FormataValorVirgula(Arredonda4(valor));
}

QString Direita(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

} // namespace

double Parcela(int n, bool aposUmMes, double i, double pv) {
    try {
        const double m = 1 + i * 0.01;
        double L = pv / n;
        double U = Finito(pv * Finito(std::pow(m, n)) / n);
        double bL = Saldo(L, n, aposUmMes, m, pv);
        double bU = Saldo(U, n, aposUmMes, m, pv);
        for (int passos = 0;;) {
            if (std::fabs(bL) < Tolerancia) return L;
            if (std::fabs(bU) < Tolerancia) return U;
            if (std::trunc(L * 1000) == std::trunc(U * 1000)) return L;
            const double X = (L + U) / 2;
            if (X == L || X == U) return X;
            const double bX = Saldo(X, n, aposUmMes, m, pv);
            if (std::fabs(bX) < Tolerancia) return X;
            if (bX > 0) {
                L = X;
                bL = bX;
            } else {
                U = X;
                bU = bX;
            }
            if (++passos > MaximoPassos) return X;
        }
    } catch (const ForaDaCapacidade&) {
        MostraMensagem(MsgCapacidade);
        return 0;
    }
}

QStringList TabelaParcelas(const Parcelamento& d, double p) {
    const QString regua(47, u'-');
    const double pv = d.avista - d.entrada;
    QStringList l;
    l << QString() << QStringLiteral("      Calculo De Parcelas - Metodo Price") << regua;
    l << QStringLiteral("Valor a Vista: ") + Direita(Valor(d.avista), 32);
    if (d.entrada > 0) l << QStringLiteral("Valor da Entrada: ") + Direita(Valor(d.entrada), 29);
    l << QStringLiteral("Taxa de Juros Efetiva ao Mes (%): ") + Direita(Valor(d.taxa), 13);
    l << QStringLiteral("Quantidade de Parcelas: ") + Direita(QString::number(d.parcelas), 23);
    l << (d.aposUmMes ? QStringLiteral("Primeira Parcela:                   Apos um Mes")
                      : QStringLiteral("Primeira Parcelas:                      A Vista"));
    l << QStringLiteral("Data da Venda:                       ") + FormataData(d.venda);
    l << regua << QStringLiteral("Data            Juros      Parcela    Saldo Dev") << regua;
    l << Direita(Valor(pv), 47);
    double saldo = pv;
    for (int k = 1; k <= d.parcelas; ++k) {
        const double juros = (!d.aposUmMes && k == 1) ? 0 : d.taxa / 100 * saldo;
        saldo = saldo - p + juros;
        const QDate dia = SomaMeses(d.aposUmMes ? k : k - 1, d.venda);
        l << FormataDataCurta(dia) + u' ' + Direita(Valor(juros), 12) + u' ' + Direita(Valor(p), 12) + u' ' +
                 Direita(Valor(saldo), 12);
    }
    l << regua;
    // The total counts the instalment as it is shown, with two decimals.
    const Moeda total = Arredonda(p) * Moeda(d.parcelas) - Arredonda4(pv);
    l << QStringLiteral("  Total: ") + Direita(FormataValorVirgula(total), 12) + u' ' +
             Direita(FormataValorVirgula(total + Arredonda4(pv)), 12);
    return l;
}

} // namespace Juros
