#pragma once
// The journal text dump of a fiscal printer, as the Z-reductions import reads it, for the tests of that
// import.
#include "platform/codepage.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The journal dump of a printer, written document by document.
class Dump {
public:
    // A 48-column printer line with `texto` placed from column `coluna` on.
    static QString Em(QString linha, int coluna, const QString& texto) {
        if (linha.size() < coluna - 1) linha = linha.leftJustified(coluna - 1, u' ');
        return linha.left(coluna - 1) + texto;
    }

    static QString Direita(const QString& texto, int largura) { return texto.rightJustified(largura, u' '); }

    explicit Dump(int caixa, const QString& serie, const QString& dia = QStringLiteral("10/05/2039"))
        : dia_(dia) {
        linhas_ << QStringLiteral("EMPRESA TESTE LTDA")
                << QStringLiteral("ECF:%1 LOJA:0001").arg(caixa, 3, 10, QLatin1Char('0')) << QString()
                << QStringLiteral("FAB:") + serie << QString(48, u'-');
    }
    void Coo(int coo) {
        linhas_ << dia_ + QStringLiteral(" 10:00:00      COO:") +
                       QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0'));
    }
    void Cupom(int coo, const QString& total, bool cancelado = false) {
        Coo(coo);
        linhas_ << QStringLiteral("                  CUPOM FISCAL") << QStringLiteral("ITEM CODIGO DESCRICAO")
                << QStringLiteral("CNPJ/CPF consumidor: 11222333000181") << QStringLiteral("001 P1 PRODUTO")
                << QStringLiteral("TOTAL  R$") + QString(21, u' ') + Direita(total, 18);
        if (cancelado) linhas_ << QStringLiteral("-------------CUPOM FISCAL CANCELADO-------------");
        Preenche(10);
    }
    void Cancelamento(int coo) {
        Coo(coo);
        linhas_ << QStringLiteral("CUPOM FISCAL") << QStringLiteral("CANCELAMENTO");
        Preenche(3);
    }
    void SemMovimento(int coo) {
        Coo(coo);
        linhas_ << QStringLiteral("REDUÇÃO Z") << QStringLiteral("SEM MOVIMENTO FISCAL");
        Preenche(3);
    }
    // The totalisers as the printer labels them ("T17,00%" or "Substituição Tributária ICMS:").
    void Reducao(int coo, const QString& grandeTotal, const QString& bruta, const QString& cancIcms,
                 const QList<std::pair<QString, QString>>& parciais) {
        Coo(coo);
        const auto valor = [](const QString& rotulo, const QString& v) {
            return Em(rotulo, 20, Direita(v, 30));
        };
        linhas_ << QStringLiteral("REDUÇÃO Z") << QStringLiteral("MOVIMENTO DO DIA: ") + dia_ << QString()
                << QString() << Em(QStringLiteral("CRO:"), 43, Direita(QStringLiteral("2"), 6))
                << Em(QStringLiteral("CRZ:"), 43, Direita(QStringLiteral("301"), 6));
        Preenche(7);
        linhas_ << valor(QStringLiteral("GT FINAL:"), grandeTotal)
                << valor(QStringLiteral("VENDA BRUTA:"), bruta)
                << valor(QStringLiteral("CANC ICMS:"), cancIcms) << QString() << QString()
                << valor(QStringLiteral("CANC ISSQN:"), QStringLiteral("0,00"));
        Preenche(7);
        for (const auto& [rotulo, v] : parciais)
            linhas_ << (rotulo.endsWith(u'%') ? Em(rotulo, 13, Direita(v, 18))
                                              : Em(rotulo, 31, Direita(v, 18)));
        linhas_ << QStringLiteral("TOTALIZADORES NÃO FISCAIS");
        Preenche(17);
    }
    void Grava(const QString& arquivo) const {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plataforma::ParaWin1252(linhas_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QStringList linhas_;

private:
    void Preenche(int n) {
        for (int i = 0; i < n; ++i)
            linhas_ << QStringLiteral("linha %1").arg(i);
    }
    QString dia_;
};
