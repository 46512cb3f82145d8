// ICMS categories of the items of an exit note of computer goods, stored and as a split by part.
#include "taxrules/categoria_icms.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/taxrules/notas_apoio.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace {

class CategoriaIcms : public BancoNotas {
protected:
    void SetUp() override {
        BancoNotas::SetUp();
        Material("TXCPU", "8471.50.10");
        Material("TXNOTE", "8471.30.12");
        Material("TXTEC", "8471.60.52");
        Material("TXMOU", "8471.60.53");
        Material("TXMON", "8471.60.73");
        Material("TXTV", "8528.52.00");
        Material("TXSOM", "8518.22.00");
        Material("TXOUT", "8473.30.49");
    }

    static QString Categoria(int itn_id) {
        const QVariant v =
            ValorTeste(QStringLiteral("select itn_categoria_icms from itemns where itn_id=%1").arg(itn_id));
        return v.isNull() ? QStringLiteral("null") : v.toString().trimmed();
    }

    struct Divisao {
        QStringList cfop, cst, indus, bc, vicms, vp, fsd, vipi, vt, aliq, aliq_cr, categoria;
        void Calcula(int not_id) {
            TdmoB::acha_divisao_icms(not_id, cfop, cst, indus, bc, vicms, vp, fsd, vipi, vt, aliq, aliq_cr,
                                     categoria);
        }
        // One part as "cfop cst indus bc vicms vp fsd vipi vt aliq aliq_cr categoria".
        QString Parte(int i) const {
            return QStringList{cfop.value(i),  cst.value(i),  indus.value(i),   bc.value(i),
                               vicms.value(i), vp.value(i),   fsd.value(i),     vipi.value(i),
                               vt.value(i),    aliq.value(i), aliq_cr.value(i), categoria.value(i)}
                .join(' ');
        }
    };
};

struct ItemCategoria {
    ItemTeste item;
    const char* armazenada; // stored category
    const char* divisao;    // category in the split
};

struct CasoCategoria {
    const char* nome;
    std::vector<ItemCategoria> itens;
};

TEST_F(CategoriaIcms, CategoriaDeCadaItem) {
    const CasoCategoria casos[] = {
        {"teclados alem das unidades ficam para as regras residuais",
         {{{.mat = "TXCPU", .quant = 2, .cst = "000", .cfop = 5101}, "1", "1"},
          {{.mat = "TXTEC", .quant = 3, .cst = "000", .cfop = 5101}, "6", "6"},
          {{.mat = "TXTEC", .quant = 2, .cst = "000", .cfop = 5101}, "2", "2"}}},
        {"sem unidade de processamento nao ha kit",
         {{{.mat = "TXTEC", .quant = 1, .cst = "000", .cfop = 5101}, "6", "6"},
          {{.mat = "TXMOU", .quant = 1, .cst = "000", .cfop = 5102}, "8", "8"}}},
        {"unidade importada nao conta para o kit",
         {{{.mat = "TXCPU", .quant = 1, .cst = "100", .cfop = 5101}, "7", "7"},
          {{.mat = "TXTEC", .quant = 1, .cst = "000", .cfop = 5101}, "6", "6"}}},
        {"unidade fora da lista de venda de kit",
         {{{.mat = "TXCPU", .quant = 1, .cst = "000", .cfop = 5102}, "8", "8"},
          {{.mat = "TXCPU", .quant = 1, .cst = "160", .cfop = 5101}, "8", "8"}}},
        {"quantidade quebrada conta unidades inteiras",
         {{{.mat = "TXCPU", .quant = 1.9, .cst = "000", .cfop = 5101}, "1", "1"},
          {{.mat = "TXTEC", .quant = 2, .cst = "000", .cfop = 5101}, "6", "6"},
          {{.mat = "TXTEC", .quant = 1, .cst = "000", .cfop = 5101}, "2", "2"}}},
        {"kit completo com monitores e caixas de som",
         {{{.mat = "TXCPU", .quant = 2, .cst = "000", .cfop = 6101}, "1", "1"},
          {{.mat = "TXMOU", .quant = 2, .cst = "100", .cfop = 5102}, "3", "3"},
          {{.mat = "TXMON", .quant = 1, .cst = "000", .cfop = 5102}, "4", "4"},
          {{.mat = "TXTV", .quant = 1, .cst = "000", .cfop = 5102}, "4", "4"},
          {{.mat = "TXSOM", .quant = 3, .cst = "000", .cfop = 5102}, "8", "8"}}},
        {"notebook nacional em venda de kit",
         {{{.mat = "TXNOTE", .quant = 1, .cst = "000", .cfop = 5101}, "9", "9"},
          {{.mat = "TXNOTE", .quant = 1, .cst = "000", .cfop = 6108}, "8", "8"},
          {{.mat = "TXNOTE", .quant = 1, .cst = "600", .cfop = 5101}, "7", "7"},
          {{.mat = "TXTEC", .quant = 1, .cst = "000", .cfop = 5101}, "6", "6"}}},
        {"remessa de producao propria",
         {{{.mat = "TXOUT", .quant = 1, .cst = "000", .pm = "S", .cfop = 5949}, "6", "6"},
          {{.mat = "TXOUT", .quant = 2, .cst = "000", .pm = "N", .cfop = 5949}, "8", "8"}}},
        {"6408 so e producao propria na categoria gravada",
         {{{.mat = "TXOUT", .quant = 1, .cst = "000", .cfop = 6408}, "6", "8"}}},
        {"item sem produto cadastrado fica com zero", {{{.mat = "", .quant = 1, .cfop = 5101}, "0", ""}}},
    };
    int nota = 100;
    for (const CasoCategoria& caso : casos) {
        ++nota;
        InsereNota(nota, 5101);
        std::vector<int> ids;
        for (const ItemCategoria& i : caso.itens)
            ids.push_back(Item(nota, i.item));
        TdmoB::Preenche_Categoria_ICMS(nota);
        QStringList esperadas, obtidas, esperadasDivisao;
        for (size_t i = 0; i < ids.size(); ++i) {
            esperadas << caso.itens[i].armazenada;
            obtidas << Categoria(ids[i]);
            if (*caso.itens[i].divisao) esperadasDivisao << caso.itens[i].divisao;
        }
        EXPECT_EQ(obtidas, esperadas) << caso.nome;

        // The split gives the same categories (items of one key summed): compare as sets of digits.
        Divisao d;
        d.Calcula(nota);
        QStringList daDivisao = d.categoria;
        esperadasDivisao.removeDuplicates();
        daDivisao.removeDuplicates();
        esperadasDivisao.sort();
        daDivisao.sort();
        if (!esperadasDivisao.isEmpty()) {
            EXPECT_EQ(daDivisao, esperadasDivisao) << caso.nome;
        }
    }
}

TEST_F(CategoriaIcms, NotaCanceladaFicaSemCategoria) {
    InsereNota(1, 5101);
    const int cpu = Item(1, {.mat = "TXCPU", .cfop = 5101});
    const int sem = Item(1, {.mat = "", .cfop = 5101});
    TdmoB::Preenche_Categoria_ICMS(1);
    EXPECT_EQ(Categoria(cpu), "1");
    EXPECT_EQ(Categoria(sem), "0");

    AlteraNota(1, "not_dh_c='2024-03-11 09:00:00',cf_ie='ISENTO'");
    TdmoB::Preenche_Categoria_ICMS(1);
    EXPECT_EQ(Categoria(cpu), "null");
    EXPECT_EQ(Categoria(sem), "null");

    Divisao d;
    d.Calcula(1);
    ASSERT_EQ(d.cfop.size(), 1);
    EXPECT_EQ(d.Parte(0), "5101 000 S 0 0 0 0 0 0 0 0 8");

    TdmoB::Preenche_Categoria_ICMS(999); // no such note: nothing happens
}

TEST_F(CategoriaIcms, FalhaNoMeioNaoDeixaANotaMeioClassificada) {
    InsereNota(1, 5101);
    const std::vector<int> ids = {Item(1, {.mat = "TXCPU", .quant = 2, .cst = "000", .cfop = 5101}),
                                  Item(1, {.mat = "TXTEC", .quant = 3, .cst = "000", .cfop = 5101}),
                                  Item(1, {.mat = "TXTEC", .quant = 2, .cst = "000", .cfop = 5101})};
    ExecutaTeste("update itemns set itn_categoria_icms='5' where not_id=1");
    {
        // Three rows zeroed, then one per item: the second item's row fails.
        FalhaNaLinha falha(QStringLiteral("itemns"), 5, QStringLiteral("update"));
        Roteiro().EsperaMensagem();
        TdmoB::Preenche_Categoria_ICMS(1);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    for (int id : ids)
        EXPECT_EQ(Categoria(id), "5") << id;
    TdmoB::Preenche_Categoria_ICMS(1);
    EXPECT_EQ(Categoria(ids[0]) + Categoria(ids[1]) + Categoria(ids[2]), "162");
}

// Every part carries the ICMS base and value the note states for its items, which the month's apportionment
// adds up; the split worked them out again from the rate (a Bahia note of 136,10 at 20,5 % came out at
// 27,90 where the note and the apportionment had 28,30).
TEST_F(CategoriaIcms, ValoresDasPartes) {
    InsereNota(1, 5101);
    AlteraNota(1, "not_vp=1000,not_frete=50,not_seguro=0,not_despesa=50,not_v_icms=178.7,not_vipi=100,"
                  "not_bc_icms=1296.68,cf_ie='123456'");
    Item(1, {.mat = "TXCPU",
             .quant = 1,
             .prven = 600,
             .cst = "000",
             .cfop = 5101,
             .icms = 18,
             .vipi = 60,
             .bcIcms = 660,
             .vicms = 118.8});
    Item(1, {.mat = "TXOUT",
             .quant = 3,
             .prven = 100,
             .cst = "020",
             .cfop = 5101,
             .icms = 7,
             .bcIcms = 330,
             .vicms = 23.1});
    Item(1, {.mat = "TXOUT",
             .quant = 2,
             .prven = 200,
             .cst = "020",
             .cfop = 5101,
             .icms = 12,
             .vipi = 40,
             .rbc = 33.33,
             .bcIcms = 306.68,
             .vicms = 36.8});
    const struct {
        const char* cabecalho; // the note's ICMS base and value
        const char* parte0;
        const char* parte1;
    } casos[] = {
        // The two rates summed into one part that keeps the rate of the item that opened it (the smaller
        // quantity comes first).
        {"not_bc_icms=1296.68,not_v_icms=178.7", "5101 000 N 660 118,8 600 60 60 720 18 yyy 1",
         "5101 020 N 636,68 59,9 700 70 40 810 12 yyy 6"},
        // A note of one CFOP counts by its header: the cents the items' rounding left go to the first part.
        {"not_bc_icms=1296.7,not_v_icms=178.72", "5101 000 N 660,02 118,82 600 60 60 720 18 yyy 1",
         "5101 020 N 636,68 59,9 700 70 40 810 12 yyy 6"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho);
        AlteraNota(1, c.cabecalho);
        Divisao d;
        d.Calcula(1);
        ASSERT_EQ(d.cfop.size(), 2);
        EXPECT_EQ(d.Parte(0), c.parte0);
        EXPECT_EQ(d.Parte(1), c.parte1);
    }

    // Without IPI on the header, no IPI in the parts.
    AlteraNota(1, "not_bc_icms=1296.68,not_v_icms=178.7,not_vipi=0");
    {
        Divisao d;
        d.Calcula(1);
        EXPECT_EQ(d.Parte(0), "5101 000 N 660 118,8 600 60 0 660 18 yyy 1");
    }

    // A note of several CFOPs counts by its items, as the apportionment does: the header stays out.
    InsereNota(2, 5101);
    AlteraNota(2, "not_vp=236.1,not_v_icms=99,not_bc_icms=999,cf_ie='123456'");
    Item(2, {.mat = "TXOUT",
             .quant = 1,
             .prven = 136.1,
             .cst = "000",
             .cfop = 5102,
             .icms = 20.5,
             .bcIcms = 138.05,
             .vicms = 28.3});
    Item(2, {.mat = "TXCPU",
             .quant = 1,
             .prven = 100,
             .cst = "000",
             .cfop = 5101,
             .icms = 20.5,
             .bcIcms = 100,
             .vicms = 20.5});
    Divisao d;
    d.Calcula(2);
    ASSERT_EQ(d.cfop.size(), 2);
    EXPECT_EQ(d.bc, QStringList({"100", "138,05"}));
    EXPECT_EQ(d.vicms, QStringList({"20,5", "28,3"}));
}

TEST_F(CategoriaIcms, CodigoDeCredito) {
    const struct {
        ItemTeste item;
        QDate data;
        const char* ie;
        const char* categoria;
        const char* credito;
    } casos[] = {
        {{.mat = "TXCPU", .cst = "000", .cfop = 5101}, QDate(2024, 3, 1), "1", "1", "yyy"},
        {{.mat = "TXCPU", .cst = "040", .cfop = 5101}, QDate(2024, 3, 1), "1", "1", "."},
        {{.mat = "TXOUT", .cst = "100", .cfop = 5102}, QDate(2024, 3, 1), "1", "7", "xxx"},
        {{.mat = "TXOUT", .cst = "620", .cfop = 5102}, QDate(2024, 3, 1), "ISENTO", "7", "iii"},
        {{.mat = "TXOUT", .cst = "160", .cfop = 5101}, QDate(2024, 3, 1), "1", "8", "zzz"},
        {{.mat = "TXOUT", .cst = "000", .cfop = 6101}, QDate(2024, 3, 1), "1", "6", "yyy"},
        {{.mat = "TXOUT", .cst = "040", .cfop = 6101}, QDate(2024, 3, 1), "1", "6", "zzz"},
        // A remittance with a reduced base: Bahia's reduced load of its IT goods, 12 % (RICMS/BA, Decreto
        // 13.780/2012, art. 266, XIII), whatever the month.
        {{.mat = "TXOUT", .cst = "020", .pm = "S", .cfop = 5949}, QDate(2009, 4, 1), "1", "6", "12,0"},
        {{.mat = "TXOUT", .cst = "020", .pm = "S", .cfop = 5949}, QDate(2024, 3, 1), "1", "6", "12,0"},
        {{.mat = "TXOUT", .cst = "000", .pm = "S", .cfop = 5949, .icms = 20.5},
         QDate(2024, 3, 1),
         "1",
         "6",
         "20,5"},
        {{.mat = "TXOUT", .cst = "000", .pm = "S", .cfop = 6912, .icms = 18},
         QDate(2024, 3, 1),
         "1",
         "6",
         "18,0"},
        {{.mat = "TXOUT", .cst = "040", .pm = "S", .cfop = 5910}, QDate(2024, 3, 1), "1", "6", "0,0"},
        {{.mat = "TXOUT", .cst = "000", .pm = "N", .cfop = 5949}, QDate(2024, 3, 1), "1", "8", "zzz"},
        {{.mat = "TXOUT", .cst = "000", .cfop = 6408}, QDate(2024, 3, 1), "1", "8", "zzz"},
    };
    int nota = 200;
    for (const auto& c : casos) {
        ++nota;
        InsereNota(nota, c.item.cfop, c.data);
        AlteraNota(nota, QStringLiteral("cf_ie='%1'").arg(c.ie));
        Item(nota, c.item);
        Divisao d;
        d.Calcula(nota);
        const QString caso = c.item.mat + " " + c.item.cst + " " + QString::number(c.item.cfop);
        ASSERT_EQ(d.cfop.size(), 1) << caso.toStdString();
        EXPECT_EQ(d.categoria.at(0), c.categoria) << caso.toStdString();
        EXPECT_EQ(d.aliq_cr.at(0), c.credito) << caso.toStdString();
    }
}

TEST_F(CategoriaIcms, NotaSemItensNotaDeEntradaEListasDoChamador) {
    InsereNota(1, 6102);
    AlteraNota(1, "not_vp=1000.5,not_frete=10,not_seguro=5,not_despesa=2.25,not_bc_icms=1017.75,"
                  "not_v_icms=122.13,not_vipi=50,not_vtotal=1067.75");
    Divisao d;
    d.cst << "antes"; // only cfop is cleared
    d.Calcula(1);
    ASSERT_EQ(d.cfop.size(), 1);
    EXPECT_EQ(d.cst, QStringList({"antes", "000"}));
    d.cst.removeFirst();
    EXPECT_EQ(d.Parte(0), "6102 000 N 1017,75 122,13 1000,5 17,25 50 1067,75 0 zzz 8");

    // An entry note leaves every list as it was.
    InsereNota(2, 1102, QDate(2024, 3, 10), "E");
    Item(2, {.mat = "TXCPU", .cfop = 1102});
    Divisao e;
    e.cfop << "x";
    e.Calcula(2);
    EXPECT_EQ(e.cfop, QStringList{"x"});
    EXPECT_TRUE(e.categoria.isEmpty());
}

} // namespace
