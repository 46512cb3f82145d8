// The interstate ST item sheets: exits of a company in Bahia, entries of a company in Sergipe.
#include "reports/plan_st_interestaduais.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QDate Inicio(2019, 9, 1), Fim(2019, 9, 30);

class PlanilhasStInterestaduais : public BancoPlanilhas {
protected:
    void SetUp() override {
        BancoPlanilhas::SetUp();
        Roteiro().Limpa();
        ApagaNotas(7500, 7599);
        ExecutaTeste("delete from ta_mva_se where mva_id=7501");
        ExecutaTeste(
            "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(7501,'22021000',40,'v0017')");
        Material("PST1", "8527.21.00", "AUTO RADIO");
        Material("PST2", "8544.42.00", "CABO");
        Material("PST3", "2202.10.00", "REFRIGERANTE");
        Material("PST4", "1905.90.90", "BISCOITO");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoPlanilhas::TearDown();
    }

    static void NotaSt(int id, int dia, const QString& es, const QString& uf, const QString& ie = "123456") {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2019, 9, dia), QTime(9, 0)),
              .es = es,
              .ie = ie,
              .uf = uf});
        ExecutaTeste(QStringLiteral("update notas set cf_cpf_cnpj='99888777000166',cf_nome='PARCEIRO %1',"
                                    "not_chave_nfe='CHAVE%1' where not_id=%1")
                         .arg(id));
    }
    static void ItemSt(int not_id, const QString& mat, double quant, double prven, const QString& cst,
                       const QString& extras) {
        Item(not_id, {.mat = mat, .quant = quant, .prven = prven, .cst = cst, .icms = 12});
        ExecutaTeste(QStringLiteral("update itemns set %1 where itn_id=(select max(itn_id) from itemns where "
                                    "not_id=%2)")
                         .arg(extras)
                         .arg(not_id));
    }
};

TEST_F(PlanilhasStInterestaduais, SaidasDaBahiaTodasOuSoComSt) {
    NotaSt(7501, 3, "S", "SP");
    ItemSt(7501, "PST1", 2.5, 100, "060",
           "itn_despesa=5,itn_vicms_st=20,itn_bc_st=300,itn_bc_icms=250,itn_vicms=30");
    ItemSt(7501, "PST2", 1, 10, "000", "itn_despesa=0");
    NotaSt(7502, 4, "S", "BA"); // inside the state
    ItemSt(7502, "PST1", 1, 100, "060", "itn_despesa=0");
    NotaSt(7503, 5, "E", "SP"); // an entry
    ItemSt(7503, "PST1", 1, 100, "060", "itn_despesa=0");

    const PlanilhaLida todos = Gera([](TPlanilha& p) { MontaPlanSaidasStBahia(Inicio, Fim, false, p); });
    EXPECT_EQ(todos["A1"].valor, "Saídas Interestaduais de produtos com ST na Bahia - Período: 01/09/2019 a "
                                 "30/09/2019");
    EXPECT_EQ(todos["U3"].valor, "Valor Total");
    EXPECT_EQ(todos["I4"].valor, "PST1");
    EXPECT_EQ(todos["I5"].valor, "PST2");
    EXPECT_FALSE(todos.Tem("I6"));
    // The item's own 2,5 (it was shown and priced as the 3 the database made of it).
    EXPECT_EQ(todos["A4"].valor, "11222333000181");
    EXPECT_DOUBLE_EQ(todos["C4"].Numero(), 7501);
    EXPECT_EQ(todos["H4"].valor, "PARCEIRO 7501");
    EXPECT_DOUBLE_EQ(todos["M4"].Numero(), 2.5);
    EXPECT_DOUBLE_EQ(todos["R4"].Numero(), 300);
    EXPECT_DOUBLE_EQ(todos["S4"].Numero(), 20);
    EXPECT_DOUBLE_EQ(todos["U4"].Numero(), 275);
    EXPECT_DOUBLE_EQ(todos["U5"].Numero(), 10);

    const PlanilhaLida soSt = Gera([](TPlanilha& p) { MontaPlanSaidasStBahia(Inicio, Fim, true, p); });
    EXPECT_EQ(soSt["I4"].valor, "PST1");
    EXPECT_FALSE(soSt.Tem("I5"));
}

TEST_F(PlanilhasStInterestaduais, EntradasEmSergipeComStRecalculada) {
    NotaSt(7510, 10, "E", "RJ");
    ItemSt(7510, "PST3", 2.5, 10, "000", "itn_vipi=1,itn_despesa=2");
    ItemSt(7510, "PST4", 1, 50, "100", "itn_vipi=0,itn_despesa=0"); // imported, no margin row
    ItemSt(7510, "PST2", 1, 50, "000", "itn_vipi=0,itn_despesa=0"); // not under ST in Sergipe
    NotaSt(7511, 11, "E", "SE");                                    // from inside the state
    ItemSt(7511, "PST3", 1, 10, "000", "itn_vipi=0,itn_despesa=0");
    NotaSt(7512, 12, "E", "RJ", "ISENTO"); // a non-contributor
    ItemSt(7512, "PST3", 1, 10, "000", "itn_vipi=0,itn_despesa=0");
    NotaSt(7513, 13, "E", "EX");
    ItemSt(7513, "PST3", 1, 10, "000", "itn_vipi=0,itn_despesa=0");

    const PlanilhaLida l = Gera([](TPlanilha& p) { MontaPlanEntradasStSergipe(Inicio, Fim, p); });
    EXPECT_EQ(l["A1"].valor, "Entradas Interestaduais de produtos com ST em Sergipe - Período: 01/09/2019 a "
                             "30/09/2019");
    // The carriage return that splits the caption is kept (the file escapes it).
    EXPECT_TRUE(l["AB3"].valor.startsWith("Base Cal.") && l["AB3"].valor.endsWith("ST Calculado") &&
                l["AB3"].valor.size() > 21);
    EXPECT_EQ(l["AE3"].valor, "Chave Acesso NFe");
    EXPECT_EQ(l["I4"].valor, "PST3");
    EXPECT_EQ(l["I5"].valor, "PST4");
    EXPECT_FALSE(l.Tem("I6"));

    // From RJ at 7 %, Sergipe's 18 % inside; 2,5 x 10 of products (not the 3 x 10 of a quantity made
    // whole), IPI 1 and expenses 2; the calculated base, credit and tax in cents. The credit is the
    // supplier's own ICMS: 7 % of products and expenses, 27 x 7 % = 1,89 (it left the expenses out, 1,75).
    EXPECT_EQ(l["A4"].valor, "99888777000166");
    EXPECT_EQ(l["G4"].valor, "11222333000181");
    EXPECT_DOUBLE_EQ(l["M4"].Numero(), 2.5);
    EXPECT_DOUBLE_EQ(l["O4"].Numero(), 25);
    EXPECT_DOUBLE_EQ(l["W4"].Numero(), 28);
    EXPECT_DOUBLE_EQ(l["Y4"].Numero(), 7);
    EXPECT_DOUBLE_EQ(l["Z4"].Numero(), 18);
    const double mva = l["AA4"].Numero();
    EXPECT_GT(mva, 40); // the margin adjusted to the lower interstate rate
    const double baseSt = std::round(28 * (100 + mva)) / 100;
    EXPECT_DOUBLE_EQ(l["AB4"].Numero(), baseSt);
    EXPECT_DOUBLE_EQ(l["AC4"].Numero(), 1.89);
    EXPECT_NEAR(l["AD4"].Numero(), std::round(baseSt * 18) / 100 - 1.89, 1e-9);
    EXPECT_EQ(l["AE4"].valor, "CHAVE7510");
    // Imported: 4 % whatever the state; no margin row: said in words and nothing calculated (the -1 of
    // "no margin" was taken as a margin, 99 % of the value as base).
    EXPECT_DOUBLE_EQ(l["Y5"].Numero(), 4);
    EXPECT_EQ(l["AA5"].valor, "NCM sem MVA");
    for (const char* celula : {"AB5", "AC5", "AD5"})
        EXPECT_EQ(l[celula].valor, "") << celula;
    EXPECT_EQ(l["AE5"].valor, "CHAVE7510");
}

// The credit in the recalculated ST is the ICMS the supplier's note charged: 4,20 on a reduced base, none
// on a deferral (both were credited 7 % of the item, 7,00); a line silent on it gets the rule (above).
TEST_F(PlanilhasStInterestaduais, EntradasEmSergipeCreditamOQueANotaCobrou) {
    NotaSt(7514, 14, "E", "RJ");
    ItemSt(7514, "PST3", 1, 100, "020", "itn_vipi=0,itn_despesa=0,itn_vicms=4.2");
    NotaSt(7515, 15, "E", "RJ");
    ItemSt(7515, "PST3", 1, 100, "051", "itn_vipi=0,itn_despesa=0,itn_vicms=0");
    // An own ICMS above the tax the margin gives (its base held a freight of 350,00): no ST is due, as the
    // note retains it (the sheet showed 28,58 - 31,50, a negative ST).
    NotaSt(7516, 16, "E", "RJ");
    ItemSt(7516, "PST3", 1, 100, "000", "itn_vipi=0,itn_despesa=0,itn_bc_icms=450,itn_vicms=31.5");
    const PlanilhaLida l = Gera([](TPlanilha& p) { MontaPlanEntradasStSergipe(Inicio, Fim, p); });
    const double baseSt = l["AB4"].Numero();
    ASSERT_GT(baseSt, 100);
    EXPECT_DOUBLE_EQ(l["AC4"].Numero(), 4.2);
    EXPECT_NEAR(l["AD4"].Numero(), std::round(baseSt * 18) / 100 - 4.2, 1e-9);
    EXPECT_DOUBLE_EQ(l["AC5"].Numero(), 0);
    EXPECT_NEAR(l["AD5"].Numero(), std::round(baseSt * 18) / 100, 1e-9);
    EXPECT_DOUBLE_EQ(l["AB6"].Numero(), baseSt);
    EXPECT_LT(std::round(baseSt * 18) / 100, 31.5);
    EXPECT_DOUBLE_EQ(l["AC6"].Numero(), 31.5);
    EXPECT_DOUBLE_EQ(l["AD6"].Numero(), 0);
}

// The ST base is the note's own: the item's operation with its share of the note's freight, insurance and
// discount as the note splits them (the sheet took goods, IPI and expenses alone: 1.585,03 and 153,31 for the
// first). A line silent on the credit takes the same operation for it.
TEST_F(PlanilhasStInterestaduais, EntradasEmSergipeComOFreteDaNotaNaBaseSt) {
    NotaSt(7520, 20, "E", "BA");
    ExecutaTeste("update notas set not_vp=1000,not_frete=100 where not_id=7520");
    ItemSt(7520, "PST3", 1, 1000, "000", "itn_vipi=55,itn_despesa=0,itn_vicms=132");
    NotaSt(7521, 21, "E", "BA");
    ExecutaTeste(
        "update notas set not_vp=1000,not_frete=100,not_seguro=20,not_desconto=40 where not_id=7521");
    ItemSt(7521, "PST3", 1, 600, "000", "itn_vipi=0,itn_despesa=0");
    ItemSt(7521, "PST3", 1, 400, "000", "itn_vipi=0,itn_despesa=0");

    const PlanilhaLida l = Gera([](TPlanilha& p) { MontaPlanEntradasStSergipe(Inicio, Fim, p); });
    // From Bahia at 12 %: Sergipe's 40 % adjusted against its internal 18 %, 50,24.
    const struct {
        const char* linha;
        double base, credito, st;
    } casos[] = {
        // 1.000 + freight 100 + IPI 55 = 1.155 x 1,5024; 312,3486 less the note's 132.
        {"4", 1735.27, 132, 180.35},
        // 600 + freight 60 + insurance 12 - discount 24 = 648; the credit 12 % of it.
        {"5", 973.56, 77.76, 97.48},
        // 400 + 40 + 8 - 16 = 432.
        {"6", 649.04, 51.84, 64.99},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        const QString n = QString::fromLatin1(c.linha);
        EXPECT_DOUBLE_EQ(l["Y" + n].Numero(), 12);
        EXPECT_DOUBLE_EQ(l["AA" + n].Numero(), 50.24);
        EXPECT_NEAR(l["AB" + n].Numero(), c.base, 1e-9);
        EXPECT_NEAR(l["AC" + n].Numero(), c.credito, 1e-9);
        EXPECT_NEAR(l["AD" + n].Numero(), c.st, 1e-9);
    }
    EXPECT_FALSE(l.Tem("I7"));
}

TEST_F(PlanilhasStInterestaduais, PeriodoPropostoEOMesAnteriorECancelarNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanSaidasStBahia();
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanEntradasStSergipe();
    ASSERT_EQ(Roteiro().Mostrados().size(), 2u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, "\rDetermine o período:");
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mostrados()[1].data2.date(), QDate(2024, 12, 31));
}

} // namespace
