// The production book: opening balances of the previous month, note, production and consumption lines
// in day order with the running balance, the directions of returns and dismantling, and the products
// left out.
#include "reports/rel_livro_producao.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Pads on the left to a column width. Text longer than w comes back whole, not cut, so an expected
// line grows just as an overwide value does.
QString D(const QString& t, int w) {
    return t.rightJustified(w);
}

// Fixture for a June 2023 book in which each product plays one case: LPA is made and sold, LPB is
// bought, returned and consumed, LPC has only an opening balance, LPD has a zero one and LPE is
// marked to stay out. The balances and subtotals expected in the tests are worked out from these
// rows, so a changed quantity here changes them too.
class LivroProducao : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(29300, 29399);
        // The component rows carry the lop_id of a batch, so they go before the batches.
        ExecutaTeste("delete from itemlp where lop_id between 29300 and 29399");
        ExecutaTeste("delete from lotep where lop_id between 29300 and 29399");
        ExecutaTeste("delete from inventario where mat_id starting with 'LP'");
        for (const char* m : {"LPA", "LPB", "LPC", "LPD", "LPE"})
            Material(m, "8471.50.10", QStringLiteral("PRODUTO ") + m);
        // Stored in lower case on purpose: the heading is expected to print UN.
        ExecutaTeste("update materiais set mat_unid='un' where mat_id starting with 'LP'");
        // LPE gets a valid June sale below (note 29306), so only this flag can keep it out.
        ExecutaTeste("update materiais set mat_livro_prod='N' where mat_id='LPE'");
        // May balances are the opening balances of a June book.
        Inventario(2023, 5, "LPA", 2);
        Inventario(2023, 5, "LPB", 10);
        Inventario(2023, 5, "LPC", 5);
        Inventario(2023, 5, "LPD", 0);
        // Read only by the January test; the June book must open LPC with the 5 of May, not with
        // this 3.
        Inventario(2022, 12, "LPC", 3);
        // An entry, a return to the supplier on an entry note, a sale; a 5922 sale and a cancelled one
        // stay out.
        Nota({.id = 29301, .num = 501, .dh = QDateTime(QDate(2023, 6, 5), QTime(9, 0)), .es = "E"});
        Item(29301, {.mat = "LPB", .quant = 20, .prven = 10, .cfop = 1102, .vipi = 5});
        Nota({.id = 29302, .num = 502, .dh = QDateTime(QDate(2023, 6, 10), QTime(9, 0)), .es = "E"});
        Item(29302, {.mat = "LPB", .quant = 3, .prven = 10, .cfop = 5202});
        Nota({.id = 29303, .num = 503, .dh = QDateTime(QDate(2023, 6, 20), QTime(9, 0))});
        // 4 x 99999999 gives 399.999.996,00, which is 14 characters in a column of 12.
        Item(29303, {.mat = "LPA", .quant = 4, .prven = 99999999, .cfop = 5102, .vipi = 100});
        Nota({.id = 29304, .num = 504, .dh = QDateTime(QDate(2023, 6, 20), QTime(9, 0))});
        Item(29304, {.mat = "LPA", .quant = 1, .prven = 10, .cfop = 5922});
        Nota({.id = 29305, .num = 505, .dh = QDateTime(QDate(2023, 6, 20), QTime(9, 0)), .cancelada = true});
        Item(29305, {.mat = "LPA", .quant = 1, .prven = 10, .cfop = 5102});
        Nota({.id = 29306, .num = 506, .dh = QDateTime(QDate(2023, 6, 8), QTime(9, 0))});
        Item(29306, {.mat = "LPE", .quant = 1, .prven = 10, .cfop = 5102});
        // With these values the line is expected to show NFE and series 1; note 503, left without
        // them, shows NF and a blank series.
        ExecutaTeste("update notas set not_serie=1,not_status_xml=3 where not_id=29301");
        // An own sale the authority never received is no document: it moves nothing in the book.
        Nota({.id = 29320, .num = 520, .dh = QDateTime(QDate(2023, 6, 21), QTime(9, 0))});
        Item(29320, {.mat = "LPC", .quant = 1, .prven = 10, .cfop = 5102});
        ExecutaTeste("update notas set not_lan_emi='E',not_modelo='55',not_status_xml=1 where not_id=29320");
        // Five made, one dismantled, a cancelled batch.
        LoteNoDia(29301, "2023-06-15", "LPA", 5);
        // The component quantity is per unit made: 5 made x 2 gives an exit of 10 for LPB.
        ComponenteLote(293011, 29301, "LPB", 2);
        // A negative quantity is the dismantling: LPA loses 1 and LPB gets 1 x 2 back.
        LoteNoDia(29302, "2023-06-20", "LPA", -1);
        ComponenteLote(293021, 29302, "LPB", 2);
        // The extra argument makes this the cancelled batch. If it counted, LPA would gain 7 and
        // LPB would lose 14.
        LoteNoDia(29303, "2023-06-16", "LPA", 7, "'2023-06-17'");
        ComponenteLote(293031, 29303, "LPB", 2);
    }
    void TearDown() override {
        // A scripted answer that no dialog consumed fails the test.
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    static void Inventario(int ano, int mes, const QString& mat, int saldo) {
        ExecutaTeste(
            QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo)"
                           "values(gen_id(gen_inventario_inv_id,1),%1,%2,'0',%3,%4)")
                .arg(ano)
                .arg(mes)
                .arg(Aspas(mat))
                .arg(saldo));
    }
    // The product's block: its line up to the next product line.
    static QStringList Bloco(const QStringList& linhas, const QString& mat) {
        // The list search matches the pattern against the whole line, hence the closing .*, and
        // the space after the code keeps a longer code with the same beginning from matching.
        const qsizetype i = linhas.indexOf(QRegularExpression("^CÓDIGO: " + mat + " .*"));
        // An absent product gives an empty list, which is how the tests check that one was left
        // out.
        if (i < 0) return {};
        qsizetype f = i + 1;
        // The last product has no following heading, so its block runs to the end of the listing.
        while (f < linhas.size() && !linhas[f].startsWith("CÓDIGO: "))
            ++f;
        return linhas.mid(i, f - i);
    }
    // Expected line of a batch. Series and CFOP are blank and both money columns are zero; dir
    // carries its own trailing space ("ENT "), and produto is empty on the line of the made
    // product itself, filled on a component's line.
    static QString Producao(const QString& lop, const QString& data, const QString& dir, const QString& q,
                            const QString& produto, const QString& saldo) {
        return "     PRODUC " + QString(5, ' ') + "  " + D(lop, 9) + "  " + data + "  " + QString(7, ' ') +
               dir + D(q, 11) + "  " + D("0,00", 12) + "  " + D("0,00", 12) + "  " +
               produto.leftJustified(14) + "  " + D(saldo, 9);
    }
};

const QString Cabecalho = QString::fromUtf8("     ESP    SÉRIE     NÚMERO  DATA        CFOP   E/S  "
                                            "QUANTIDADE         VALOR           IPI  CONSUMIDO POR  "
                                            "     SALDO");

// The closing line break stands for the empty line that ends each block, so the text compares
// equal to the block's last three lines joined.
QString Subtotais(int e, int s) {
    return "     SUB-TOTAL                            ENTRADAS: " + D(QString::number(e), 12) + '\n' +
           QString::fromUtf8("                                          SAÍDAS:   ") +
           D(QString::number(s), 12) + '\n';
}

TEST_F(LivroProducao, MovimentosSaldosESubtotais) {
    Roteiro().Responde(TipoDialogo::PedeMesAno,
                       {.confirmado = true, .data1 = QDateTime(QDate(2023, 6, 1), {})},
                       "Informe o mês e ano:");
    RelLivroProducao();
    // Stops here if nothing was shown, since the checks below read the captured listing.
    ASSERT_EQ(mostradas, 1);
    EXPECT_TRUE(listagem.contains(
        QString::fromUtf8("Livro de Produção                      Período: Mês 6 de 2023")));

    const QStringList a = Bloco(listagem, "LPA");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a[0], QString::fromUtf8("CÓDIGO: ") + QString("LPA").leftJustified(20) +
                        QString::fromUtf8(" DESCRIÇÃO: ") + QString("PRODUTO LPA").leftJustified(60) +
                        " UNIDADE: UN NCM: 8471.50.10 SALDO ANT:" + D("2", 12));
    // The sale's value is wider than its column and is written whole; the dismantling batch is an exit
    // that takes one unit out.
    EXPECT_EQ(a.mid(1).join('\n').toStdString(),
              (Cabecalho + '\n' + Producao("29301", "15/06/2023", "ENT ", "5", "", "7") + '\n' +
               "     NF     " + QString(5, ' ') + "  " + D("503", 9) + "  20/06/2023  5.102  SAI " +
               D("4", 11) + "  " + "399.999.996,00  " + D("100,00", 12) + "  " + QString(14, ' ') + "  " +
               D("3", 9) + '\n' + Producao("29302", "20/06/2023", "SAI ", "-1", "", "2") + "\n\n" +
               Subtotais(5, 5))
                  .toStdString());

    const QStringList b = Bloco(listagem, "LPB");
    // Heading, column header, four movements, an empty line, two subtotals and a closing empty
    // line. Asserted because the fixed indexes below depend on it.
    ASSERT_EQ(b.size(), 10);
    EXPECT_TRUE(b[0].endsWith("SALDO ANT:" + D("10", 12)));
    EXPECT_EQ(b[2], "     NFE    1      " + D("501", 9) + "  05/06/2023  1.102  ENT " + D("20", 11) + "  " +
                        D("200,00", 12) + "  " + D("5,00", 12) + "  " + QString(14, ' ') + "  " + D("30", 9));
    // A return on an entry note leaves: the CFOP decides.
    EXPECT_TRUE(b[3].contains("  5.202  SAI ")) << b[3].toStdString();
    EXPECT_TRUE(b[3].endsWith(D("27", 9)));
    // 5 x 2 = 10 leaves, 27 - 10 = 17, and the last column names LPA as the consumer.
    EXPECT_EQ(b[4], Producao("29301", "15/06/2023", "SAI ", "10", "LPA", "17"));
    EXPECT_EQ(b[5], Producao("29302", "20/06/2023", "ENT ", "2", "LPA", "19"));
    // Entries are 20 + 2 from the dismantling, exits 3 + 10.
    EXPECT_EQ(b.mid(7).join('\n'), Subtotais(22, 13));

    // An opening balance without movement (its sale never authorised): its line and zero subtotals, no
    // header.
    EXPECT_EQ(Bloco(listagem, "LPC").mid(1).join('\n'), Subtotais(0, 0));
    // A zero opening balance with no movement gives no block at all, unlike LPC.
    EXPECT_TRUE(Bloco(listagem, "LPD").isEmpty());
    EXPECT_TRUE(Bloco(listagem, "LPE").isEmpty());
}

// A product sold by weight: each note and consumption moves the balance by its exact quantity (2,5 is not
// the 3 a whole number made of it, 0,4 not 0, 5 x 0,25 not 1).
TEST_F(LivroProducao, QuantidadesFracionadasMovemOSaldoExato) {
    Material("LPF", "8471.50.10", "PRODUTO LPF");
    ExecutaTeste("update materiais set mat_unid='kg' where mat_id='LPF'");
    Inventario(2023, 5, "LPF", 4);
    Nota({.id = 29307, .num = 507, .dh = QDateTime(QDate(2023, 6, 5), QTime(9, 0)), .es = "E"});
    Item(29307, {.mat = "LPF", .quant = 2.5, .prven = 10, .cfop = 1102});
    Nota({.id = 29308, .num = 508, .dh = QDateTime(QDate(2023, 6, 20), QTime(9, 0))});
    Item(29308, {.mat = "LPF", .quant = 0.4, .prven = 10, .cfop = 5102});
    // Adds a second component to the batch of 5 from the set-up, so LPF loses 5 x 0,25 = 1,25.
    ComponenteLote(293012, 29301, "LPF", 0.25);

    QStringList linhas;
    // Builds the lines directly, without the month dialog or the display.
    MontaLivroProducao(6, 2023, linhas);
    const QStringList f = Bloco(linhas, "LPF");
    ASSERT_EQ(f.size(), 9);
    EXPECT_TRUE(f[0].endsWith("SALDO ANT:" + D("4", 12))) << f[0].toStdString();
    EXPECT_TRUE(f[2].contains(" 1.102  ENT " + D("2,5", 11))) << f[2].toStdString();
    EXPECT_TRUE(f[2].endsWith(D("6,5", 9))) << f[2].toStdString();
    // The balance runs 4 + 2,5 = 6,5, then - 1,25 = 5,25, then - 0,4 = 4,85.
    EXPECT_EQ(f[3], Producao("29301", "15/06/2023", "SAI ", "1,25", "LPA", "5,25"));
    EXPECT_TRUE(f[4].contains(" 5.102  SAI " + D("0,4", 11))) << f[4].toStdString();
    EXPECT_TRUE(f[4].endsWith(D("4,85", 9))) << f[4].toStdString();
    // Subtotals keep the fractions too: 2,5 in, and 1,25 + 0,4 = 1,65 out.
    EXPECT_EQ(f[6], "     SUB-TOTAL                            ENTRADAS: " + D("2,5", 12));
    EXPECT_EQ(f[7],
              QString::fromUtf8("                                          SAÍDAS:   ") + D("1,65", 12));
}

TEST_F(LivroProducao, JaneiroUsaDezembroDoAnoAnterior) {
    QStringList linhas;
    MontaLivroProducao(1, 2023, linhas);
    // value(0) yields an empty string if the block is absent, so the check fails instead of
    // reading out of range.
    EXPECT_TRUE(Bloco(linhas, "LPC").value(0).endsWith("SALDO ANT:" + D("3", 12)));
    // LPA has neither a December balance nor a January movement; its May balance must not leak in.
    EXPECT_TRUE(Bloco(linhas, "LPA").isEmpty());
}

TEST_F(LivroProducao, MesCanceladoNaoMostraNada) {
    Roteiro().Cancela(TipoDialogo::PedeMesAno);
    RelLivroProducao();
    EXPECT_EQ(mostradas, 0);
}

} // namespace
