// A recipe per kilo worked out from what a batch weighs (30 kg of flour and 12,25 kg of sugar into 40,5 kg of
// cake: 0,74074 and 0,30247 to the five decimals the structure keeps) read back by every listing that works
// out a batch's components: each finds the weighed amounts the stock moved. Read to four decimals (0,7407)
// they showed 29,9984 kg of flour, drifting from the ledger with every batch.
#include "reports/plan_conferencia_producao.h"
#include "reports/rel_livro_producao.h"
#include "reports/rel_ppb.h"
#include "stock/custos.h"
#include "stock/processos_comum.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2024, 6, 1), Fim(2024, 6, 30);

class ReceitaCincoDecimais : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(29600, 29699);
        ExecutaTeste("delete from itemlp where lop_id between 29600 and 29699");
        ExecutaTeste("delete from lotep where lop_id between 29600 and 29699");
        ExecutaTeste("delete from industrializacao_pro where ind_processo=29601");
        Material("RCBOLO", "1905.90.90", "BOLO");
        Material("RCFARINHA", "1101.00.10", "FARINHA DE TRIGO");
        Material("RCACUCAR", "1701.99.00", "ACUCAR");
        ExecutaTeste("update materiais set mat_unid='KG' where mat_id starting with 'RC'");
        ExecutaTeste("update materiais set mat_pm='S' where mat_id='RCBOLO'");
        // 50 kg of flour at 10,00 and 20 kg of sugar at 4,00, the components' last purchases.
        Nota({.id = 29601,
              .num = 601,
              .dh = QDateTime(QDate(2024, 6, 3), QTime(9, 0)),
              .es = "E",
              .fis_cfop = 1102});
        Item(29601, {.mat = "RCFARINHA", .quant = 50, .prven = 10, .cfop = 1102});
        Item(29601, {.mat = "RCACUCAR", .quant = 20, .prven = 4, .cfop = 1102});
        // The 40,5 kg batch of a process of industrialisation for a customer.
        ExecutaTeste(
            "update or insert into cliente(p_id,p_nome)values(29601,'PADARIA CLIENTE')matching(p_id)");
        ExecutaTeste(
            "insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,ind_cfop)values("
            "29601,'P',29601,'A',1901)");
        LoteNoDia(29601, "2024-06-15", "RCBOLO", 40);
        ExecutaTeste("update lotep set lop_quant=40.5,ind_processo=29601 where lop_id=29601");
        ComponenteLote(296011, 29601, "RCFARINHA", 0.74074);
        ComponenteLote(296012, 29601, "RCACUCAR", 0.30247);
    }
    void TearDown() override {
        ApagaNotas(29600, 29699);
        ExecutaTeste("delete from itemlp where lop_id between 29600 and 29699");
        ExecutaTeste("delete from lotep where lop_id between 29600 and 29699");
        ExecutaTeste("delete from industrializacao_pro where ind_processo=29601");
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }
    // The cells of an HTML row, markup removed.
    static QStringList Celulas(const QString& linha) {
        QStringList r;
        static const QRegularExpression celula("<td>(?:<b>)?(.*?)</td>");
        for (auto it = celula.globalMatch(linha); it.hasNext();)
            r << it.next().captured(1);
        return r;
    }
};

TEST_F(ReceitaCincoDecimais, CadaListagemDoLoteAchaOQueFoiPesado) {
    // The production book: the batch's consumption lines.
    QStringList livro;
    MontaLivroProducao(6, 2024, livro);
    const QStringList consumos = livro.filter(QRegularExpression("^     PRODUC .*29601.*RCBOLO"));
    ASSERT_EQ(consumos.size(), 2) << livro.join('\n').toStdString();
    EXPECT_TRUE(consumos.filter("SAI " + QStringLiteral("30").rightJustified(11)).size() == 1)
        << consumos.join('\n').toStdString();
    EXPECT_TRUE(consumos.filter("SAI " + QStringLiteral("12,25").rightJustified(11)).size() == 1)
        << consumos.join('\n').toStdString();

    // The production conference: the batch's column of each component.
    const QStringList conferencia = LinhasConferenciaProducao(Inicio, Fim, {"RCBOLO"});
    QStringList farinha, acucar;
    for (const QString& l : conferencia) {
        const QStringList c = Celulas(l);
        if (c.value(0) == "RCFARINHA") farinha = c;
        if (c.value(0) == "RCACUCAR") acucar = c;
    }
    EXPECT_TRUE(farinha.contains("-30")) << farinha.join('|').toStdString();
    EXPECT_TRUE(acucar.contains("-12,25")) << acucar.join('|').toStdString();

    // The process's listing: the batch's components and their value.
    const QStringList processo = Processos::LinhasEstoqueProcesso(29601);
    EXPECT_TRUE(
        processo.contains(Processos::LinhaMaterial("RCFARINHA", "FARINHA DE TRIGO", Moeda(30), Moeda())))
        << processo.join('\n').toStdString();
    EXPECT_TRUE(
        processo.contains(Processos::LinhaMaterial("RCACUCAR", "ACUCAR", Moeda::DeDouble(12.25), Moeda())))
        << processo.join('\n').toStdString();

    // The cake's cost from its last batch: 0,74074 × 10,00 + 0,30247 × 4,00 = 7,4074 + 1,2099 a kilo (four
    // decimals gave 7,407 + 1,21).
    EXPECT_EQ(TdmoB::busca_ultimo_custo("RCBOLO", QDateTime(QDate(2024, 6, 20), QTime(10, 0))),
              Moeda::DeDouble(8.6173));
    // The same in the table of last costs, from the cake's last batch.
    TdmoB::Salva_Custo_ultima_compra();
    EXPECT_EQ(
        ValorTeste("select cast(cast(custo_unit as numeric(18,4)) as varchar(30)) from temp_ultimo_custo "
                   "where mat_id='RCBOLO'")
            .toString(),
        "8.6173");
}

// The PPB listing of computers: 20 m of cable bought for a batch of 27 (0,74074 m each), all 27 sold: the
// sale's components are the 20 m (four decimals made them 19,9989).
TEST_F(ReceitaCincoDecimais, PpbDoLoteComOCaboPesado) {
    Material("RCPC", "8471.50.10", "COMPUTADOR");
    Material("RCCABO", "8544.42.00", "CABO", "S", 0, 2);
    LoteNoDia(29602, "2024-06-15", "RCPC", 27);
    ComponenteLote(296021, 29602, "RCCABO", 0.74074);
    Nota({.id = 29602, .num = 602, .dh = QDateTime(QDate(2024, 6, 20), QTime(10, 0))});
    Item(29602, {.mat = "RCPC", .quant = 27, .prven = 1000, .cfop = 5101, .lop = "29602"});
    QStringList ppb;
    ASSERT_TRUE(MontaRelPPB(Inicio, Fim, ppb));
    const QStringList cabo = ppb.filter(QRegularExpression("^ {16}RCCABO "));
    ASSERT_EQ(cabo.size(), 1) << ppb.join('\n').toStdString();
    EXPECT_TRUE(cabo[0].contains(" CABO") && cabo[0].contains(QStringLiteral("20").rightJustified(6) + ' '))
        << cabo[0].toStdString();
}

} // namespace
