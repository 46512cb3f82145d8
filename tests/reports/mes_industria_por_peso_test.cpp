// A month of an industry in Rio de Janeiro that sells by weight (December 2025), read back through the
// figures that come from it: a 2,6 kg purchase from São Paulo with ST and its freight in the IPI base, the
// last purchase per kilo, an inventory of 2,5 kg priced from that purchase in the Register of Inventory and
// in H010, the ST credit of an interstate exit of 0,875 kg, the marketplace credit of the same weight and
// a computer sold with the reduction of its day.
#include "core/planilha.h"
#include "core/varglobal.h"
#include "reports/plan_creditos.h"
#include "reports/rel_ppb.h"
#include "reports/saidas_internas_marketplace.h"
#include "stock/custos.h"
#include "stock/inventario_tela.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

const QDate Compra(2025, 12, 3), SaidaInter(2025, 12, 10);

// The cells of the data rows of an HTML table, header row left out.
std::vector<QStringList> LinhasHtml(const QStringList& html) {
    std::vector<QStringList> linhas;
    for (const QString& l : html) {
        if (!l.startsWith(QStringLiteral("<tr><td>"))) continue;
        QString meio = l.mid(8);
        meio.chop(10);
        linhas.push_back(meio.split(QStringLiteral("</td><td>")));
    }
    return linhas;
}

class MesIndustriaPorPeso : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(7600, 7699);
        ExecutaTeste("delete from inventario where mat_id in('PESO1')");
        ExecutaTeste("update config set pro_uf='RJ'");
        UFEmpresa = QStringLiteral("RJ");
        fracionadaAntes_ = std::exchange(QuantFracionada, QChar(u'S'));
        DataHoraServidor = QDateTime(QDate(2026, 1, 10), QTime(10, 0));

        Material("PESO1", "3907.30.29", "RESINA EPOXI");
        ExecutaTeste("update materiais set mat_unid='KG',mat_tipop='0',mat_cst_int='60',mat_ativo='S' where "
                     "mat_id='PESO1'");
        // 2,6 kg at 100,00 from São Paulo: ICMS 12 % (31,20), ST 13,00, freight 6,50 on 260,00 of goods, and
        // the IPI of 3,25 % on goods and freight (266,50): 8,66.
        Nota({.id = 7601,
              .num = 7601,
              .dh = QDateTime(Compra, QTime(9, 0)),
              .es = "E",
              .uf = "SP",
              .vp = 260,
              .frete = 6.5,
              .fis_cfop = 2102});
        Item(7601, {.mat = "PESO1", .quant = 2.6, .prven = 100, .cst = "010", .cfop = 2403, .icms = 12});
        ExecutaTeste("update itemns set itn_vicms=31.2,itn_vicms_st=13,itn_bc_ipi=266.5,itn_vipi=8.66 where "
                     "not_id=7601");
    }
    void TearDown() override {
        QuantFracionada = fracionadaAntes_;
        ExecutaTeste("delete from inventario where mat_id in('PESO1')");
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    QChar fracionadaAntes_;
};

TEST_F(MesIndustriaPorPeso, FigurasDoMesLidasDeVolta) {
    // The last purchase per kilo of the 2,6 kg and at the rate charged.
    TdmoB::DadosUltimaCompra c;
    ASSERT_GT(TdmoB::busca_ultima_compra("PESO1", QDateTime(SaidaInter, QTime(12, 0)), c), 0);
    EXPECT_EQ(c.Icms_ST_UniE, Moeda(5));
    EXPECT_EQ(c.ValICMS, Moeda(12));
    EXPECT_EQ(c.AliqICMS, Moeda(12));
    EXPECT_EQ(c.ValIPI, Moeda::DeDouble(3.3308));
    EXPECT_EQ(c.fsdE, Moeda::DeDouble(2.5)); // 6,50 × 100 / 260

    // The inventory of 2,5 kg priced at the purchase's entry cost: 100 + 13 / 2,6 of ST + 6,50 / 2,6 of
    // freight = 107,50 a kilo (the look-up took the price and the ST alone, 105, leaving the freight out of
    // the cost).
    ExecutaTeste("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,inv_custo)"
                 "values(7601,2025,12,'0','PESO1',2.5,0)");
    InventarioTela::Filtro f;
    f.mes = {2025, 12};
    EXPECT_GE(InventarioTela::BuscaCustos(f), 1);
    EXPECT_DOUBLE_EQ(ValorTeste("select inv_custo from inventario where inv_id=7601").toDouble(), 107.5);
    const QStringList livro = InventarioTela::LivroRegistro({2025, 12}, false);
    const QStringList linha = livro.filter(" PESO1 ");
    ASSERT_EQ(linha.size(), 1) << livro.join('\n').toStdString();
    EXPECT_TRUE(linha[0].contains("     2,5  KG ")) << linha[0].toStdString();
    EXPECT_TRUE(linha[0].endsWith("107,5000        268,75")) << linha[0].toStdString();
    ExecucaoSpedFiscal e;
    e.ini = QDate(2026, 2, 1);
    e.fim = QDate(2026, 2, 28);
    InventarioSpedFiscal(e);
    EXPECT_TRUE(e.inventario.contains("|H010|PESO1|KG|2,5|107,5|268,75|0|||00001|268,75|"))
        << e.inventario.join('\n').toStdString();

    // 0,875 kg to Minas Gerais: (12 % of 100 + 5 of ST) × 0,875.
    Nota({.id = 7602, .num = 7602, .dh = QDateTime(SaidaInter, QTime(10, 0)), .uf = "MG"});
    ExecutaTeste("update notas set not_tipo='V' where not_id=7602");
    Item(7602, {.mat = "PESO1", .quant = 0.875, .prven = 150, .cst = "060", .cfop = 6404});
    const auto st = LinhasHtml(MontaPlanCreditoStSaidasInter(SaidaInter, SaidaInter));
    ASSERT_EQ(st.size(), 1u);
    ASSERT_EQ(st[0].size(), 21);
    EXPECT_EQ(st[0][16], "12");
    EXPECT_EQ(st[0][17], "12");
    EXPECT_EQ(st[0][18], "5");
    EXPECT_EQ(st[0][20], "14,88");

    // The marketplace credit of 0,875 kg at 12,00 of ICMS a kilo.
    QTemporaryDir pasta;
    TPlanilha p(QStringLiteral("S"));
    ASSERT_TRUE(MontaPlanSaidasInternasMarketplace({"INICIO", "11/12/2025|PESO1|0,875", "FIM"}, p));
    const PlanilhaLida m = LePlanilha(p.Gerar(pasta.filePath(QStringLiteral("marketplace")), false));
    EXPECT_DOUBLE_EQ(m["D4"].Numero(), 0.875);
    EXPECT_DOUBLE_EQ(m["L4"].Numero(), 12);
    EXPECT_DOUBLE_EQ(m["M4"].Numero(), 10.5);

    // A computer sold on the 12th with its reduction of 50 %: the note's ICMS of 60,00 on 1.000,00 at 12 %,
    // also after the product's reduction changed.
    Material("PCPESO", "8471.50.10", "COMPUTADOR", "N", 50);
    Nota({.id = 7603, .num = 7603, .dh = QDateTime(QDate(2025, 12, 12), QTime(10, 0)), .uf = "MG"});
    Item(7603, {.mat = "PCPESO",
                .prven = 1000,
                .cst = "020",
                .cfop = 6101,
                .icms = 12,
                .rbc = 50,
                .bcIcms = 500,
                .vicms = 60});
    ExecutaTeste("update materiais set mat_rbc_icms=0 where mat_id='PCPESO'");
    QStringList ppb;
    ASSERT_TRUE(MontaRelPPB(QDate(2025, 12, 1), QDate(2025, 12, 31), ppb));
    const QStringList venda = ppb.filter(" PCPESO ");
    ASSERT_EQ(venda.size(), 1);
    EXPECT_TRUE(venda[0].contains("      1000,00        60,00 ")) << venda[0].toStdString();
}

} // namespace
