// The ICMS-ST return sheet: returned items of the covered states, NCMs and CFOPs, each beside the exit it
// returns: the note it refers to, else the latest earlier exit of the product to the same party.
#include "reports/plan_devolucao_icms_st.h"

#include "core/planilha.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2019, 10, 1), Fim(2019, 10, 31);

class PlanilhaDevolucaoIcmsSt : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ExecutaTeste("delete from notas_dest where not_id between 7800 and 7899");
        ExecutaTeste("delete from notas_nfref where not_id between 7800 and 7899");
        ApagaNotas(7800, 7899);
        Material("PDV1", "8517.13.00", "CELULAR");
        Material("PDV2", "8527.21.00", "AUTO RADIO");
        Material("PDV3", "85171300", "CELULAR SEM PONTOS");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    // A note to or from `cnpj` (none: no recipient row).
    static void NotaDe(int id, const QDateTime& dh, const QString& es, const QString& uf, const QString& cnpj,
                       bool cancelada = false) {
        Nota({.id = id, .num = double(id), .dh = dh, .es = es, .uf = uf, .cancelada = cancelada});
        if (!cnpj.isEmpty())
            ExecutaTeste(
                QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome)values(%1,'%2',"
                               "'CLIENTE %2')")
                    .arg(id)
                    .arg(cnpj));
    }
    static QDateTime Dia(int dia, int hora = 9) { return QDateTime(QDate(2019, 10, dia), QTime(hora, 0)); }
    // An exit item with its ST: base and value for the whole quantity.
    static void ItemSaida(int not_id, const QString& mat, double quant, double prven, double mva,
                          double baseSt, double aliqSt, double st) {
        Item(not_id, {.mat = mat, .quant = quant, .prven = prven, .cst = "010", .cfop = 6102});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_mva=%1,itn_bc_st=%2,itn_icms_st=%3,itn_vicms_st=%4 "
                           "where itn_id=(select max(itn_id) from itemns where not_id=%5)")
                .arg(mva)
                .arg(baseSt)
                .arg(aliqSt)
                .arg(st)
                .arg(not_id));
    }
    PlanilhaLida Monta() {
        TPlanilha p(QStringLiteral("N"));
        MontaPlanDevolucaoIcmsSt(Inicio, Fim, p);
        const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("devolucao")), false);
        EXPECT_FALSE(arquivo.isEmpty());
        return LePlanilha(arquivo);
    }

    QTemporaryDir pasta;
};

TEST_F(PlanilhaDevolucaoIcmsSt, DevolucoesComASaidaAnteriorMaisRecente) {
    // Exits of PDV1 to the party: the one of the 8th is the latest before the return's day.
    NotaDe(7820, Dia(5), "S", "BA", "11111111000111");
    ItemSaida(7820, "PDV1", 2, 90, 50, 300, 18, 40);
    NotaDe(7821, Dia(8), "S", "BA", "11111111000111");
    ItemSaida(7821, "PDV1", 4, 95, 60, 800, 18, 100);
    NotaDe(7822, Dia(10, 8), "S", "BA", "11111111000111"); // the return's own day: not earlier
    ItemSaida(7822, "PDV1", 1, 70, 10, 70, 18, 5);
    NotaDe(7823, Dia(9), "S", "BA", "11111111000111", true); // cancelled
    ItemSaida(7823, "PDV1", 1, 70, 10, 70, 18, 5);
    NotaDe(7824, Dia(9), "S", "BA", "22222222000122"); // another party
    ItemSaida(7824, "PDV1", 1, 70, 10, 70, 18, 5);
    NotaDe(7825, Dia(3), "S", "BA", "33333333000133");
    ItemSaida(7825, "PDV1", 0, 70, 10, 70, 18, 5); // no quantity: no unit values

    NotaDe(7801, Dia(10), "E", "BA", "11111111000111");
    Item(7801, {.mat = "PDV1", .quant = 2.5, .prven = 100, .cst = "060", .cfop = 2411});
    Item(7801, {.mat = "PDV2", .quant = 3.5, .prven = 10, .cst = "060", .cfop = 1202});
    Item(7801, {.mat = "PDV3", .quant = 1, .prven = 10, .cfop = 2411}); // NCM without points
    Item(7801, {.mat = "PDV1", .quant = 1, .prven = 10, .cfop = 2102}); // a purchase
    NotaDe(7802, Dia(12), "E", "SE", {});                               // no recipient data
    Item(7802, {.mat = "PDV1", .quant = 1, .prven = 20, .cfop = 1411});
    NotaDe(7803, Dia(15), "E", "RJ", "33333333000133");
    Item(7803, {.mat = "PDV1", .quant = 1, .prven = 30, .cfop = 2152});
    NotaDe(7804, Dia(16), "E", "SP", "11111111000111"); // a state not covered
    Item(7804, {.mat = "PDV1", .quant = 1, .prven = 30, .cfop = 2411});
    NotaDe(7805, Dia(17), "E", "BA", "11111111000111", true); // cancelled
    Item(7805, {.mat = "PDV1", .quant = 1, .prven = 30, .cfop = 2411});
    NotaDe(7806, QDateTime(QDate(2019, 11, 1), QTime(0, 0)), "E", "BA", "11111111000111"); // after the period
    Item(7806, {.mat = "PDV1", .quant = 1, .prven = 30, .cfop = 2411});

    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A1"].valor, "Relatório de Devolução de Icms ST - Período: 01/10/2019 a 31/10/2019");
    EXPECT_EQ(l["A3"].valor, "Filtragem:");
    EXPECT_EQ(l["A6"].valor, "    Estados de Destino: BA");
    EXPECT_EQ(l["A9"].valor, "Numero");
    EXPECT_EQ(l["W9"].valor, "Valor Icms ST Saída (TOTAL)");
    EXPECT_FALSE(l.Tem("X9"));

    // The return of 2,5 counts as 2,5 against the exit of the 8th (it counted as 2, halves to the even
    // number, and 3,5 below as 4).
    EXPECT_DOUBLE_EQ(l["A10"].Numero(), 7801);
    EXPECT_DOUBLE_EQ(l["B10"].Numero(), 43748); // 10/10/2019
    EXPECT_DOUBLE_EQ(l["C10"].Numero(), 2411);
    EXPECT_EQ(l["F10"].valor, "11111111000111");
    EXPECT_EQ(l["G10"].valor, "CLIENTE 11111111000111");
    EXPECT_EQ(l["H10"].valor, "PDV1");
    EXPECT_EQ(l["J10"].valor, "8517.13.00");
    EXPECT_DOUBLE_EQ(l["K10"].Numero(), 2.5);
    EXPECT_DOUBLE_EQ(l["M10"].Numero(), 250);
    EXPECT_DOUBLE_EQ(l["N10"].Numero(), 7821);
    EXPECT_DOUBLE_EQ(l["O10"].Numero(), 43746); // 08/10/2019
    EXPECT_DOUBLE_EQ(l["P10"].Numero(), 6102);
    EXPECT_EQ(l["Q10"].valor, "010");
    EXPECT_DOUBLE_EQ(l["R10"].Numero(), 95);
    EXPECT_DOUBLE_EQ(l["S10"].Numero(), 60);
    EXPECT_DOUBLE_EQ(l["T10"].Numero(), 200);
    EXPECT_DOUBLE_EQ(l["U10"].Numero(), 18);
    EXPECT_DOUBLE_EQ(l["V10"].Numero(), 25);
    EXPECT_DOUBLE_EQ(l["W10"].Numero(), 62.5);
    EXPECT_FALSE(l.Tem("X10"));

    // No earlier exit: zeros, 01/01/2000 and the note in a column of its own.
    EXPECT_EQ(l["H11"].valor, "PDV2");
    EXPECT_DOUBLE_EQ(l["K11"].Numero(), 3.5);
    EXPECT_DOUBLE_EQ(l["M11"].Numero(), 35);
    EXPECT_DOUBLE_EQ(l["N11"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["O11"].Numero(), 36526);
    EXPECT_DOUBLE_EQ(l["W11"].Numero(), 0);
    EXPECT_EQ(l["X11"].valor, "saída não encontrada");

    // Without recipient data the row is listed with those fields empty and no exit.
    EXPECT_DOUBLE_EQ(l["A12"].Numero(), 7802);
    EXPECT_EQ(l["E12"].valor, "SE");
    EXPECT_FALSE(l.Tem("F12"));
    EXPECT_EQ(l["X12"].valor, "saída não encontrada");

    // An exit item without quantity is found, its unit values 0.
    EXPECT_DOUBLE_EQ(l["A13"].Numero(), 7803);
    EXPECT_DOUBLE_EQ(l["N13"].Numero(), 7825);
    EXPECT_DOUBLE_EQ(l["T13"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["V13"].Numero(), 0);
    EXPECT_FALSE(l.Tem("X13"));

    EXPECT_FALSE(l.Tem("A14"));
}

// A return is valued by the sale it refers to (NOTAS_NFREF), by the note's key in the system or by its
// access key: the return of the 05/10 sale (ST 40,00 a unit) at 40,00, though a later sale to the party
// had 25,00 (it took the latest exit's). A reference to a note without the product finds nothing; a
// return that refers to no note takes the latest exit.
TEST_F(PlanilhaDevolucaoIcmsSt, DevolucaoPelaNotaQueElaReferencia) {
    NotaDe(7830, Dia(5), "S", "BA", "11111111000111");
    ItemSaida(7830, "PDV1", 2, 90, 50, 300, 18, 80);
    ExecutaTeste(
        "update notas set not_chave_nfe='29191011222333000181550010000078301000078301' where not_id=7830");
    NotaDe(7831, Dia(8), "S", "BA", "11111111000111");
    ItemSaida(7831, "PDV1", 4, 95, 60, 800, 18, 100);
    NotaDe(7832, Dia(6), "S", "BA", "11111111000111");
    ItemSaida(7832, "PDV2", 1, 70, 10, 70, 18, 5);
    const struct {
        int entrada;
        const char* tipo; // the reference; none when empty
        int doc;
        const char* texto;
        double saida; // the exit found (0: none)
        double stUnitario;
    } casos[] = {
        {7811, "NFE", 7830, "", 7830, 40},
        {7812, "CHV", 0, "29191011222333000181550010000078301000078301", 7830, 40},
        {7813, "NF", 7832, "", 0, 0},
        {7814, "", 0, "", 7831, 25},
    };
    int dia = 10;
    for (const auto& c : casos) {
        NotaDe(c.entrada, Dia(dia++), "E", "BA", "11111111000111");
        Item(c.entrada, {.mat = "PDV1", .quant = 1, .prven = 100, .cst = "060", .cfop = 2411});
        if (*c.tipo)
            ExecutaTeste(QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)"
                                        "values(%1,%1,'%2',%3,'%4')")
                             .arg(c.entrada)
                             .arg(QLatin1String(c.tipo))
                             .arg(c.doc)
                             .arg(QLatin1String(c.texto)));
    }
    const PlanilhaLida l = Monta();
    int linha = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const QString n = QString::number(linha++);
        EXPECT_DOUBLE_EQ(l["A" + n].Numero(), c.entrada);
        EXPECT_DOUBLE_EQ(l["N" + n].Numero(), c.saida);
        EXPECT_DOUBLE_EQ(l["V" + n].Numero(), c.stUnitario);
        EXPECT_DOUBLE_EQ(l["W" + n].Numero(), c.stUnitario);
        EXPECT_EQ(l.Tem("X" + n), c.saida == 0);
    }
}

TEST_F(PlanilhaDevolucaoIcmsSt, PeriodoPropostoSessentaDiasECancelarNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanDevolucaoIcmsSt();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, "\rDetermine o período:");
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 11, 16));
    EXPECT_EQ(Roteiro().Mostrados()[0].data2.date(), QDate(2025, 1, 15));
}

} // namespace
