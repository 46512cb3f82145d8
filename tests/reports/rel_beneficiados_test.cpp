// Sales of benefited products: the credit per document and per item, notes and coupons, before and after
// the benefit date.
#include "reports/rel_beneficiados.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Drives two sales listings, one per document and one per item, against rows written straight into
// the test database, and checks the text lines they produce. SetUp clears the ids 31100 to 31199
// and prepares one client, one printer, a benefited product and an ordinary one. Each test then
// inserts a header with Venda or Cupom before its lines with ItemIcms or ItemCupom. Some tests
// call the MontaRel functions with explicit dates and read the returned lines; others go through
// the scripted period dialog and read what was shown in listagem.
class RelBeneficiados : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31100, 31199);
        // Items are deleted through their coupon's cf_id and before the coupons, so no item row is
        // left pointing at a coupon that is gone.
        ExecutaTeste("delete from item_ecf where cf_id between 31100 and 31199");
        ExecutaTeste("delete from ecf where cf_id between 31100 and 31199");
        // The client and the printer are not deleted between tests, so each is inserted only when
        // absent; a plain insert would repeat the key on the second SetUp.
        if (ValorTeste("select count(*) from cliente where p_id=31100").toInt() == 0)
            ExecutaTeste("insert into cliente(p_id,p_nome)values(31100,'LOJA BAHIA')");
        if (ValorTeste("select count(*) from ecf_equip where num_equip=31").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31,'ECF31')");
        Material("BNPLACA", "8473.30.41", "PLACA BENEFICIADA");
        Material("BNCABO", "8544.42.00", "CABO COMUM");
        // This flag is what separates the two products in the listings. It is written on every
        // run, so the tests don't depend on the value a material already had.
        ExecutaTeste("update materiais set mat_beneficio='S' where mat_id='BNPLACA'");
        ExecutaTeste("update materiais set mat_beneficio='N' where mat_id='BNCABO'");
    }
    void TearDown() override {
        // An answer left in the script means a dialog the test expected was never opened, so that
        // fails here even if the listing matched.
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    // A sale of `valor` in products with the ICMS of its header.
    static void Venda(int id, const QDateTime& dh, int cfop, double valor, double base, double icms,
                      const QString& tipo = QStringLiteral("V")) {
        Nota({.id = id, .num = double(id), .dh = dh, .vp = valor, .vicms = icms, .fis_cfop = cfop});
        ExecutaTeste(
            QStringLiteral("update notas set not_tipo=%1,not_bc_icms=%2,p_id=31100,cf_nome='LOJA BAHIA' "
                           "where not_id=%3")
                .arg(Aspas(tipo), NumeroSQL(base))
                .arg(id));
    }
    static void ItemIcms(int nota, const QString& mat, int cfop, double valor, double base, double aliquota,
                         const QString& cst = QStringLiteral("000")) {
        Item(nota, {.mat = mat, .prven = valor, .cst = cst, .cfop = cfop, .icms = aliquota});
        // Finds the row Item has just inserted by taking the highest itn_id, so nothing else may
        // insert an item in between. The ICMS is derived from the base: 600 at 12 % stores 72.
        ExecutaTeste(
            QStringLiteral("update itemns set itn_bc_icms=%1,itn_vicms=%2 where itn_id=(select max(itn_id) "
                           "from itemns)")
                .arg(NumeroSQL(base), NumeroSQL(base * aliquota / 100)));
    }
    // The printed number is id - 31000, so coupon 31101 appears as 101 in the listings. Printer 31
    // is the one SetUp guarantees.
    static void Cupom(int id, const QDateTime& dh, double total) {
        ExecutaTeste(
            QStringLiteral("insert into ecf(cf_id,cf_coo,cf_dh,num_equip,p_id,p_nome,cf_valor)values(%1,%2,"
                           "'%3',31,31100,'LOJA BAHIA',%4)")
                .arg(id)
                .arg(id - 31000)
                .arg(dh.toString("yyyy-MM-dd hh:mm:ss"), NumeroSQL(total)));
    }
    // The quantity is fixed at 1, so `valor` is also the line's total. `st` is text holding the
    // rate in hundredths of a percent: "1200" is 12 %, "1700" is 17 %.
    static void ItemCupom(int id, int cupom, const QString& mat, double valor, const QString& st) {
        ExecutaTeste(
            QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_st)values("
                           "%1,%2,%3,1,%4,%5)")
                .arg(id)
                .arg(cupom)
                .arg(Aspas(mat), NumeroSQL(valor), Aspas(st)));
    }
};

// Lines and totals follow different rules: 31102 has no line, yet its 500,00 and 60,00 of ICMS
// enter the totals. Notes give 1000 + 500 = 1500 and 120 + 60 = 180; the coupon adds 150 and 18,
// for 1650 and 198.
TEST_F(RelBeneficiados, PorDocumentoListaSoQuemTemCreditoETotalizaTudo) {
    const QDateTime dia(QDate(2012, 5, 10), QTime(10, 0));
    // 1000,00 of which 600,00 benefited at 12 %.
    Venda(31101, dia, 5102, 1000, 1000, 120);
    ItemIcms(31101, "BNPLACA", 5102, 600, 600, 12);
    ItemIcms(31101, "BNCABO", 5102, 400, 400, 12);
    // Without benefited items: not listed, counted.
    Venda(31102, dia, 5102, 500, 500, 60);
    ItemIcms(31102, "BNCABO", 5102, 500, 500, 12);
    // Another kind of note and a cancelled one stay out.
    Venda(31103, dia, 5102, 700, 700, 84, "D");
    ItemIcms(31103, "BNPLACA", 5102, 700, 700, 12);
    Cupom(31101, dia, 150);
    ItemCupom(31101, 31101, "BNPLACA", 100, "1200");
    ItemCupom(31102, 31101, "BNCABO", 50, "1200");

    RespondePeriodo(QDate(2012, 5, 1), QDate(2012, 5, 31));
    // The proposed period derives from the server date, so a day in June must be set before the
    // report runs for May to be offered.
    DataHoraServidor = QDateTime(QDate(2012, 6, 15), QTime(9, 0));
    RelBeneficiadosDocumento();

    // Last month is proposed.
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2012, 5, 1));
    EXPECT_EQ(Roteiro().Mostrados().back().data2.date(), QDate(2012, 5, 31));
    const QString nota =
        QStringLiteral("    31101 10/05/12 5.102     31100 - LOJA BAHIA...................... SP "
                       "   1000,00      600,00       72,00      400,00     1000,00      120,00");
    const QString cupom =
        QStringLiteral("      101 10/05/12 CUPOM     31100 - LOJA BAHIA...................... BA "
                       "    150,00      100,00       12,00       50,00      150,00       18,00");
    ASSERT_TRUE(listagem.contains(nota)) << listagem.join(u'\n').toStdString();
    EXPECT_TRUE(listagem.contains(cupom));
    EXPECT_EQ(listagem.filter(QStringLiteral("31102 ")).size(), 0);
    // Being absent from the lines isn't enough for this note: the notes' total of 1500,00 below
    // also shows that its 700,00 was not counted.
    EXPECT_EQ(listagem.filter(QStringLiteral("31103 ")).size(), 0);
    // The labels end at the same column, 70: 58 blanks before the twelve characters of "Total
    // Notas:" and 57 before the thirteen of "Total Cupons:".
    const QString rotulo = QString(58, u' ');
    EXPECT_TRUE(listagem.contains(rotulo +
                                  "Total Notas:      1500,00      600,00       72,00      900,00     1500,00 "
                                  "     180,00"));
    EXPECT_TRUE(listagem.contains(QString(57, u' ') +
                                  "Total Cupons:       150,00      100,00       12,00       "
                                  "50,00      150,00       18,00"));
    EXPECT_TRUE(listagem.contains(rotulo +
                                  "Total Geral:      1650,00      700,00       84,00      950,00     1650,00 "
                                  "     198,00"));
    EXPECT_EQ(listagem.last(), "* Os totais representam todo o faturamento mas as notas e cupons exibidos "
                               "correspondem somente aos que tiveram crédito.");
}

TEST_F(RelBeneficiados, DataDoBeneficioDecideInterestaduaisEAliquota) {
    // The two moments lie on either side of the boundary, 29 and 30 August 2008, so consecutive
    // days must give different credits.
    const QDateTime antes(QDate(2008, 8, 29), QTime(15, 0));
    const QDateTime desde(QDate(2008, 8, 30), QTime(8, 0));
    Venda(31110, antes, 6102, 600, 600, 72); // interstate before: nothing
    ItemIcms(31110, "BNPLACA", 6102, 600, 600, 12);
    Venda(31111, desde, 6102, 600, 600, 72); // interstate from the date: the item's rate
    ItemIcms(31111, "BNPLACA", 6102, 600, 600, 12);
    Venda(31112, antes, 5102, 600, 600, 72); // in-state before: 5 % of the base
    ItemIcms(31112, "BNPLACA", 5102, 600, 600, 12);
    // The extra hour places this note after 31111 on the same day, which the order of the per-item
    // lines checked below relies on.
    Venda(31113, desde.addSecs(3600), 5102, 300, 300, 36); // two CFOPs
    ItemIcms(31113, "BNPLACA", 5102, 200, 200, 12);
    ItemIcms(31113, "BNPLACA", 6102, 100, 100, 12, "040"); // no credit for its CST

    const QStringList doc = MontaRelBeneficiadosDocumento(QDate(2008, 8, 1), QDate(2008, 8, 31));
    EXPECT_TRUE(doc.filter(QRegularExpression("^    31110 ")).isEmpty());
    // Columns 97 to 106 hold the credit. value(0) yields an empty string when no line matches, so
    // a missing note fails the comparison instead of reading past the list.
    EXPECT_EQ(doc.filter(QRegularExpression("^    31111 ")).value(0).mid(97, 10), "     72,00");
    EXPECT_EQ(doc.filter(QRegularExpression("^    31112 ")).value(0).mid(97, 10), "     30,00");
    const QString duas = doc.filter(QRegularExpression("^    31113 ")).value(0);
    // The second CFOP is shortened to its last three digits, so 5102 and 6102 print as "5.102/102"
    // in a ten-column field.
    EXPECT_EQ(duas.mid(19, 10), "5.102/102 ");
    // Both the benefited value and the credit leave out the CST 040 item: 200 at 12 % is 24, not
    // 300 giving 36.
    EXPECT_EQ(duas.mid(85, 22), "    200,00       24,00");

    // Per item: only what earns credit, the item's ICMS.
    const QStringList itens = MontaRelBeneficiadosItem(QDate(2008, 8, 1), QDate(2008, 8, 31));
    // The pattern covers 31110 to 31119, so three lines also prove that 31110 is absent and that
    // 31113 contributes one item, not two.
    const QStringList linhas = itens.filter(QRegularExpression("^    3111"));
    ASSERT_EQ(linhas.size(), 3) << itens.join(u'\n').toStdString();
    // The same sale earns 72,00 here, the item's own ICMS, against 30,00 in the per-document
    // listing, where the 5 % applies.
    EXPECT_EQ(linhas[0], "    31112 29/08/08 5102      31100 - LOJA BAHIA............ SP BNPLACA             "
                         " PLACA BENEFICIADA  "
                         "            8473.30.41 000     600,00       12,00       72,00");
    EXPECT_TRUE(linhas[1].startsWith("    31111 30/08/08 6102 "));
    EXPECT_TRUE(linhas[2].startsWith("    31113 30/08/08 5102 "));
    // The total adds the three listed items: 600 + 600 + 200 = 1400, and 72 + 72 + 24 = 168.
    EXPECT_TRUE(
        itens.contains(QString(120, u' ') + "Totais:   " + "   1400,00" + QString(14, u' ') + "    168,00"));
}

TEST_F(RelBeneficiados, PorItemCupomCreditaPelaAliquotaDaImpressora) {
    const QDateTime dia(QDate(2012, 5, 10), QTime(10, 0));
    Cupom(31120, dia, 300);
    ItemCupom(31120, 31120, "BNPLACA", 100, "1700");
    ItemCupom(31121, 31120, "BNPLACA", 150, "FF"); // no whole number: no credit
    ItemCupom(31122, 31120, "BNCABO", 50, "1700"); // not benefited

    const QStringList itens = MontaRelBeneficiadosItem(QDate(2012, 5, 1), QDate(2012, 5, 31));
    // Coupon 31120 prints as 120. A single match shows that both the "FF" item and the ordinary
    // cable were dropped, leaving 100,00 at 17 %.
    const QStringList linhas = itens.filter(QRegularExpression("^      120 "));
    ASSERT_EQ(linhas.size(), 1) << itens.join(u'\n').toStdString();
    EXPECT_EQ(linhas[0],
              "      120 10/05/12           31100 - LOJA BAHIA............    BNPLACA              PLACA "
              "BENEFICIADA              8473.30.41         100,00        1700       17,00")
        << linhas[0].toStdString();
    const QString total = QString(120, u' ') + "Totais:   " + "    100,00" + QString(14, u' ') + "     17,00";
    // With no notes in this test's period, the general total equals the coupons' total, so the
    // same text must appear twice.
    EXPECT_EQ(itens.filter(total).size(), 2); // the coupons' and the general one
}

// A coupon item is credited at its own rate in both listings: 17 % of 100,00 is 17,00 per document as per
// item, and the coupon's ICMS is its items' (the per-document listing gave every coupon a flat 12 %).
TEST_F(RelBeneficiados, CupomPelaAliquotaDoItemNasDuasListagens) {
    const QDateTime dia(QDate(2012, 5, 10), QTime(10, 0));
    Cupom(31130, dia, 150);
    ItemCupom(31130, 31130, "BNPLACA", 100, "1700");
    ItemCupom(31131, 31130, "BNCABO", 50, "0700");

    // Items at different rates make a flat rate visible: the credit is 17,00 from the benefited
    // item alone, while the coupon's ICMS is 17,00 + 3,50 (7 % of 50,00) = 20,50.
    const QStringList doc = MontaRelBeneficiadosDocumento(QDate(2012, 5, 1), QDate(2012, 5, 31));
    EXPECT_TRUE(doc.contains(
        QStringLiteral("      130 10/05/12 CUPOM     31100 - LOJA BAHIA...................... BA "
                       "    150,00      100,00       17,00       50,00      150,00       20,50")))
        << doc.join(u'\n').toStdString();
    const QStringList itens = MontaRelBeneficiadosItem(QDate(2012, 5, 1), QDate(2012, 5, 31));
    const QStringList linhas = itens.filter(QRegularExpression("^      130 "));
    ASSERT_EQ(linhas.size(), 1) << itens.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("1700       17,00")));
}

TEST_F(RelBeneficiados, CancelarOPeriodoNaoMostraNada) {
    // One cancel is queued for each report, before either runs. TearDown's check on pending
    // answers then confirms that both reports asked for a period.
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    RelBeneficiadosDocumento();
    RelBeneficiadosItem();
    EXPECT_TRUE(listagem.isEmpty());
}

} // namespace
