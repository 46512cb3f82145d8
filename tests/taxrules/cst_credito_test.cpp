// The CST of a credit by the revenue the period has: every entry was written 56 (taxed, non-taxed and
// export revenue) whatever the company sold.
#include "taxrules/cst_credito.h"

#include <gtest/gtest.h>

namespace {

TEST(CstCredito, PelaReceitaDoPeriodo) {
    const struct {
        double tributada, naoTributada, exportacao;
        const char* cst;
    } casos[] = {
        {1000, 0, 0, "50"},  {0, 1000, 0, "51"},  {0, 0, 1000, "52"},   {1000, 10, 0, "53"},
        {1000, 0, 10, "54"}, {0, 10, 1000, "55"}, {1000, 10, 10, "56"}, {0, 0, 0, "50"},
        {-5, 0, 0, "50"}, // returns above sales leave no taxed revenue to tie the credit to
    };
    for (const auto& c : casos) {
        const ReceitasDoPeriodo r{Moeda::DeDouble(c.tributada), Moeda::DeDouble(c.naoTributada),
                                  Moeda::DeDouble(c.exportacao)};
        SCOPED_TRACE(c.cst);
        EXPECT_EQ(CstCreditoPelaReceita(r).toStdString(), c.cst);
    }
}

// Only a credit's CST follows the revenue; an exit's, or an entry without credit, stays as stored.
TEST(CstCredito, SoOCstDeCreditoSegueAReceita) {
    const ReceitasDoPeriodo soTributada{Moeda(1000), Moeda(), Moeda()};
    const struct {
        const char* guardado;
        const char* escrito;
    } casos[] = {
        {"56", "50"}, {"50", "50"}, {"53", "50"}, {"01", "01"}, {"06", "06"},
        {"49", "49"}, {"70", "70"}, {"98", "98"}, {"", ""},     {"5", "5"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CstCreditoDoPeriodo(QString::fromLatin1(c.guardado), soTributada).toStdString(), c.escrito)
            << c.guardado;
}

// A document's lines take the CST the revenue of its own month gives, the month read once for all its lines
// and only when one of them is a credit; without the reading installed they keep what is stored.
TEST(CstCredito, LinhasDeUmDocumentoPelaReceitaDoSeuMes) {
    QList<QPair<QDate, QDate>> lidos;
    ReceitasDoPeriodo receitas{Moeda(1000), Moeda(), Moeda()};
    const ReceitasDoMesCredito antes = InstalaReceitasDoMesCredito([&](QDate ini, QDate fim) {
        lidos << qMakePair(ini, fim);
        return receitas;
    });
    const auto doMes = CstCreditoDoMes(QDate(2024, 6, 20));
    EXPECT_EQ(doMes(QStringLiteral("01")).toStdString(), "01");
    EXPECT_TRUE(lidos.isEmpty()) << "sem linha de crédito, a receita não é lida";
    EXPECT_EQ(doMes(QStringLiteral("56")).toStdString(), "50");
    EXPECT_EQ(doMes(QStringLiteral("53")).toStdString(), "50");
    EXPECT_EQ(doMes(QStringLiteral("70")).toStdString(), "70");
    ASSERT_EQ(lidos.size(), 1);
    EXPECT_EQ(lidos[0], qMakePair(QDate(2024, 6, 1), QDate(2024, 6, 30)));
    // a company that also exports and sells untaxed: the credit is tied to the three revenues
    receitas = {Moeda(1000), Moeda(10), Moeda(10)};
    EXPECT_EQ(CstCreditoDoMes(QDate(2024, 2, 29))(QStringLiteral("50")).toStdString(), "56");
    EXPECT_EQ(lidos.last(), qMakePair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    InstalaReceitasDoMesCredito({});
    EXPECT_EQ(CstCreditoDoMes(QDate(2024, 6, 20))(QStringLiteral("56")).toStdString(), "56");
    InstalaReceitasDoMesCredito(antes);
}

} // namespace
