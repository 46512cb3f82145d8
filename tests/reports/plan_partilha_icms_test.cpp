// The ICMS sharing sheet: items of sales to consumers of other states, stored amounts and their totals.
#include "reports/plan_partilha_icms.h"

#include "notes/partilha_icms.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QDate Inicio(2019, 10, 1), Fim(2019, 10, 31);

QDateTime Dia(int dia) {
    return QDateTime(QDate(2019, 10, dia), QTime(10, 0));
}

class PlanilhaPartilhaIcms : public BancoPlanilhas {
protected:
    void SetUp() override {
        BancoPlanilhas::SetUp();
        Roteiro().Limpa();
        ExecutaTeste("delete from notas_c101 where not_id between 7400 and 7499");
        ExecutaTeste("delete from notas_dest where not_id between 7400 and 7499");
        ApagaNotas(7400, 7499);
        Material("PIC1", "8544.42.00", "CABO");
        Material("PIC2", "8471.30.12", "NOTEBOOK");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoPlanilhas::TearDown();
    }

    static void NotaConsumidor(int id, int dia, const QString& uf, const QString& es = "S",
                               const QString& ie = "ISENTO") {
        // An interstate sale (6.108), or its return (2.202): the notes that carry the DIFAL.
        Nota({.id = id,
              .num = double(id),
              .dh = Dia(dia),
              .es = es,
              .ie = ie,
              .uf = uf,
              .vp = 100,
              .fis_cfop = es == u"S" ? 6108 : 2202});
        ExecutaTeste(
            QStringLiteral("update notas set not_serie=1,not_cfop_txt='6.108',not_vtotal=150 where not_id=%1")
                .arg(id));
        ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_xnome,dest_cnpj_cpf,dest_xmun)values("
                                    "%1,'CONSUMIDOR %1','12345678909','CIDADE')")
                         .arg(id));
    }
    static void ItemConsumidor(int not_id, const QString& mat, double icms, double base) {
        Item(not_id, {.mat = mat, .quant = 2, .prven = base / 2, .cfop = 6108, .icms = icms});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_bc_icms=%1,itn_vicms=%2,mat_ipi=5 where itn_id=(select "
                           "max(itn_id) from itemns where not_id=%3)")
                .arg(base)
                .arg(base * icms / 100)
                .arg(not_id));
    }
    PlanilhaLida Monta() {
        return Gera([](TPlanilha& p) { MontaPlanPartilhaIcms(Inicio, Fim, p); });
    }
    // What the note's sharing row would hold, worked out from the note: the sheet writes none.
    static double Calculada(int id, Moeda PartilhaIcms::*campo) {
        const std::optional<PartilhaIcms> p = PartilhaCalculada(id);
        return p ? ((*p).*campo).ParaDouble() : 0;
    }
    static int LinhasGravadas() {
        return ValorTeste("select count(*) from notas_c101 where not_id between 7400 and 7499").toInt();
    }
};

// A past month is shared as in its own year (2017: the destination's part of that year, not the one of
// the year the sheet is made), so the sheet states what the note's own sharing row holds; the internal
// credit is the company's own state's rate of the note's date (Bahia's was shown for any company).
TEST_F(PlanilhaPartilhaIcms, MesPassadoPelaParteEAliquotaDoAnoDaNota) {
    const QDateTime dh(QDate(2017, 10, 5), QTime(10, 0));
    NotaConsumidor(7410, 5, "RJ");
    ExecutaTeste(QStringLiteral("update notas set not_dh='2017-10-05 10:00:00' where not_id=7410"));
    ItemConsumidor(7410, "PIC1", 12, 100);
    const PlanilhaLida l =
        Gera([](TPlanilha& p) { MontaPlanPartilhaIcms(QDate(2017, 10, 1), QDate(2017, 10, 31), p); });
    EXPECT_EQ(l["C4"].valor, "7410");
    EXPECT_FALSE(l.Tem("C5"));
    Moeda fcp, fator;
    const double interna = TdmoB::AliqIcmsInterna("RJ", false, "8544.42.00", fcp, dh, fator).ParaDouble();
    const double parte = ParteDestinoPartilha(2017);
    ASSERT_LT(parte, 1);
    EXPECT_NEAR(l["AD4"].Numero(), 100 * (interna - 12) / 100 * parte, 0.006);
    EXPECT_NEAR(l["AD4"].Numero(), Calculada(7410, &PartilhaIcms::destino), 0.006);
    EXPECT_EQ(LinhasGravadas(), 0);
    const QString uf = UFEmpresa;
    for (const char* empresa : {"SP", "SC"}) {
        SCOPED_TRACE(empresa);
        UFEmpresa = QLatin1String(empresa);
        const PlanilhaLida da =
            Gera([](TPlanilha& p) { MontaPlanPartilhaIcms(QDate(2017, 10, 1), QDate(2017, 10, 31), p); });
        const double credito =
            TdmoB::AliqIcmsInterna(UFEmpresa, false, "8544.42.00", fcp, dh, fator).ParaDouble();
        EXPECT_DOUBLE_EQ(da["AE4"].Numero(), credito);
        if (UFEmpresa == u"SC")
            EXPECT_NE(credito,
                      TdmoB::AliqIcmsInterna("BA", false, "8544.42.00", fcp, dh, fator).ParaDouble());
    }
    UFEmpresa = uf;
}

TEST_F(PlanilhaPartilhaIcms, LinhasQueFaltamCalculadasSemGravarETotais) {
    NotaConsumidor(7401, 5, "RJ");
    ItemConsumidor(7401, "PIC1", 12, 100);
    ItemConsumidor(7401, "PIC2", 0, 50);
    ItemConsumidor(7401, "PIC1", 30, 10); // rate above the internal one: nothing to share
    NotaConsumidor(7402, 6, "RJ", "E");   // the consumer's return
    ItemConsumidor(7402, "PIC1", 12, 100);
    NotaConsumidor(7403, 7, "RJ"); // without items
    NotaConsumidor(7404, 8, "SP"); // the company's own state
    ItemConsumidor(7404, "PIC1", 18, 40);
    NotaConsumidor(7405, 9, "BA");
    ItemConsumidor(7405, "PIC1", 12, 200);
    NotaConsumidor(7406, 9, "RJ", "S", "123456"); // a contributor: not listed
    ItemConsumidor(7406, "PIC1", 12, 100);

    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A1"].valor,
              "Saídas Interestaduais para Consumidor Final com Partilha do ICMS para a UF de destino - "
              "Período: 01/10/2019 a 31/10/2019");
    EXPECT_EQ(l["A3"].valor, "Unidade Origem");
    EXPECT_EQ(l["AE3"].valor, "Crédito Interno ICMS %");
    // Rows by state and date: BA, the RJ sale (3 items), the RJ return, SP.
    const QStringList notas{"7405", "7401", "7401", "7401", "7402", "7404"};
    for (int k = 0; k < notas.size(); ++k)
        EXPECT_EQ(l[QStringLiteral("C%1").arg(4 + k)].valor, notas[k]) << k;
    EXPECT_FALSE(l.Tem("C10"));

    // The sale's rows were worked out with the state's rates of the note's date.
    Moeda fcpRJ, fator;
    const double internaRJ =
        TdmoB::AliqIcmsInterna("RJ", false, "8544.42.00", fcpRJ, Dia(5), fator).ParaDouble();
    ASSERT_GT(internaRJ, 12);
    EXPECT_EQ(l["A5"].valor, "11222333000181");
    EXPECT_EQ(l["I5"].valor, "RJ");
    EXPECT_EQ(l["J5"].valor, "CONSUMIDOR 7401");
    EXPECT_DOUBLE_EQ(l["Z5"].Numero(), fcpRJ.ParaDouble());
    EXPECT_DOUBLE_EQ(l["AA5"].Numero(), fcpRJ.ParaDouble());
    EXPECT_DOUBLE_EQ(l["AB5"].Numero(), 12);
    EXPECT_DOUBLE_EQ(l["AC5"].Numero(), internaRJ);
    EXPECT_NEAR(l["AD5"].Numero(), internaRJ - 12 * fator.ParaDouble(), 0.006);
    // The company's (São Paulo's) internal rate of October 2019, not one of years later.
    Moeda fcpSP, fatorSP;
    EXPECT_DOUBLE_EQ(l["AE5"].Numero(),
                     TdmoB::AliqIcmsInterna("SP", false, "8544.42.00", fcpSP, Dia(5), fatorSP).ParaDouble());
    // Rate 0: 12 shown, the whole internal rate shared.
    EXPECT_DOUBLE_EQ(l["AB6"].Numero(), 12);
    Moeda fcpNb, fatorNb;
    const double internaNb =
        TdmoB::AliqIcmsInterna("RJ", false, "8471.30.12", fcpNb, Dia(5), fatorNb).ParaDouble();
    EXPECT_NEAR(l["AD6"].Numero(), 50 * internaNb / 100, 0.006);
    EXPECT_DOUBLE_EQ(l["AE6"].Numero(),
                     TdmoB::AliqIcmsInterna("SP", false, "8471.30.12", fcpSP, Dia(5), fatorSP).ParaDouble());
    // Nothing to share: no fund, no destination amount.
    EXPECT_DOUBLE_EQ(l["Z7"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["AA7"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["AD7"].Numero(), 0);
    // The return counts negatively.
    EXPECT_DOUBLE_EQ(l["AA8"].Numero(), -fcpRJ.ParaDouble());
    EXPECT_NEAR(l["AD8"].Numero(), -(internaRJ - 12 * fator.ParaDouble()), 0.006);
    // Own state: the internal rate as the interstate one.
    EXPECT_DOUBLE_EQ(l["AB9"].Numero(), l["AC9"].Numero());

    // The notes without a sharing row show what they give, and keep having none: a sheet of a past month
    // writes nothing (it used to store the missing rows).
    EXPECT_NE(Calculada(7401, &PartilhaIcms::destino), 0);
    EXPECT_LT(Calculada(7402, &PartilhaIcms::destino), 0);
    EXPECT_NE(Calculada(7405, &PartilhaIcms::destino), 0);
    EXPECT_EQ(LinhasGravadas(), 0);

    // Totals of those amounts, the summary without BA, and the origin row.
    const double fcp = Calculada(7401, &PartilhaIcms::fcp) + Calculada(7402, &PartilhaIcms::fcp) +
                       Calculada(7405, &PartilhaIcms::fcp);
    const double destino = Calculada(7401, &PartilhaIcms::destino) + Calculada(7402, &PartilhaIcms::destino) +
                           Calculada(7405, &PartilhaIcms::destino);
    const double origem = Calculada(7401, &PartilhaIcms::origem) + Calculada(7402, &PartilhaIcms::origem) +
                          Calculada(7405, &PartilhaIcms::origem);
    EXPECT_EQ(l["H11"].valor, "Totais");
    EXPECT_NEAR(l["I11"].Numero(), fcp, 0.0001);
    EXPECT_NEAR(l["J11"].Numero(), destino, 0.0001);
    EXPECT_NEAR(l["K11"].Numero(), origem, 0.0001);
    // By destination state: Bahia's share is Bahia's (a company outside Bahia left it out and listed its
    // own state, which is owed nothing).
    EXPECT_EQ(l["H13"].valor, "UF Dest.");
    EXPECT_EQ(l["K13"].valor, "ICMS UF Remetente.");
    EXPECT_EQ(l["H14"].valor, "BA");
    EXPECT_NEAR(l["J14"].Numero(), Calculada(7405, &PartilhaIcms::destino), 0.0001);
    EXPECT_EQ(l["H15"].valor, "RJ");
    EXPECT_NEAR(l["J15"].Numero(),
                Calculada(7401, &PartilhaIcms::destino) + Calculada(7402, &PartilhaIcms::destino), 0.0001);
    EXPECT_FALSE(l.Tem("H16"));
    EXPECT_EQ(l["H17"].valor, "SP");
    EXPECT_NEAR(l["K17"].Numero(), origem, 0.0001);
}

// Before 2016 and from 01/01 to 04/04/2022 no sale shared its ICMS: the item rows show no fund and no
// destination amount, as the notes' sharing rows and the totals (the rows showed the whole difference).
TEST_F(PlanilhaPartilhaIcms, SemPartilhaForaDoPeriodoNasLinhasENosTotais) {
    for (const auto& [id, dia] : {std::pair{7420, QDate(2015, 12, 31)}, std::pair{7421, QDate(2022, 1, 3)},
                                  std::pair{7422, QDate(2022, 4, 4)}, std::pair{7423, QDate(2022, 4, 5)}}) {
        NotaConsumidor(id, 5, "RJ");
        ExecutaTeste(QStringLiteral("update notas set not_dh='%1 10:00:00' where not_id=%2")
                         .arg(dia.toString(Qt::ISODate))
                         .arg(id));
        ItemConsumidor(id, "PIC1", 12, 100);
        ExecutaTeste(QStringLiteral("update itemns set itn_quant=2.5 where not_id=%1").arg(id));
    }
    for (const auto& [inicio, fim, nota, devido] :
         {std::tuple{QDate(2015, 12, 1), QDate(2015, 12, 31), 7420, false},
          std::tuple{QDate(2022, 1, 1), QDate(2022, 1, 31), 7421, false},
          std::tuple{QDate(2022, 4, 4), QDate(2022, 4, 4), 7422, false},
          std::tuple{QDate(2022, 4, 5), QDate(2022, 4, 5), 7423, true}}) {
        SCOPED_TRACE(nota);
        const PlanilhaLida l = Gera([&](TPlanilha& p) { MontaPlanPartilhaIcms(inicio, fim, p); });
        ASSERT_EQ(l["C4"].valor, QString::number(nota));
        EXPECT_DOUBLE_EQ(l["S4"].Numero(), 2.5); // the quantity keeps its fraction
        if (devido) {
            EXPECT_GT(l["AD4"].Numero(), 0);
        } else {
            EXPECT_DOUBLE_EQ(l["Z4"].Numero(), 0);
            EXPECT_DOUBLE_EQ(l["AA4"].Numero(), 0);
            EXPECT_DOUBLE_EQ(l["AD4"].Numero(), 0);
        }
        EXPECT_NEAR(l["AD4"].Numero(), Calculada(nota, &PartilhaIcms::destino), 0.006);
        EXPECT_NEAR(l["J6"].Numero(), l["AD4"].Numero(), 0.006);
    }
}

// A consumer's registration left blank or typed "isento" is a consumer all the same: its note owes the
// difference (its sharing row has it), so the sheet lists it and counts it (it listed only "ISENTO").
TEST_F(PlanilhaPartilhaIcms, ConsumidorSemInscricaoDeQualquerForma) {
    for (const auto& [id, ie] : {std::pair{7430, QString()}, std::pair{7431, QStringLiteral("isento")},
                                 std::pair{7432, QStringLiteral(" ISENTO ")}}) {
        NotaConsumidor(id, id - 7425, "RJ", "S", ie);
        ItemConsumidor(id, "PIC1", 12, 100);
    }
    const PlanilhaLida l = Monta();
    double destino = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int id = 7430 + k;
        ASSERT_NE(Calculada(id, &PartilhaIcms::destino), 0);
        EXPECT_EQ(l[QStringLiteral("C%1").arg(4 + k)].valor, QString::number(id));
        EXPECT_NEAR(l[QStringLiteral("AD%1").arg(4 + k)].Numero(), Calculada(id, &PartilhaIcms::destino),
                    0.006);
        destino += Calculada(id, &PartilhaIcms::destino);
    }
    EXPECT_EQ(l["H8"].valor, "Totais");
    EXPECT_NEAR(l["J8"].Numero(), destino, 0.0001);
}

TEST_F(PlanilhaPartilhaIcms, PeriodoVazioTemTotaisZerados) {
    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A3"].valor, "Unidade Origem");
    EXPECT_EQ(l["H5"].valor, "Totais");
    EXPECT_DOUBLE_EQ(l["I5"].Numero(), 0);
    EXPECT_EQ(l["H7"].valor, "UF Dest.");
    EXPECT_EQ(l["H9"].valor, "SP");
    EXPECT_DOUBLE_EQ(l["K9"].Numero(), 0);
}

TEST_F(PlanilhaPartilhaIcms, PeriodoPropostoEOMesAnteriorECancelarNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanPartilhaIcms();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, "\rDetermine o período:");
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mostrados()[0].data2.date(), QDate(2024, 12, 31));
}

} // namespace
