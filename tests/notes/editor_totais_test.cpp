#include "notes/notas_itens_totais.h"

#include "core/numerosdatas.h"
#include "tests/notes/editor_apoio.h"
#include "tests/support/banco_teste.h"

#include <vector>

namespace {

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

class EditorTotais : public BancoEditor {};

struct ItemEsperado {
    ItemEditor item;
    double bc, vicms, vst;
};

struct CasoIcms {
    const char* nome;
    QString nota; // "update notas set …"
    std::vector<ItemEsperado> itens;
};

TEST_F(EditorTotais, IcmsDeCadaItemRecalculado) {
    const CasoIcms casos[] = {
        // 40,00 of freight and insurance over 400,00 of goods: the 100,00 item carries 10,00, and its
        // other charges of 2,50 are in the base too: 100 + 10 + 2,50 = 112,50; 18 % is 20,25.
        {"parcela de frete, seguro e outras despesas na base",
         "not_frete=30,not_seguro=10,not_vp=400,cf_ie='123'",
         {{{.quant = 1, .prven = 100, .icms = 18, .despesa = 2.5}, 112.50, 20.25, 0},
          {{.quant = 3, .prven = 100, .cst = "040", .icms = 18}, 0, 0, 0}}},
        {"importacao com ICMS na propria base",
         "not_uf='EX',not_es='E',not_frete=0,not_seguro=0",
         {{{.quant = 1,
            .prven = 1000,
            .icms = 18,
            .vipi = 100,
            .bcIpi = 1000,
            .matIpi = 10,
            .pis = 21,
            .cofins = 96.5,
            .despesa = 10},
           1496.95,
           269.45,
           0}}},
        {"importacao com frete: a parcela tambem entra no ICMS por dentro",
         "not_uf='EX',not_es='E',not_frete=60,not_seguro=40,not_vp=1000",
         {{{.quant = 1, .prven = 1000, .icms = 18}, 1341.46, 241.46, 0}}},
        // The whole own ICMS comes off the ST, whichever rate is higher, and never below zero:
        // 308 × 18 % = 55,44 − 24 = 31,44; − 40 = 15,44;
        // 140 × 12 % = 16,80 − 18 < 0; 140 × 18 % = 25,20 − 12 = 13,20.
        {"ST deduz todo o ICMS proprio",
         "not_frete=0,not_seguro=0",
         {{{.quant = 1, .prven = 200, .icms = 12, .bcSt = 308, .icmsSt = 18}, 200, 24, 31.44},
          {{.quant = 1, .prven = 200, .icms = 20, .bcSt = 308, .icmsSt = 18}, 200, 40, 15.44},
          {{.quant = 1, .prven = 100, .icms = 18, .bcSt = 140, .icmsSt = 12}, 100, 18, 0},
          {{.quant = 1, .prven = 100, .icms = 12, .bcSt = 140, .icmsSt = 18}, 100, 12, 13.20},
          {{.quant = 1, .prven = 200, .icms = 12, .bcSt = 308, .vicmsSt = 7.5}, 200, 24, 7.5}}},
        // Origin 8 is an origin like the others (Convênio s/nº de 1970, Tabela A, Ajuste SINIEF 15/2013):
        // its 20 is reduced as any 20, its 30, 40, 41, 50 and 51 bear no ICMS of their own.
        {"reducao na origem 8, isento soma IPI",
         "not_frete=0,not_seguro=0,cf_ie='ISENTO'",
         {{{.quant = 1,
            .prven = 100,
            .cst = "820",
            .icms = 18,
            .rbc = 10,
            .vipi = 10,
            .bcIpi = 100,
            .matIpi = 10},
           99,
           17.82,
           0},
          {{.quant = 1, .prven = 100, .cst = "741", .icms = 18}, 0, 0, 0}}},
        {"origem 8 sem ICMS proprio",
         "not_frete=0,not_seguro=0",
         {{{.quant = 1, .prven = 100, .cst = "830", .icms = 18}, 0, 0, 0},
          {{.quant = 1, .prven = 100, .cst = "840", .icms = 18}, 0, 0, 0},
          {{.quant = 1, .prven = 100, .cst = "841", .icms = 18}, 0, 0, 0},
          {{.quant = 1, .prven = 100, .cst = "850", .icms = 18}, 0, 0, 0},
          {{.quant = 1, .prven = 100, .cst = "851", .icms = 18}, 0, 0, 0},
          {{.quant = 1, .prven = 100, .cst = "800", .icms = 18}, 100, 18, 0}}},
        {"arredonda a duas casas",
         "not_frete=0,not_seguro=0",
         {{{.quant = 3, .prven = 3.3333, .icms = 18}, 10.00, 1.80, 0}}},
        {"codigo 60 numa entrada",
         "not_es='E'",
         {{{.prven = 50, .cst = "060", .icms = 18, .bcIcms = 50, .vicmsSt = 9}, 50, 0, 9},
          {{.prven = 50, .cst = "160", .icms = 18, .bcSt = 100, .vicmsSt = 7}, 0, 0, 7},
          {{.prven = 50, .cst = "060", .icms = 18, .bcSt = 100, .icmsSt = 18, .vicmsSt = 7}, 0, 0, 0}}},
        {"codigo 60 numa saida",
         {},
         {{{.prven = 50, .cst = "060", .icms = 18, .bcIcms = 50, .bcSt = 100, .vicmsSt = 9}, 0, 0, 0}}},
    };
    int nota = 7800;
    for (const CasoIcms& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(nota, c.nota.isEmpty() ? QString() : c.nota);
        std::vector<int> ids;
        for (const ItemEsperado& e : c.itens)
            ids.push_back(ItemEditorNota(nota, e.item));
        RecalculaIcmsItens(nota);
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(ColunaItem(ids[i], "itn_bc_icms"), c.itens[i].bc);
            EXPECT_DOUBLE_EQ(ColunaItem(ids[i], "itn_vicms"), c.itens[i].vicms);
            EXPECT_DOUBLE_EQ(ColunaItem(ids[i], "itn_vicms_st"), c.itens[i].vst);
        }
        ++nota;
    }
}

// The item bases of the NF-e manual (vBC: vProd + vFrete + vSeg + vOutro - vDesc, under the reduction;
// the IPI in it for a final consumer; the ST base the same operation with its IPI and margin), worked by
// hand.
struct CasoBase {
    const char* nome;
    QString nota;
    ItemEditor item;
    double bcIcms, vicms, bcIpi, vipi, bcSt, vst;
};

TEST_F(EditorTotais, BasesDoItemComoALei) {
    const CasoBase casos[] = {
        // 1.000 - 100 = 900; 18 % = 162 (not 180 on the goods alone)
        {"desconto incondicional",
         "not_vp=1000,not_frete=0,not_seguro=0,not_desconto=100,cf_ie='123'",
         {.quant = 1, .prven = 1000, .icms = 18},
         900,
         162,
         0,
         0,
         0,
         0},
        // (1.000 + 50 + 20 + 30 - 100) = 1.000, reduced by 20 % = 800; 18 % = 144
        {"frete, seguro, outras e desconto sob a reducao",
         "not_vp=1000,not_frete=50,not_seguro=20,not_desconto=100,cf_ie='123'",
         {.quant = 1, .prven = 1000, .cst = "020", .icms = 18, .rbc = 20, .despesa = 30},
         800,
         144,
         0,
         0,
         0,
         0},
        // operation 1.000 + 100 - 50 = 1.050, the IPI's base too: 10 % = 105; a final consumer's ICMS base
        // takes it: 1.155; 18 % = 207,90
        {"consumidor final soma o IPI",
         "not_vp=1000,not_frete=100,not_seguro=0,not_desconto=50,cf_ie='ISENTO'",
         {.quant = 1, .prven = 1000, .icms = 18, .bcIpi = 1000, .matIpi = 10},
         1155,
         207.90,
         1050,
         105,
         0,
         0},
        // contributor: ICMS base 1.100 (12 % = 132); IPI 110 on 1.100; ST base (1.100 + 110) × 1,40 = 1.694;
        // ST 1.694 × 18 % - 132 = 172,92
        {"ST pela margem sobre a operacao com IPI",
         "not_vp=1000,not_frete=100,not_seguro=0,cf_ie='123'",
         {.quant = 1,
          .prven = 1000,
          .cst = "010",
          .icms = 12,
          .bcSt = 1400,
          .icmsSt = 18,
          .bcIpi = 1000,
          .matIpi = 10,
          .mva = 40},
         1100,
         132,
         1100,
         110,
         1694,
         172.92},
        // two items of 100 and 200 share 10 of freight: 3,33 and 6,67; the first's base 103,33
        {"rateio em centavos como o XML",
         "not_vp=300,not_frete=10,not_seguro=0,cf_ie='123'",
         {.quant = 1, .prven = 100, .icms = 18},
         103.33,
         18.60,
         0,
         0,
         0,
         0},
    };
    int nota = 7840;
    for (const CasoBase& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(nota, c.nota);
        const int id = ItemEditorNota(nota, c.item);
        if (QString::fromUtf8(c.nome).startsWith(QStringLiteral("rateio")))
            ItemEditorNota(nota, {.quant = 1, .prven = 200, .icms = 18});
        RecalculaIcmsItens(nota);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_icms"), c.bcIcms);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms"), c.vicms);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_ipi"), c.bcIpi);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vipi"), c.vipi);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_st"), c.bcSt);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms_st"), c.vst);
        ++nota;
    }
}

// 1.000,00 of goods with 10 % of IPI at 18 %: the IPI stays out of the ICMS base only between contributors
// for resale or industrialisation (CF art. 155 §2º XI): 1.000,00 and 180,00; a final consumer's base is
// 1.100,00 and its ICMS 198,00. The buyer's use recorded on the note rules; without it, the item's CFOP.
TEST_F(EditorTotais, IpiNaBaseDoIcmsPeloUsoDoDestinatario) {
    const struct {
        const char* nome;
        QString nota;
        int cfopItem;
        double bcIcms, vicms;
    } casos[] = {
        {"contribuinte para uso e consumo", "cf_ie='123',not_uso_dest='C'", 5102, 1100, 198},
        {"contribuinte para revenda", "cf_ie='123',not_uso_dest='R'", 5102, 1000, 180},
        {"contribuinte sem escolha, CFOP de venda", "cf_ie='123'", 5102, 1000, 180},
        {"contribuinte sem escolha, venda de ativo", "cf_ie='123'", 5551, 1100, 198},
        {"compra para uso e consumo", "cf_ie='123',not_es='E'", 1556, 1100, 198},
        {"compra para comercializacao", "cf_ie='123',not_es='E'", 1102, 1000, 180},
        {"nao contribuinte, mesmo com revenda escolhida", "cf_ie='ISENTO',not_uso_dest='R'", 5102, 1100, 198},
        {"sem inscricao", "cf_ie=null", 5102, 1100, 198},
    };
    int nota = 7850;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(nota, QStringLiteral("not_vp=1000,not_frete=0,not_seguro=0,") + c.nota);
        const int id = ItemEditorNota(
            nota, {.quant = 1, .prven = 1000, .icms = 18, .vipi = 100, .bcIpi = 1000, .matIpi = 10});
        ExecutaTeste(QStringLiteral("update itemns set itn_cfop=%1 where itn_id=%2").arg(c.cfopItem).arg(id));
        RecalculaIcmsItens(nota);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vipi"), 100);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_icms"), c.bcIcms);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms"), c.vicms);
        ++nota;
    }
}

TEST_F(EditorTotais, IpiCorrigidoPelaAliquotaDoItem) {
    Nota(7810, "not_frete=0,not_seguro=0");
    const int base150 =
        ItemEditorNota(7810, {.quant = 1, .prven = 200, .vipi = 20, .bcIpi = 150, .matIpi = 10});
    const int semIpi = ItemEditorNota(7810, {.quant = 1, .prven = 50, .vipi = 5, .bcIpi = 50});
    const int negativo =
        ItemEditorNota(7810, {.quant = 1, .prven = 50, .vipi = 5, .bcIpi = 40, .matIpi = -1});
    RecalculaIcmsItens(7810);
    // The value follows the base written with it.
    EXPECT_DOUBLE_EQ(ColunaItem(base150, "itn_bc_ipi"), 200);
    EXPECT_DOUBLE_EQ(ColunaItem(base150, "itn_vipi"), 20);
    EXPECT_DOUBLE_EQ(ColunaItem(semIpi, "itn_bc_ipi"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(semIpi, "itn_vipi"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(negativo, "itn_bc_ipi"), 40);
    EXPECT_DOUBLE_EQ(ColunaItem(negativo, "itn_vipi"), 5);
}

// A price cut from 200 to 150: the item's IPI, the note's IPI and its total all stand on the new base,
// and the ICMS base of a buyer without registration takes the new IPI.
TEST_F(EditorTotais, IpiAposCorteDePreco) {
    Nota(7811, "not_frete=0,not_seguro=0,cf_ie='ISENTO'");
    const int item =
        ItemEditorNota(7811, {.quant = 1, .prven = 150, .icms = 10, .vipi = 20, .bcIpi = 200, .matIpi = 10});
    TotaisNota t;
    CalculaTotaisNota(7811, 5102, false, true, false, t);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_ipi"), 150);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi"), 15);
    EXPECT_EQ(t.ipi, M(15));
    EXPECT_EQ(t.total, M(165));
    EXPECT_DOUBLE_EQ(ColunaNota(7811, "not_vipi"), 15);
    EXPECT_DOUBLE_EQ(ColunaNota(7811, "not_vtotal"), 165);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), 165);
}

TEST_F(EditorTotais, ChaveZeroSoTocaItensNuncaCalculados) {
    Nota(7811, "not_frete=0,not_seguro=0,not_bc_icms=50,not_v_icms=0");
    const int nunca = ItemEditorNota(7811, {.prven = 100, .icms = 18});
    const int calculado = ItemEditorNota(7811, {.prven = 100, .icms = 18, .bcIcms = 100});
    RecalculaIcmsItens(0);
    EXPECT_DOUBLE_EQ(ColunaItem(nunca, "itn_bc_icms"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(calculado, "itn_bc_icms"), 100);
    EXPECT_DOUBLE_EQ(ColunaNota(7811, "not_bc_icms"), 0);
}

struct CasoTotais {
    const char* nome;
    QString nota;
    int cfop;
    std::vector<ItemEditor> itens;
    TotaisNota tela; // freight, insurance and discount as the screen holds them
    Moeda produtos, ipi, despesas, total, bcIcms, icms, bcSt, st;
    double vtotalGravado, bcStGravado;
};

TEST_F(EditorTotais, TotaisDaNotaPelosItens) {
    const CasoTotais casos[] = {
        {"sem itens",
         "not_bc_icms_s=5,not_v_icms_s=1",
         5102,
         {},
         TotaisNota{.frete = M(30), .seguro = M(10), .desconto = M(5)},
         M(0),
         M(0),
         M(0),
         M(35),
         M(0),
         M(0),
         M(0),
         M(0),
         35,
         5},
        {"frete na base e IPI devolvido no total",
         "not_frete=30,not_seguro=10,cf_ie='123'",
         5102,
         {{.quant = 1, .prven = 100, .icms = 18, .despesa = 2.5, .vipidevol = 1.25},
          {.quant = 3, .prven = 100, .cst = "040"}},
         TotaisNota{.frete = M(30), .seguro = M(10)},
         M(400),
         M(0),
         M(2.5),
         M(443.75),
         // the item's 100 + its 10 of freight and insurance + its 2,50 of other charges
         M(112.50),
         M(20.25),
         M(0),
         M(0),
         443.75,
         0},
        {"ST soma ao total",
         "not_frete=0,not_seguro=0",
         5102,
         {{.quant = 1, .prven = 200, .icms = 12, .bcSt = 308, .icmsSt = 18}},
         TotaisNota{},
         M(200),
         M(0),
         M(0),
         M(231.44),
         M(200),
         M(24),
         M(308),
         M(31.44),
         231.44,
         308},
        {"importacao soma ICMS PIS e COFINS",
         "not_uf='EX',not_es='E',not_frete=0,not_seguro=0",
         3102,
         {{.quant = 1,
           .prven = 1000,
           .icms = 18,
           .vipi = 100,
           .bcIpi = 1000,
           .matIpi = 10,
           .pis = 21,
           .cofins = 96.5,
           .despesa = 10}},
         TotaisNota{},
         M(1000),
         M(100),
         M(10),
         M(1496.95),
         M(1496.95),
         M(269.45),
         M(0),
         M(0),
         1496.95,
         0},
        {"produtos arredondados",
         "not_frete=0,not_seguro=0",
         5102,
         {{.quant = 3, .prven = 3.3333, .cst = "040"}},
         TotaisNota{},
         M(10),
         M(0),
         M(0),
         M(10),
         M(0),
         M(0),
         M(0),
         M(0),
         10,
         0},
        // each item's value is 10,004 and its expense 1,0033: the XML states three of 10,00 and three
        // of 1,00, and the note must say 30,00 and 3,00 too, its total 33,00
        {"produtos e despesas pela soma dos itens em centavos",
         "not_frete=0,not_seguro=0",
         5102,
         {{.quant = 1, .prven = 10.004, .cst = "040", .despesa = 1.0033},
          {.quant = 1, .prven = 10.004, .cst = "040", .despesa = 1.0033},
          {.quant = 1, .prven = 10.004, .cst = "040", .despesa = 1.0033}},
         TotaisNota{},
         M(30),
         M(0),
         M(3),
         M(33),
         M(0),
         M(0),
         M(0),
         M(0),
         33,
         0},
    };
    int nota = 7820;
    for (const CasoTotais& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(nota, c.nota);
        for (const ItemEditor& it : c.itens)
            ItemEditorNota(nota, it);
        TotaisNota t = c.tela;
        CalculaTotaisNota(nota, c.cfop, false, true, false, t);
        EXPECT_EQ(t.produtos, c.produtos);
        EXPECT_EQ(t.ipi, c.ipi);
        EXPECT_EQ(t.despesas, c.despesas);
        EXPECT_EQ(t.bcIcms, c.bcIcms);
        EXPECT_EQ(t.icms, c.icms);
        EXPECT_EQ(t.bcSt, c.bcSt);
        EXPECT_EQ(t.st, c.st);
        EXPECT_EQ(t.total, c.total) << t.total.Texto(4).toStdString();
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vtotal"), c.vtotalGravado);
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vp"), c.produtos.ParaDouble());
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_v_icms"), c.icms.ParaDouble());
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_bc_icms_s"), c.bcStGravado);
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vs"), 0);
        ++nota;
    }
}

TEST_F(EditorTotais, SoImpostosMantemProdutosENaoGravaTotalSemST) {
    Nota(7830, "not_vtotal=999,not_frete=0,not_seguro=0");
    ItemEditorNota(7830, {.quant = 1, .prven = 100, .cst = "040", .bcIcms = 0, .pis = 1.65, .vipidevol = 3});
    TotaisNota t{.produtos = M(80), .ipi = M(5), .despesas = M(1)};
    CalculaTotaisNota(7830, 5102, true, true, true, t);
    EXPECT_EQ(t.produtos, M(80));
    EXPECT_EQ(t.total, M(86)); // the returned IPI left out
    EXPECT_EQ(t.pis, M(1.65));
    EXPECT_DOUBLE_EQ(ColunaNota(7830, "not_vtotal"), 999);
    EXPECT_DOUBLE_EQ(ColunaNota(7830, "not_vpis"), 1.65);
    EXPECT_DOUBLE_EQ(ColunaNota(7830, "not_vp"), 0);
}

} // namespace
