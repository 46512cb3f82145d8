// The Sergipe ST defence columns: interstate rate and ICMS, Sergipe's margin and rate, the ST base and
// value, the sale item and its last purchase, and the prompts that give the lists.
#include "reports/plan_defesa_st_sergipe.h"

#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

// An access key of note number `nNF`: characters 36 to 43 are the random code, which has nothing of the
// note's id.
QString Chave(int nNF) {
    return QStringLiteral("2818031122233300018155001") +
           QStringLiteral("%1").arg(nNF, 9, 10, QLatin1Char('0')) + QStringLiteral("1847362513");
}

class DefesaStSergipe : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ExecutaTeste("delete from notas_dest where not_id between 7900 and 7999");
        ApagaNotas(7900, 7999);
        ExecutaTeste("delete from di_adicao where ad_id=7901");
        ExecutaTeste("delete from di where di_id=7901");
        ExecutaTeste("delete from ta_mva_se where mva_id in (7901,7902)");
        ExecutaTeste(
            "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(7901,'85272100',50,'v0017')");
        ExecutaTeste(
            "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(7902,'85176254',50,'v0017')");
        Material("PDS1", "8527.21.00", "AUTO RADIO");
        Material("PDS2", "8527.21.00", "AUTO RADIO 2");

        // The sale: item 1 without IPI or expense, item 2 with both.
        Nota({.id = 7901, .num = 7901, .dh = QDateTime(QDate(2018, 3, 12), QTime(9, 0)), .uf = "SE"});
        ItemIdx(7901, "PDS1", 1, 0, 0);
        ItemIdx(7901, "PDS2", 2, 10, 5);
        // The sale is found by its stored key (its id was read from the random code and missed).
        ExecutaTeste(
            QStringLiteral("update notas set not_chave_nfe='%1' where not_id=7901").arg(Chave(7901)));
        // The purchase of PDS1, an import.
        Nota({.id = 7910,
              .num = 7910,
              .dh = QDateTime(QDate(2018, 3, 1), QTime(9, 0)),
              .es = "E",
              .fis_cfop = 2102});
        Item(7910, {.mat = "PDS1", .quant = 1, .prven = 500, .cst = "100", .cfop = 2102});
        ExecutaTeste("update itemns set itn_idx=3 where not_id=7910");
        ExecutaTeste("delete from cliente where p_id=7955");
        ExecutaTeste("insert into cliente(p_id,p_nome,p_ativo,p_uf)values(7955,'FORNECEDOR X','S','SP')");
        ExecutaTeste("update notas set p_id=7955,not_chave_nfe='CHAVEENT',not_di='DI123' where not_id=7910");
        ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome)values(7910,'11222333000181',"
                     "'FORNECEDOR X')");
        ExecutaTeste("insert into di(di_id,di_numero)values(7901,'DI123')");
        ExecutaTeste("insert into di_adicao(ad_id,di_id,ad_ncm,ad_ii)values(7901,7901,85272100,16)");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }
    static void ItemIdx(int not_id, const QString& mat, int idx, double ipi, double despesa) {
        Item(not_id, {.mat = mat, .quant = 1, .prven = 1000, .cfop = 6102});
        ExecutaTeste(QStringLiteral("update itemns set itn_idx=%1,itn_vipi=%2,itn_despesa=%3 where itn_id="
                                    "(select max(itn_id) from itemns where not_id=%4)")
                         .arg(idx)
                         .arg(ipi)
                         .arg(despesa)
                         .arg(not_id));
    }
};

TEST_F(DefesaStSergipe, ColunasPorItem) {
    ListasDefesaSt l;
    l.datas = {"Data", "12/03/2018", "12/03/2018", "12/03/2018", "12/03/2018"};
    l.chaves = {"Chave", Chave(7901), Chave(7901), Chave(7999), Chave(7901)};
    l.itens = {"Item", "1", "2", "1", "1"};
    l.ncms = {"NCM", "85272100", "85272100", "12345678", "85176254"};
    l.csts = {"CST", "000", "200", "60", "000"};
    l.bases = {"BC", "1.000,00", "1.000,00", "1.000,00", "1.000,00"};
    QList<QStringList> c;
    QString erro;
    ASSERT_TRUE(CalculaDefesaStSergipe(l, c, erro)) << erro.toStdString();
    ASSERT_EQ(c.size(), 22);
    EXPECT_EQ(c[0][0], "Aliq. Interes. Defesa");
    EXPECT_EQ(c[21][0], "Percent. II Defesa");
    for (const QStringList& coluna : c)
        EXPECT_EQ(coluna.size(), 5) << coluna[0].toStdString();

    // National goods at 12 %: Sergipe's 50 % margin adjusted to 18 % inside, 60,98.
    EXPECT_EQ(c[0][1], "12");
    EXPECT_EQ(c[1][1], "120");
    EXPECT_EQ(c[2][1], "0");
    EXPECT_EQ(c[3][1], "0");
    EXPECT_EQ(c[4][1], "60,98");
    EXPECT_EQ(c[5][1], "18");
    EXPECT_EQ(c[6][1], "1609,8");
    // Base and tax are money, in cents (the tax was 169,764).
    EXPECT_EQ(c[7][1], "169,76"); // 1609,8 x 18 % = 289,764 -> 289,76 - 120
    EXPECT_EQ(c[8][1], "PDS1");
    EXPECT_EQ(c[9][1], "AUTO RADIO");
    // Its last purchase, with the import duty of the declaration's addition for the NCM.
    EXPECT_EQ(c[10][1], "7910");
    EXPECT_EQ(c[11][1], "01/03/2018");
    EXPECT_EQ(c[12][1], "7955");
    EXPECT_EQ(c[13][1], "FORNECEDOR X");
    EXPECT_EQ(c[14][1], "11.222.333/0001-81");
    EXPECT_EQ(c[15][1], "SP");
    EXPECT_EQ(c[16][1], "2102");
    EXPECT_EQ(c[17][1], "3");
    EXPECT_EQ(c[18][1], "'100");
    EXPECT_EQ(c[19][1], "CHAVEENT");
    EXPECT_EQ(c[20][1], "DI123");
    EXPECT_EQ(c[21][1], "16");

    // Foreign goods at 4 %, with IPI and expense; no purchase found.
    EXPECT_EQ(c[0][2], "4");
    EXPECT_EQ(c[1][2], "40");
    EXPECT_EQ(c[2][2], "10");
    EXPECT_EQ(c[3][2], "5");
    EXPECT_EQ(c[4][2], "75,61");
    // In cents (they were 1782,4415 and 280,8395).
    EXPECT_EQ(c[6][2], "1782,44"); // 1015 x 1,7561
    EXPECT_EQ(c[7][2], "280,84");  // 1782,44 x 18 % = 320,84 - 40
    EXPECT_EQ(c[8][2], "PDS2");
    EXPECT_EQ(c[10][2], "0");
    EXPECT_EQ(c[11][2], "01/01/0001");
    EXPECT_EQ(c[13][2], "");
    EXPECT_EQ(c[18][2], "'");
    EXPECT_EQ(c[21][2], "");

    // A note not in the database: -1000 markers and empty columns; no margin for the NCM: said in words,
    // no base nor tax (the -1 was taken as a margin: base -990, tax -298,2).
    EXPECT_EQ(c[0][3], "12");
    EXPECT_EQ(c[2][3], "-1000");
    EXPECT_EQ(c[3][3], "-1000");
    EXPECT_EQ(c[4][3], "NCM sem MVA");
    EXPECT_EQ(c[6][3], "");
    EXPECT_EQ(c[7][3], "");
    EXPECT_EQ(c[8][3], "");
    for (int k = 10; k < 22; ++k)
        EXPECT_EQ(c[k][3], "") << k;

    // Reduced load in Sergipe (7 %), below the interstate 12 %: the interstate 120 exceeds 1500 x 7 % = 105,
    // and nothing is retained, as the note retains it (the sheet taxed the added value alone, 35).
    EXPECT_EQ(c[4][4], "50");
    EXPECT_EQ(c[5][4], "7");
    EXPECT_EQ(c[6][4], "1500");
    EXPECT_EQ(c[7][4], "0");
}

// The ST base is the note's own: the base given, the item's share of the note's freight, its IPI and expenses
// (the sheet left the freight out: 1.698,34 and 185,70).
TEST_F(DefesaStSergipe, FreteDaNotaNaBaseSt) {
    Nota({.id = 7902,
          .num = 7902,
          .dh = QDateTime(QDate(2018, 3, 12), QTime(9, 0)),
          .uf = "SE",
          .vp = 2000,
          .frete = 100});
    ItemIdx(7902, "PDS1", 1, 55, 0);
    ItemIdx(7902, "PDS2", 2, 0, 0);
    ExecutaTeste(QStringLiteral("update notas set not_chave_nfe='%1' where not_id=7902").arg(Chave(7902)));
    ListasDefesaSt l;
    l.datas = {"Data", "12/03/2018", "12/03/2018"};
    l.chaves = {"Chave", Chave(7902), Chave(7902)};
    l.itens = {"Item", "1", "2"};
    l.ncms = {"NCM", "85272100", "85272100"};
    l.csts = {"CST", "000", "000"};
    l.bases = {"BC", "1.000,00", "1.000,00"};
    QList<QStringList> c;
    QString erro;
    ASSERT_TRUE(CalculaDefesaStSergipe(l, c, erro)) << erro.toStdString();
    // Half the freight each, 50: 1.000 + 50 + IPI 55 = 1.105 x 1,6098; 18 % less the interstate 120.
    EXPECT_EQ(c[4][1], "60,98");
    EXPECT_EQ(c[6][1], "1778,83");
    EXPECT_EQ(c[7][1], "200,19");
    // 1.050 x 1,6098 = 1.690,29; 304,2522 - 120.
    EXPECT_EQ(c[6][2], "1690,29");
    EXPECT_EQ(c[7][2], "184,25");
}

TEST_F(DefesaStSergipe, LinhasIlegiveisParamSemColunas) {
    const struct {
        QString data, chave, base, erro;
    } casos[] = {
        {"31/02/2019", Chave(7901), "1.000,00", "'31/02/2019' não é uma data válida"},
        {"12/03/2018", Chave(7901), "mil", "'mil' não é um valor válido"},
        {"12/03/2018", "123", "1.000,00", "'123' não é uma chave de acesso válida"},
        {"12/03/2018", Chave(7901).replace(40, 1, u'X'), "1.000,00",
         "'" + Chave(7901).replace(40, 1, u'X') + "' não é uma chave de acesso válida"},
    };
    for (const auto& k : casos) {
        ListasDefesaSt l{{"D", k.data},     {"C", k.chave}, {"I", "1"},
                         {"N", "85272100"}, {"S", "000"},   {"B", k.base}};
        QList<QStringList> c;
        QString erro;
        EXPECT_FALSE(CalculaDefesaStSergipe(l, c, erro));
        EXPECT_EQ(erro, k.erro);
    }
}

TEST_F(DefesaStSergipe, PerguntasContagemEUmaCaixaPorColuna) {
    // A cancel at the third prompt ends it: the later prompts are not shown.
    Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = {"Data"}},
                       "Informe a Lista de Datas:");
    Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = {"Chave"}},
                       "Informe a Lista de Chaves de Acesso:");
    Roteiro().Cancela(TipoDialogo::PedeStringList, "Informe a Lista de Números de Item:");
    PlanDefesaStSergipe();
    EXPECT_EQ(Roteiro().Mostrados().size(), 3u);

    // Lists of different lengths.
    Roteiro().Limpa();
    for (const QStringList& linhas : {QStringList{"D", "12/03/2018"}, {"C"}, {"I"}, {"N"}, {"S"}, {"B"}})
        Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = linhas});
    Roteiro().EsperaMensagem("Contagem diferente.");
    PlanDefesaStSergipe();
    EXPECT_EQ(Roteiro().Mensagens(), QStringList{"Contagem diferente."});

    // Headings only: the 22 boxes with their captions.
    Roteiro().Limpa();
    for (const QStringList& linhas : {QStringList{"D"}, {"C"}, {"I"}, {"N"}, {"S"}, {"B"}})
        Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = linhas});
    for (int k = 0; k < 22; ++k)
        Roteiro().EsperaMensagem();
    PlanDefesaStSergipe();
    ASSERT_EQ(Roteiro().Mensagens().size(), 22);
    EXPECT_EQ(Roteiro().Mensagens()[0], "Aliq. Interes. Defesa");
    EXPECT_EQ(Roteiro().Mensagens()[9], "Descrição Item Defesa");

    // One item: each box is the caption and the item's line.
    Roteiro().Limpa();
    for (const QStringList& linhas : {QStringList{"D", "12/03/2018"},
                                      {"C", Chave(7901)},
                                      {"I", "1"},
                                      {"N", "85272100"},
                                      {"S", "000"},
                                      {"B", "1.000,00"}})
        Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = linhas});
    for (int k = 0; k < 22; ++k)
        Roteiro().EsperaMensagem();
    PlanDefesaStSergipe();
    ASSERT_EQ(Roteiro().Mensagens().size(), 22);
    EXPECT_EQ(Roteiro().Mensagens()[7], "Valor ICMS ST Defesa\n169,76"); // in cents, as money
    EXPECT_EQ(Roteiro().Mensagens()[8], "Codigo Item Defesa\nPDS1");
}

} // namespace
