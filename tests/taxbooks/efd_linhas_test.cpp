#include "taxbooks/efd_linhas.h"

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

struct CasoValor {
    double valor;
    const char* dinheiro;
    const char* dinheiro4;
};

TEST(FormaDasLinhasSped, DinheiroNaFormaMaisCurtaComVirgula) {
    const CasoValor casos[] = {
        {1234.5, "1234,5", "1234,5"},
        {12.34, "12,34", "12,34"},
        {0, "0", "0"},
        {1000, "1000", "1000"},
        {12.345, "12,35", "12,345"},
        {-12.345, "-12,35", "-12,345"},
        {0.004, "0", "0,004"},
        {-0.004, "0", "-0,004"},
        {1.23456, "1,23", "1,2346"},
        {1234567.891, "1234567,89", "1234567,891"},
        {-7.1, "-7,1", "-7,1"},
    };
    for (const CasoValor& c : casos) {
        EXPECT_EQ(SpedValor(c.valor), QLatin1String(c.dinheiro)) << c.valor;
        EXPECT_EQ(SpedValor(Moeda::DeDouble(c.valor)), QLatin1String(c.dinheiro)) << c.valor;
        EXPECT_EQ(SpedValor4(c.valor), QLatin1String(c.dinheiro4)) << c.valor;
    }
}

TEST(FormaDasLinhasSped, RealComoGuardadoEDatas) {
    EXPECT_EQ(SpedReal(2), u"2");
    EXPECT_EQ(SpedReal(1.5), u"1,5");
    EXPECT_EQ(SpedReal(-0.0), u"0");
    EXPECT_EQ(SpedReal(1e20), u"100000000000000000000");
    EXPECT_EQ(SpedData(QDate(2024, 2, 1)), u"01022024");
    EXPECT_EQ(SpedMes(QDate(2024, 2, 1)), u"022024");
    EXPECT_EQ(SpedData(QDate()), QString());
}

TEST(FormaDasLinhasSped, CamposVaziosFicamEntreDuasBarras) {
    EXPECT_EQ(LinhaSped(QStringLiteral("C100"),
                        {QStringLiteral("0"), QString(), QStringLiteral("12,5"), QString()}),
              u"|C100|0||12,5||");
    EXPECT_EQ(LinhaSped(QStringLiteral("9001"), {QStringLiteral("0")}), u"|9001|0|");
    EXPECT_EQ(RegistroDaLinha(QStringLiteral("|0150|12|X|")), u"0150");
}

TEST(FormaDasLinhasSped, ColecaoGuardaCadaValorUmaVezNaOrdemDoPrimeiroUso) {
    QStringList naturezas;
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral("VENDA")), 1);
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral("Devolução")), 2);
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral("venda")), 1);
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral("DEVOLUÇÃO")), 2);
    EXPECT_EQ(naturezas, QStringList({QStringLiteral("VENDA"), QStringLiteral("Devolução")}));
    EXPECT_EQ(PosicaoColecao(naturezas, QStringLiteral("REMESSA")), 0);
}

// The indexed collection answers as the plain list would, also after the list was changed through
// QStringList: shortened, rewritten in place, refilled.
TEST(FormaDasLinhasSped, ColecaoIndexadaRespondeComoALista) {
    ColecaoSped colecao;
    const auto confere = [&colecao](const char* passo) {
        for (const char* valor : {"VENDA", "venda", "Devolução", "DEVOLUÇÃO", "P1", "p1", "X", "REMESSA"}) {
            const QString v = QString::fromUtf8(valor);
            EXPECT_EQ(PosicaoColecao(colecao, v), PosicaoColecao(static_cast<const QStringList&>(colecao), v))
                << passo << ' ' << valor;
        }
    };
    EXPECT_EQ(AdicionaColecao(colecao, QStringLiteral("VENDA")), 1);
    EXPECT_EQ(AdicionaColecao(colecao, QString::fromUtf8("Devolução")), 2);
    EXPECT_EQ(AdicionaColecao(colecao, QStringLiteral("venda")), 1);
    EXPECT_EQ(AdicionaColecao(colecao, QStringLiteral("P1")), 3);
    confere("adicionados");
    colecao[2] = QStringLiteral("X");
    confere("reescrito");
    colecao.removeLast();
    confere("encurtado");
    colecao.clear();
    colecao << QStringLiteral("p1") << QStringLiteral("VENDA") << QStringLiteral("REMESSA");
    confere("refeito");
    EXPECT_EQ(AdicionaColecao(colecao, QStringLiteral("P1")), 1);
    EXPECT_EQ(AdicionaColecao(colecao, QString::fromUtf8("Devolução")), 4);
}

} // namespace
