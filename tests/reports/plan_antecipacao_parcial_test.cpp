// The partial anticipation sheet: entries from other states against the internal rate, and the sum.
#include "reports/plan_antecipacao_parcial.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2019, 8, 1), Fim(2019, 8, 31);

class PlanilhaAntecipacaoParcial : public BancoPlanilhas {
protected:
    void SetUp() override {
        BancoPlanilhas::SetUp();
        Roteiro().Limpa();
        UFEmpresa = QStringLiteral("BA");
        ApagaNotas(7600, 7699);
        Material("PAP1", "8471.30.12", "NOTEBOOK");
        Material("PAP2", "8527.21.00", "AUTO RADIO");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoPlanilhas::TearDown();
    }

    static void Entrada(int id, int dia, const QString& uf, const QString& tipo) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2019, 8, dia), QTime(9, 0)),
              .es = "E",
              .uf = uf,
              .fis_cfop = 2102});
        ExecutaTeste(
            QStringLiteral("update notas set not_tipo='%1',cf_cpf_cnpj='55444333000122' where not_id=%2")
                .arg(tipo)
                .arg(id));
    }
    static void ItemEntrada(int not_id, const QString& mat, double quant, double prven, double icms,
                            int cfop = 2102, double ipi = 0, double despesa = 0) {
        Item(not_id, {.mat = mat, .quant = quant, .prven = prven, .cfop = cfop, .icms = icms, .vipi = ipi});
        // The supplier's note: its ICMS base leaves the IPI out.
        const double base = std::round((quant * prven + despesa) * 100) / 100;
        ExecutaTeste(QStringLiteral("update itemns set itn_despesa=%1,itn_bc_icms=%2,itn_vicms=%3 where "
                                    "itn_id=(select max(itn_id) from itemns where not_id=%4)")
                         .arg(despesa)
                         .arg(base)
                         .arg(std::round(base * icms) / 100)
                         .arg(not_id));
    }
    PlanilhaLida Monta() {
        return Gera([](TPlanilha& p) { MontaPlanAntecipacaoParcial(Inicio, Fim, p); });
    }
};

TEST_F(PlanilhaAntecipacaoParcial, DiferencasPositivasESomaDaColuna) {
    Entrada(7601, 2, "SP", "C");
    ItemEntrada(7601, "PAP1", 2, 100, 7, 2102, 10, 5); // reduced load in Bahia: 12 of 18 % in 2019
    ItemEntrada(7601, "PAP2", 1, 100, 7);              // under ST in Bahia: no base
    ItemEntrada(7601, "PAP1", 1, 100, 18);             // the entry's ICMS above the debit
    ItemEntrada(7601, "PAP1", 1, 100, 7, 2551);        // fixed assets
    ItemEntrada(7601, "PAP1", 1, 100, 7, 2556);        // use and consumption
    Entrada(7602, 3, "SP", "TE");
    ItemEntrada(7602, "PAP1", 1, 50, 7, 2152);
    Entrada(7603, 4, "SP", "DV"); // a return: not a purchase
    ItemEntrada(7603, "PAP1", 1, 100, 7);
    Entrada(7604, 5, "BA", "C"); // from inside the state
    ItemEntrada(7604, "PAP1", 1, 100, 7);
    Entrada(7605, 6, "EX", "C"); // from abroad
    ItemEntrada(7605, "PAP1", 1, 100, 7);

    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A1"].valor, "Antecipação Parcial - Período: 01/08/2019 a 31/08/2019");
    EXPECT_EQ(l["W3"].valor, "Diferença");
    const QStringList notas{"7601", "7601", "7601", "7602"};
    for (int k = 0; k < notas.size(); ++k)
        EXPECT_EQ(l[QStringLiteral("C%1").arg(4 + k)].valor, notas[k]) << k;
    EXPECT_FALSE(l.Tem("C8"));

    const double interna = l["U4"].Numero();
    EXPECT_GT(interna, 17);
    EXPECT_EQ(l["F4"].valor, "11222333000181");
    EXPECT_EQ(l["G4"].valor, "BA");
    EXPECT_DOUBLE_EQ(l["L4"].Numero(), 200);
    EXPECT_DOUBLE_EQ(l["O4"].Numero(), 215);
    // By hand, August 2019 (Bahia at 18 %): the reduced base keeps the 12 % load, 12 / 18 = 66,6667 % of
    // 215 = 143,33; the debit 18 % of 143,33 = 25,80; less the ICMS the supplier's note states, 7 % of
    // its base 205 (no IPI) = 14,35: 11,45. This deducted 7 % of the total with IPI (15,05) and
    // asserted 10,75.
    EXPECT_DOUBLE_EQ(l["P4"].Numero(), 205);
    EXPECT_NEAR(l["R4"].Numero(), 14.35, 0.0001);
    EXPECT_NEAR(l["S4"].Numero(), 33.3333, 0.0001);
    EXPECT_DOUBLE_EQ(l["T4"].Numero(), 143.33);
    EXPECT_DOUBLE_EQ(interna, 18);
    EXPECT_DOUBLE_EQ(l["V4"].Numero(), 25.8);
    EXPECT_DOUBLE_EQ(l["W4"].Numero(), 11.45);
    // No base under ST; a higher entry ICMS gives 0, not a negative difference.
    EXPECT_DOUBLE_EQ(l["T5"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["W5"].Numero(), 0);
    EXPECT_GT(l["R6"].Numero(), l["V6"].Numero());
    EXPECT_DOUBLE_EQ(l["W6"].Numero(), 0);
    EXPECT_GT(l["W7"].Numero(), 0);

    EXPECT_EQ(l["U9"].valor, "Valor da Antecipação Parcial:");
    EXPECT_EQ(l["W9"].formula, "SUM(W1:W8)");
}

// Each note takes the internal rate in force on its own date (Bahia: 18, 19 from 22/03/2023, 20,5 from
// 07/02/2024), not the rate of the day the sheet is made.
TEST_F(PlanilhaAntecipacaoParcial, AliquotaInternaDaDataDaNota) {
    struct Caso {
        QDate dia;
        double interna;
    };
    const Caso casos[] = {{QDate(2019, 8, 2), 18},
                          {QDate(2023, 3, 21), 18},
                          {QDate(2023, 3, 22), 19},
                          {QDate(2024, 2, 6), 19},
                          {QDate(2024, 2, 7), 20.5}};
    int id = 7640;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString());
        ApagaNotas(7640, 7649);
        Entrada(id, 2, "SP", "C");
        ExecutaTeste(QStringLiteral("update notas set not_dh='%1 23:30:00' where not_id=%2")
                         .arg(c.dia.toString(Qt::ISODate))
                         .arg(id));
        ItemEntrada(id, "PAP2", 1, 100, 7); // under ST in Bahia: the rate column stands alone
        const PlanilhaLida l = Gera([&](TPlanilha& p) { MontaPlanAntecipacaoParcial(c.dia, c.dia, p); });
        EXPECT_EQ(l["C4"].valor, QString::number(id));
        EXPECT_DOUBLE_EQ(l["U4"].Numero(), c.interna);
        ++id;
    }
}

// The items' exact quantities make the figures (1,5 is not 2, 0,4 is not 0); the tax figures are money,
// in cents.
TEST_F(PlanilhaAntecipacaoParcial, QuantidadesExatasEImpostosEmCentavos) {
    Entrada(7650, 2, "SP", "C");
    ItemEntrada(7650, "PAP1", 1.5, 100, 7);
    ItemEntrada(7650, "PAP1", 0.4, 100, 7);
    ItemEntrada(7650, "PAP1", 1, 33.33, 7);
    const PlanilhaLida l = Monta();
    const double interna = 18; // August 2019
    struct Caso {
        int linha;
        double produtos;
    };
    for (const Caso& c : {Caso{4, 150}, Caso{5, 40}, Caso{6, 33.33}}) {
        SCOPED_TRACE(c.linha);
        const auto celula = [&](char coluna) { return l[QStringLiteral("%1%2").arg(coluna).arg(c.linha)]; };
        EXPECT_DOUBLE_EQ(celula('L').Numero(), c.produtos);
        const double icms = std::round(c.produtos * 7) / 100;
        const double base = std::round(c.produtos * 66.6667) / 100; // 12 of August 2019's 18 %
        const double debito = std::round(base * interna) / 100;
        EXPECT_DOUBLE_EQ(celula('R').Numero(), icms);
        EXPECT_DOUBLE_EQ(celula('T').Numero(), base);
        EXPECT_DOUBLE_EQ(celula('V').Numero(), debito);
        EXPECT_DOUBLE_EQ(celula('W').Numero(), std::max(0.0, std::round((debito - icms) * 100) / 100));
    }
}

// Goods bought or transferred for industrialisation are not bought to be sold: no company anticipates them
// (only one company's switch left them out, every other one was charged for them).
TEST_F(PlanilhaAntecipacaoParcial, ComprasParaIndustrializacaoForaDaAntecipacao) {
    Entrada(7620, 2, "SP", "C");
    ItemEntrada(7620, "PAP1", 1, 100, 7, 2101);
    ItemEntrada(7620, "PAP1", 1, 100, 7, 2102);
    ItemEntrada(7620, "PAP1", 1, 100, 7, 2151);
    ItemEntrada(7620, "PAP1", 1, 100, 7, 2401);
    const PlanilhaLida l = Monta();
    QStringList cfops;
    for (int r = 4; l.Tem(QStringLiteral("E%1").arg(r)); ++r)
        cfops << l[QStringLiteral("E%1").arg(r)].valor;
    EXPECT_EQ(cfops, QStringList{"2102"});
}

// A company of Sergipe anticipates by Sergipe's rules, not Bahia's lists and bases. By hand, June 2024,
// from SP (7 %), Lei 3.796/1996 (SE) arts. 17-A and 42 (Lei 8.739/2020): the base of the origin's ICMS plus
// 10 % of margin at Sergipe's internal rate for the product, less the supplier's ICMS up to 7 % of its base.
//  - furniture 300, ICMS 21,00: 330,00 × 19 % = 62,70, less 21,00: 41,70;
//  - furniture 100 with 12 % stated (12,00): 110,00 × 19 % = 20,90, less the limit 7,00: 13,90;
//  - a computer 100, ICMS 7,00, Sergipe's reduced 12 % load: 110,00 × 12 % = 13,20, less 7,00: 6,20;
//  - beer 100, under substitution in Sergipe (the tax closed in advance): nothing.
// It read Bahia's 20,5 % on the total, Bahia's reduction of the computer and no margin.
TEST_F(PlanilhaAntecipacaoParcial, EmpresaDeSergipePelasRegrasDeSergipe) {
    UFEmpresa = QStringLiteral("SE");
    Material("PAPMOVEL", "9403.60.00", "MESA");
    Material("PAPCERVEJA", "2203.00.00", "CERVEJA");
    const QDate junho(2024, 6, 10);
    Entrada(7660, 2, "SP", "C");
    ExecutaTeste("update notas set not_dh='2024-06-10 09:00:00' where not_id=7660");
    ItemEntrada(7660, "PAPMOVEL", 1, 300, 7);
    ItemEntrada(7660, "PAPMOVEL", 1, 100, 12);
    ItemEntrada(7660, "PAP1", 1, 100, 7);
    ItemEntrada(7660, "PAPCERVEJA", 1, 100, 7);
    const PlanilhaLida l = Gera([&](TPlanilha& p) { MontaPlanAntecipacaoParcial(junho, junho, p); });
    EXPECT_EQ(l["S3"].valor, "MVA (%)");
    EXPECT_EQ(l["T3"].valor, "Base Antecipação");
    const struct {
        int linha;
        double mva, base, interna, debito, diferenca;
    } casos[] = {
        {4, 10, 330, 19, 62.7, 41.7},
        {5, 10, 110, 19, 20.9, 13.9},
        {6, 10, 110, 12, 13.2, 6.2},
        {7, 10, 0, 19, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        const auto celula = [&](char coluna) { return l[QStringLiteral("%1%2").arg(coluna).arg(c.linha)]; };
        EXPECT_EQ(celula('G').valor, "SE");
        EXPECT_DOUBLE_EQ(celula('S').Numero(), c.mva);
        EXPECT_DOUBLE_EQ(celula('T').Numero(), c.base);
        EXPECT_DOUBLE_EQ(celula('U').Numero(), c.interna);
        EXPECT_DOUBLE_EQ(celula('V').Numero(), c.debito);
        EXPECT_DOUBLE_EQ(celula('W').Numero(), c.diferenca);
    }
    UFEmpresa = QStringLiteral("BA");
}

// A state whose rules the program doesn't know is refused in words before the period is asked, and a
// Sergipe period before the rules it knows (Lei 8.739/2020, from 04/09/2020) after it; nothing is built.
TEST_F(PlanilhaAntecipacaoParcial, EstadoOuPeriodoSemRegrasConhecidasRecusado) {
    UFEmpresa = QStringLiteral("PE");
    Roteiro().EsperaMensagem(
        QStringLiteral("A antecipação parcial só é calculada pelas regras da BA e de SE: as "
                       "regras de PE não são conhecidas pelo programa."));
    PlanAntecipacaoParcial();
    UFEmpresa = QStringLiteral("SE");
    RespondePeriodo(QDate(2020, 8, 1), QDate(2020, 8, 31), QStringLiteral("Determine o período:"));
    Roteiro().EsperaMensagem(
        QStringLiteral("A antecipação parcial de SE só é calculada a partir de 04/09/2020 "
                       "(Lei 8.739/2020): as regras anteriores não são conhecidas pelo "
                       "programa."));
    PlanAntecipacaoParcial();
    UFEmpresa = QStringLiteral("BA");
}

TEST_F(PlanilhaAntecipacaoParcial, PeriodoVazioSomaAteALinhaQuatro) {
    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A3"].valor, "CNPJ Origem");
    EXPECT_FALSE(l.Tem("A4"));
    EXPECT_EQ(l["U5"].valor, "Valor da Antecipação Parcial:");
    EXPECT_EQ(l["W5"].formula, "SUM(W1:W4)");
}

TEST_F(PlanilhaAntecipacaoParcial, PeriodoPropostoEOMesAnteriorECancelarNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanAntecipacaoParcial();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, "\rDetermine o período:");
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 12, 1));
}

} // namespace
