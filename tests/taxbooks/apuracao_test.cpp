#include "core/gravaarquivo.h"
#include "core/registros_apuracao.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>
#include <QVariant>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

struct NotaApuracao {
    int id;
    QDate data;
    QString es = QStringLiteral("S");
    int cfop = 5102;
    double vtotal = 0, vp = 0, bcIcms = 0, vicms = 0, vipi = 0;
    QString bcIpi = QStringLiteral("null"); // SQL text: null lets the generation fill it
    QString extra = {};                     // more "col=value" pairs
};

struct ItemApuracao {
    int cfop;
    double quant = 1, prven = 0, vipi = 0, bcIpi = 0, bcIcms = 0, vicms = 0, pis = 0, cofins = 0;
    QString cstIpi = QStringLiteral("50");
};

// Each test takes a month of its own, far before today, so its notes are the only ones counted.
class Apuracao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        DataHoraServidor = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        ModoDesenvolvedor = false;
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    static void Nota(const NotaApuracao& n) {
        ExecutaTeste(
            QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,not_vtotal,"
                           "not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,not_seguro,"
                           "not_desconto) values(%1,%2,'%3 10:00:00','%4','SP','N',%5,%6,%7,%8,%9,%10,0,0,0)")
                .arg(n.id)
                .arg(n.cfop)
                .arg(n.data.toString(QStringLiteral("yyyy-MM-dd")), n.es)
                .arg(n.vtotal)
                .arg(n.vp)
                .arg(n.bcIcms)
                .arg(n.vicms)
                .arg(n.vipi)
                .arg(n.bcIpi));
        if (!n.extra.isEmpty())
            ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(n.extra).arg(n.id));
    }
    static void Item(int not_id, const ItemApuracao& i) {
        ExecutaTeste(
            QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,itn_vipi,"
                           "itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,itn_icms_st,"
                           "itn_despesa,itn_fret_seg,itn_vicms_st) values((select coalesce(max(itn_id),0)+1 "
                           "from itemns),%1,'N',%2,%3,%4,%5,%6,%7,%8,%9,%10,'%11',0,0,0,0)")
                .arg(not_id)
                .arg(i.cfop)
                .arg(i.quant)
                .arg(i.prven)
                .arg(i.vipi)
                .arg(i.bcIpi)
                .arg(i.bcIcms)
                .arg(i.vicms)
                .arg(i.pis)
                .arg(i.cofins)
                .arg(i.cstIpi));
    }
    // A Z reduction of its own printer.
    static void ReducaoZ(int id, const QString& dia) {
        Equipamento(id);
        ExecutaTeste(
            QStringLiteral("insert into ecf_red_z(erz_id,num_equip,erz_dt_doc) values(%1,%1,'%2 00:00:00')")
                .arg(id)
                .arg(dia));
    }
    static void Equipamento(int num) {
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip,num_ns,modelo) values(%1,'NS%1','ECF')")
                         .arg(num));
    }
    static double Valor(const QString& sql) { return ValorTeste(sql).toDouble(); }
    static int Contagem(const QString& sql) { return ValorTeste(sql).toInt(); }

    // "cfop vc bc_icms icms bc_ipi ipi" per line, in CFOP order.
    static QStringList Linhas(int apu_id) {
        QStringList linhas;
        for (int cfop : CfopsDe(apu_id))
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(cfop)
                          .arg(Campo(apu_id, cfop, "api_vc"))
                          .arg(Campo(apu_id, cfop, "api_bc_icms"))
                          .arg(Campo(apu_id, cfop, "api_v_icms"))
                          .arg(Campo(apu_id, cfop, "api_bc_ipi"))
                          .arg(Campo(apu_id, cfop, "api_v_ipi"));
        return linhas;
    }
    static QList<int> CfopsDe(int apu_id) {
        QList<int> cfops;
        const int n =
            Contagem(QStringLiteral("select count(*) from apuracao_item where apu_id=%1").arg(apu_id));
        for (int i = 0; i < n; ++i)
            cfops << ValorTeste(QStringLiteral(
                                    "select api_cfop from apuracao_item where apu_id=%1 order by api_cfop "
                                    "offset %2 rows fetch next 1 rows only")
                                    .arg(apu_id)
                                    .arg(i))
                         .toInt();
        return cfops;
    }
    static double Campo(int apu_id, int cfop, const char* coluna) {
        return Valor(QStringLiteral("select %1 from apuracao_item where apu_id=%2 and api_cfop=%3")
                         .arg(QLatin1String(coluna))
                         .arg(apu_id)
                         .arg(cfop));
    }
    static QString E510(int apu_id, int cfop, const QString& cst) {
        return QStringLiteral("%1 %2 %3")
            .arg(Valor(
                QStringLiteral("select vl_cont_ipi from apuracao_sped_e510 where apu_id=%1 and cfop=%2 and "
                               "cst_ipi='%3'")
                    .arg(apu_id)
                    .arg(cfop)
                    .arg(cst)))
            .arg(Valor(
                QStringLiteral("select vl_bc_ipi from apuracao_sped_e510 where apu_id=%1 and cfop=%2 and "
                               "cst_ipi='%3'")
                    .arg(apu_id)
                    .arg(cfop)
                    .arg(cst)))
            .arg(Valor(QStringLiteral("select vl_ipi from apuracao_sped_e510 where apu_id=%1 and cfop=%2 and "
                                      "cst_ipi='%3'")
                           .arg(apu_id)
                           .arg(cfop)
                           .arg(cst)));
    }
    static double Apu(int apu_id, const char* coluna) {
        return Valor(
            QStringLiteral("select %1 from apuracao where apu_id=%2").arg(QLatin1String(coluna)).arg(apu_id));
    }
};

TEST_F(Apuracao, MesAtualOuFuturoRecusado) {
    const int antes = Contagem(QStringLiteral("select count(*) from apuracao"));
    for (const QDate mes : {QDate(2026, 12, 1), QDate(2027, 1, 1)}) {
        Roteiro().EsperaMensagem(
            QStringLiteral("Só é possível gerar a apuração de um mês anterior ao mês atual."));
        EXPECT_EQ(CalculaApuracao(0, mes.year(), mes.month(), Moeda(), Moeda()), 0);
    }
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao")), antes);
}

// A note the authority never received ("NFe NT") is named before the month closes and counts nowhere; an
// NFC-e issued off-line in contingency counts, as the law gives.
TEST_F(Apuracao, NotaNuncaAutorizadaNomeadaAntesDeFecharContingenciaConta) {
    const QDate d(2019, 8, 12);
    const QString propria = QStringLiteral("not_lan_emi='E',not_serie=1,");
    Nota({.id = 116001,
          .data = d,
          .vtotal = 85.67,
          .vp = 85.67,
          .bcIcms = 85.67,
          .vicms = 15.42,
          .bcIpi = QStringLiteral("0"),
          .extra = propria + QStringLiteral("not_modelo='55',not_num=501,not_status_xml=1")});
    Nota({.id = 116002,
          .data = d,
          .vtotal = 50,
          .vp = 50,
          .bcIcms = 50,
          .vicms = 9,
          .bcIpi = QStringLiteral("0"),
          .extra = propria + QStringLiteral("not_modelo='55',not_num=502,not_status_xml=2")});
    Nota({.id = 116003,
          .data = d,
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 18,
          .bcIpi = QStringLiteral("0"),
          .extra =
              propria + QStringLiteral("not_modelo='65',not_num=77,not_status_xml=2,not_contingencia='S'")});
    Nota({.id = 116004,
          .data = d,
          .vtotal = 10,
          .vp = 10,
          .bcIcms = 10,
          .vicms = 1.8,
          .bcIpi = QStringLiteral("0"),
          .extra = propria + QStringLiteral("not_modelo='55',not_num=500,not_status_xml=3")});
    const int antes = Contagem(QStringLiteral("select count(*) from apuracao"));

    EXPECT_EQ(NotasNaoAutorizadas(2019, 8),
              QStringList({QStringLiteral("NF-e modelo 55 série 1 número 501"),
                           QStringLiteral("NF-e modelo 55 série 1 número 502")}));
    Roteiro().EsperaMensagem(
        QStringLiteral("A apuração de 08/2019 não foi gerada: estas notas do mês não foram autorizadas pela "
                       "SEFAZ nem emitidas em contingência, e não contam na apuração nem nos livros:\r\rNF-e "
                       "modelo 55 série 1 número 501\rNF-e modelo 55 série 1 número 502\r\rTransmita-as, ou "
                       "cancele-as ou inutilize os seus números, e gere a apuração de novo."));
    EXPECT_EQ(CalculaApuracao(0, 2019, 8, Moeda(), Moeda()), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao")), antes);

    // One is authorised, the other's number voided: the month closes with the authorised and the
    // contingency notes only, the voided one counting nowhere.
    ExecutaTeste(QStringLiteral("update notas set not_status_xml=3 where not_id=116002"));
    ExecutaTeste(QStringLiteral("update notas set not_status_xml=9 where not_id=116001"));
    EXPECT_TRUE(NotasNaoAutorizadas(2019, 8).isEmpty());
    const int apu = CalculaApuracao(0, 2019, 8, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_icms"), 9 + 18 + 1.8);
}

// A note confirmed by another workstation after the first check and before the closing's mark (here with
// the mark's insert) is named when the closing reads the month again: the month stays open, with no row, and
// the note can still be authorised into it.
TEST_F(Apuracao, NotaConfirmadaAntesDaMarcaRecusaOFechamento) {
    DataHoraServidor = QDateTime(QDate(2140, 2, 10), QTime(9, 0));
    Nota({.id = 116101,
          .data = QDate(2140, 1, 15),
          .vtotal = 40,
          .vp = 40,
          .bcIpi = QStringLiteral("0"),
          .extra =
              QStringLiteral("not_lan_emi='E',not_serie=1,not_modelo='55',not_num=901,not_status_xml=3")});
    Nota({.id = 116102,
          .data = QDate(2140, 1, 16),
          .vtotal = 60,
          .vp = 60,
          .bcIpi = QStringLiteral("0"),
          .extra =
              QStringLiteral("not_lan_emi='E',not_serie=1,not_modelo='55',not_num=902,not_situacao='O'")});
    ExecutaTeste("create or alter trigger teste_confirma_no_fechamento for apuracao_fechamento before insert "
                 "as begin update notas set not_situacao='N',not_status_xml=1 where not_id=116102; end");
    Roteiro().EsperaMensagem(
        QStringLiteral("estas notas do mês não foram autorizadas pela SEFAZ nem emitidas em "
                       "contingência, e não contam na apuração nem nos livros:\r\rNF-e "
                       "modelo 55 série 1 número 902\r\r"));
    Roteiro().EsperaMensagem(QStringLiteral("A apuração de 01/2140 não foi gerada. O período fiscal continua "
                                            "aberto."));
    const int apu = CalculaApuracao(0, 2140, 1, Moeda(), Moeda());
    ExecutaTeste("drop trigger teste_confirma_no_fechamento");
    EXPECT_EQ(apu, 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao where apu_ano=2140")), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_fechamento where apf_ano=2140")), 0);
    // Authorised now, in the month still open.
    ExecutaTeste(QStringLiteral("update notas set not_status_xml=3 where not_id=116102"));
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano=2140"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id in(116101,116102)"));
}

TEST_F(Apuracao, NotasDoMesPorCfopComImportacaoTransitoESemItens) {
    const QDate d(2019, 1, 15);
    // Exit with one CFOP; its IPI base is filled from the items.
    Nota({.id = 110001, .data = d, .vtotal = 1000, .vp = 950, .bcIcms = 1000, .vicms = 180, .vipi = 50});
    Item(110001,
         {.cfop = 5102, .quant = 10, .prven = 95, .vipi = 50, .bcIpi = 950, .bcIcms = 1000, .vicms = 180});
    // Entry of CFOP 3551: no IPI in totals nor line; its item goes to E510 under the CST it states (49, an
    // asset's IPI taken as cost), with only its accounting value.
    Nota({.id = 110002,
          .data = d,
          .es = QStringLiteral("E"),
          .cfop = 3551,
          .vtotal = 300,
          .vp = 280,
          .bcIcms = 300,
          .vicms = 30,
          .vipi = 20,
          .bcIpi = QStringLiteral("280")});
    Item(110002, {.cfop = 3551,
                  .quant = 1,
                  .prven = 280,
                  .vipi = 20,
                  .bcIpi = 280,
                  .bcIcms = 300,
                  .vicms = 30,
                  .cstIpi = QStringLiteral("49")});
    // Import with two CFOPs: PIS and COFINS enter the line of 3102 but not its E510 row.
    Nota({.id = 110003,
          .data = d,
          .es = QStringLiteral("E"),
          .cfop = 3102,
          .vtotal = 600,
          .vp = 500,
          .bcIcms = 200,
          .vicms = 36,
          .bcIpi = QStringLiteral("0"),
          .extra = QStringLiteral("not_posicao='T'")});
    Item(110003,
         {.cfop = 3102, .quant = 2, .prven = 150, .pis = 10, .cofins = 46, .cstIpi = QStringLiteral("49")});
    Item(
        110003,
        {.cfop = 3101, .quant = 1, .prven = 200, .bcIcms = 200, .vicms = 36, .cstIpi = QStringLiteral("49")});
    // Without items and without IPI: E510 by header with the CST its one line states, 99 other exits.
    Nota({.id = 110004, .data = d, .cfop = 5949, .vtotal = 77, .vp = 77, .bcIpi = QStringLiteral("0")});
    // A line whose amounts are all 0 is left out; its E510 row stays.
    Nota({.id = 110005, .data = d, .cfop = 5910, .bcIpi = QStringLiteral("0")});
    Item(110005, {.cfop = 5910, .quant = 1, .prven = 0, .cstIpi = QStringLiteral("5")});
    // Not counted: cancelled, not confirmed, another month.
    Nota({.id = 110006, .data = d, .vtotal = 999, .extra = QStringLiteral("not_dh_c='2019-01-20 10:00:00'")});
    Nota({.id = 110007, .data = d, .vtotal = 999, .extra = QStringLiteral("not_situacao='P'")});
    Nota({.id = 110008, .data = QDate(2019, 2, 1), .vtotal = 999});
    InsereParticipante({.id = 110001, .nome = QStringLiteral("Transportadora")});
    ExecutaTeste(
        QStringLiteral("insert into ctc(ctc_id,p_id,ctc_data,ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms) "
                       "values(110001,110001,'2019-01-31 18:00:00','1352',120,120,14.4)"));

    Roteiro().EsperaMensagem(QStringLiteral("A Nota ID 110003 está em trânsito."));
    const int apu = CalculaApuracao(0, 2019, 1, Moeda(1000), Moeda(25));
    ASSERT_GT(apu, 0);

    EXPECT_EQ(Contagem(QStringLiteral("select apu_mes*10000+apu_ano from apuracao where apu_id=%1").arg(apu)),
              12019);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_vc"), 300 + 600 + 120);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_bc_icms"), 300 + 200 + 120);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_v_icms"), 30 + 36 + 14.4);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_bc_ipi"), 0);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_v_ipi"), 0);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_vc"), 1000 + 77);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_bc_icms"), 1000);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_icms"), 180);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_bc_ipi"), 950);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_ipi"), 50);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_sld_credor_ant"), 1000);
    EXPECT_DOUBLE_EQ(Apu(apu, "e520_vl_sd_ant_ipi"), 25);
    // The missing base counts from the items and is not written: the apportionment only reads the month.
    EXPECT_TRUE(ValorTeste(QStringLiteral("select not_bc_ipi from notas where not_id=110001")).isNull());

    EXPECT_EQ(Linhas(apu), QStringList({
                               QStringLiteral("1352 120 120 14.4 0 0"),
                               QStringLiteral("3101 200 200 36 0 0"),
                               QStringLiteral("3102 356 0 0 0 0"),
                               QStringLiteral("3551 300 300 30 0 0"),
                               QStringLiteral("5102 1000 1000 180 950 50"),
                               QStringLiteral("5949 77 0 0 0 0"),
                           }));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e510 where apu_id=%1").arg(apu)),
              6);
    EXPECT_EQ(E510(apu, 5102, QStringLiteral("50")), u"1000 950 50");
    EXPECT_EQ(E510(apu, 3551, QStringLiteral("49")), u"300 0 0");
    EXPECT_EQ(E510(apu, 3102, QStringLiteral("49")), u"300 0 0");
    EXPECT_EQ(E510(apu, 3101, QStringLiteral("49")), u"200 0 0");
    EXPECT_EQ(E510(apu, 5949, QStringLiteral("99")), u"77 0 0");
    EXPECT_EQ(E510(apu, 5910, QStringLiteral("5 ")), u"0 0 0");
}

// A missing base counts as its items' sum, cents and all, without being written (the apportionment used to
// write it into the month it was reading).
TEST_F(Apuracao, BaseIpiVaziaSomadaDosItensComCentavosSemGravar) {
    const QDate d(2019, 11, 15);
    Nota({.id = 115001, .data = d, .vtotal = 1000.5, .vp = 950.55, .vipi = 47.53});
    Item(115001, {.cfop = 5102, .quant = 1, .prven = 950.55, .vipi = 47.53, .bcIpi = 950.55});
    const int apu = CalculaApuracao(0, 2019, 11, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    EXPECT_TRUE(ValorTeste(QStringLiteral("select not_bc_ipi from notas where not_id=115001")).isNull());
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_bc_ipi"), 950.55);
}

// The goods under substitution a shop sells at its printer had their tax withheld before it: the substituted
// seller's 5405, never the substitute's 5403.
TEST_F(Apuracao, ReducoesZEntramNos5102E5405ComAviso) {
    ReducaoZ(120001, QStringLiteral("2019-03-10"));
    ReducaoZ(120002, QStringLiteral("2019-03-11"));
    // The services' totalisers (ISSQN), numbered or not, take no part in the ICMS book.
    const char* totais[][2] = {{"T1800", "600"}, {"01T1800", "0"}, {"F1", "500"},     {"I1", "60"},
                               {"N1", "40"},     {"S0500", "50"},  {"01S0500", "70"}, {"FS1", "20"},
                               {"IS1", "10"},    {"NS1", "5"},     {"Can-T", "30"}};
    int id = 120001;
    for (const auto& t : totais)
        ExecutaTeste(QStringLiteral("insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) "
                                    "values(%1,120001,'%2',%3)")
                         .arg(id++)
                         .arg(QLatin1String(t[0]), QLatin1String(t[1])));
    ExecutaTeste(QStringLiteral("insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) "
                                "values(%1,120002,'T1800',400)")
                     .arg(id++));
    Roteiro().EsperaMensagem(
        QStringLiteral("Totais de Cupons Fiscais incluidos no CFOP 5.102:\r\rValor Contábil = "
                       "1.100,00\rBase de ICMS = 1.000,00\rValor de ICMS = 180,00\r\rValor "
                       "Contábil ST = 500,00"));
    const int apu = CalculaApuracao(0, 2019, 3, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    EXPECT_EQ(Linhas(apu),
              QStringList({QStringLiteral("5102 1100 1000 180 0 0"), QStringLiteral("5405 500 0 0 0 0")}));
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_vc"), 1600);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_bc_icms"), 1000);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_icms"), 180);
}

TEST_F(Apuracao, TotalizadorInvalidoParaAntesDeGravar) {
    ReducaoZ(130001, QStringLiteral("2019-04-10"));
    ExecutaTeste(QStringLiteral("insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) "
                                "values(130001,130001,'TAB00',10)"));
    const int antes = Contagem(QStringLiteral("select count(*) from apuracao"));
    Roteiro().EsperaMensagem(QStringLiteral("Totalizador de redução Z inválido: TAB00"));
    // The month's row, taken before its documents were read, is removed again: the month stays open.
    Roteiro().EsperaMensagem(
        QStringLiteral("A apuração de 04/2019 não foi gerada. O período fiscal continua aberto."));
    EXPECT_EQ(CalculaApuracao(0, 2019, 4, Moeda(), Moeda()), 0);
    EXPECT_LT(TdmoB::DataBloqueioFiscal().date(), QDate(2019, 4, 1));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao")), antes);
}

TEST_F(Apuracao, AliquotaDoRotuloDoTotalizador) {
    struct Caso {
        const char* rotulo;
        bool valido;
        double aliquota;
    };
    // The decimals are the rate's: 17,5 % and 20,5 % are not 17 and 20.
    const Caso casos[] = {{"T1800", true, 18},   {"01T1800", true, 18},   {"T0700", true, 7},
                          {"T1750", true, 17.5}, {"01T2050", true, 20.5}, {"I1", true, 0},
                          {"T18000", true, 0},   {"TAB00", false, 0},     {"01TX800", false, 0},
                          {"T18A0", false, 0}};
    for (const Caso& c : casos) {
        Moeda aliquota(-1);
        EXPECT_EQ(AliquotaTotalizador(QLatin1String(c.rotulo), aliquota), c.valido) << c.rotulo;
        if (c.valido) {
            EXPECT_EQ(aliquota, Moeda::DeDouble(c.aliquota)) << c.rotulo;
        }
    }
}

TEST_F(Apuracao, IcmsDosCuponsRecalculadoCanceladoZerado) {
    Equipamento(140001);
    InsereMaterialSped(140001, QStringLiteral("CUPOM-1"), QStringLiteral("Item de cupom"),
                       QStringLiteral("UN"), QString(), QString());
    ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_cancelado,cf_bc_icms,cf_v_icms) "
                                "values(140001,140001,'2019-05-03 10:00:00','N',0,0)"));
    ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_cancelado,cf_bc_icms,cf_v_icms) "
                                "values(140002,140001,'2019-05-03 11:00:00','S',99,9)"));
    ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_cancelado,cf_bc_icms,cf_v_icms) "
                                "values(140003,140001,'2019-05-03 12:00:00','N',0,0)"));
    // The codes as the printers write them, read by the one rule the listings read them by.
    const char* itens[][4] = {{"140001", "1800", "N", "2"},    {"140001", "F", "N", "1"},
                              {"140001", "0700", "S", "1"},    {"140002", "1800", "N", "3"},
                              {"140003", "T12,00%", "N", "1"}, {"140003", "01T1700", "N", "2"}};
    int id = 140001;
    for (const auto& i : itens)
        ExecutaTeste(
            QStringLiteral(
                "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_st,icf_cancelado,"
                "icf_al_icms,icf_bc_icms,icf_v_icms) values(%1,%2,'CUPOM-1',%3,10.5,'%4','%5',5,5,5)")
                .arg(id++)
                .arg(QLatin1String(i[0]), QLatin1String(i[3]), QLatin1String(i[1]), QLatin1String(i[2])));
    EXPECT_GT(CalculaApuracao(0, 2019, 5, Moeda(), Moeda()), 0);
    const auto item = [](int icf) {
        return QStringLiteral("%1 %2 %3")
            .arg(Valor(QStringLiteral("select icf_al_icms from item_ecf where icf_id=%1").arg(icf)))
            .arg(Valor(QStringLiteral("select icf_bc_icms from item_ecf where icf_id=%1").arg(icf)))
            .arg(Valor(QStringLiteral("select icf_v_icms from item_ecf where icf_id=%1").arg(icf)));
    };
    EXPECT_EQ(item(140001), u"18 21 3.78");
    EXPECT_EQ(item(140002), u"0 0 0");
    EXPECT_EQ(item(140003), u"7 0 0");
    EXPECT_EQ(item(140004), u"0 0 0");
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select cf_bc_icms from ecf where cf_id=140001")), 21);
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select cf_v_icms from ecf where cf_id=140001")), 3.78);
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select cf_bc_icms+cf_v_icms from ecf where cf_id=140002")), 0);
    EXPECT_EQ(item(140005), u"12 10.5 1.26");
    EXPECT_EQ(item(140006), u"17 21 3.57");
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("select cf_v_icms from ecf where cf_id=140003")), 4.83);
}

// Each item's share of its note's freight plus insurance minus discount, by its products' value; the
// month's notes whatever their situation; a note without any has its items' shares zeroed, one whose
// values are unknown (null) keeps them, and another month's note keeps them until its month.
TEST_F(Apuracao, FreteRateadoPelosItens) {
    struct Caso {
        int id;
        QDate data;
        double vtotal, vp;
        QString extra;
        std::vector<double> precos;
        double parcelaAntes, parcelaDepois;
    };
    const QDate d(2019, 6, 5);
    const Caso casos[] = {
        {150001, d, 110, 100, QStringLiteral("not_frete=10"), std::vector<double>(10, 10), 0, 1},
        {150002, d, 10, 10, {}, {10}, 5, 0},
        {150003, QDate(2009, 6, 5), 10, 10, {}, {10}, 5, 5},
        {150004, d, 102, 100, QStringLiteral("not_seguro=4,not_desconto=2"), {50, 50}, 0, 1},
        {150005, d, 90, 100, QStringLiteral("not_desconto=10"), {100}, 0, -10},
        {150006, d, 10, 10, QStringLiteral("not_frete=null,not_seguro=null,not_desconto=null"), {10}, 5, 5},
        {150007, d, 30, 20, QStringLiteral("not_frete=10,not_situacao='P'"), {10, 10}, 0, 5},
    };
    for (const Caso& c : casos) {
        Nota({.id = c.id,
              .data = c.data,
              .vtotal = c.vtotal,
              .vp = c.vp,
              .bcIpi = QStringLiteral("0"),
              .extra = c.extra});
        for (const double preco : c.precos)
            Item(c.id, {.cfop = 5102, .quant = 1, .prven = preco});
        ExecutaTeste(QStringLiteral("update itemns set itn_fret_seg=%1 where not_id=%2")
                         .arg(c.parcelaAntes)
                         .arg(c.id));
    }
    ASSERT_GT(CalculaApuracao(0, 2019, 6, Moeda(), Moeda()), 0);
    for (const Caso& c : casos)
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from itemns where not_id=%1 and itn_fret_seg=%2")
                               .arg(c.id)
                               .arg(c.parcelaDepois)),
                  static_cast<int>(c.precos.size()))
            << c.id;
}

TEST_F(Apuracao, RegerarMantemAjustesEReconstroiLinhas) {
    Nota({.id = 160001,
          .data = QDate(2019, 7, 5),
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 18,
          .bcIpi = QStringLiteral("0")});
    Item(160001, {.cfop = 5102, .quant = 1, .prven = 100, .bcIcms = 100, .vicms = 18});
    const int apu = CalculaApuracao(0, 2019, 7, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    APURACAO_SPED_E111_Insert(apu, QStringLiteral("SP020720"), QStringLiteral("Ajuste"), Moeda(5));
    ExecutaTeste(
        QStringLiteral("update notas set not_vtotal=200,not_bc_icms=200,not_v_icms=36 where not_id=160001"));
    ExecutaTeste(
        QStringLiteral("update itemns set itn_prven=200,itn_bc_icms=200,itn_vicms=36 where not_id=160001"));

    EXPECT_EQ(CalculaApuracao(apu, 2019, 7, Moeda(7), Moeda(3)), apu);
    EXPECT_EQ(Linhas(apu), QStringList({QStringLiteral("5102 200 200 36 0 0")}));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e510 where apu_id=%1").arg(apu)),
              1);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=%1").arg(apu)),
              1);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_vc"), 200);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_sld_credor_ant"), 7);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao where apu_mes=7 and apu_ano=2019")), 1);
}

// The buyer's difference of rates on the month's purchase from another state for its use (Lei BA 7.014/1996,
// art. 17, XI: (1000 - 70) / (1 - 0,18) = 1134,15; 1134,15 x 18 % - 70 = 134,15) is the program's own debit
// adjustment: a rebuild replaces it with the month's figures, (2000 - 140) / 0,82 = 2268,29; 2268,29 x 18 %
// - 140 = 268,29, and keeps the user's. A purchase for resale owes none.
TEST_F(Apuracao, DiferencaDeAliquotasDoAdquirenteRefeitaAoRegerar) {
    // A company of Bahia while the test lasts.
    const struct DevolveUf {
        QString antes = UFEmpresa;
        ~DevolveUf() { UFEmpresa = antes; }
    } devolve;
    UFEmpresa = QStringLiteral("BA");
    Nota({.id = 195001, .data = QDate(2017, 3, 6), .es = QStringLiteral("E"), .cfop = 2556, .vtotal = 1000});
    Item(195001, {.cfop = 2556, .quant = 1, .prven = 1000});
    Nota({.id = 195002, .data = QDate(2017, 3, 7), .es = QStringLiteral("E"), .cfop = 2102, .vtotal = 500});
    Item(195002, {.cfop = 2102, .quant = 1, .prven = 500});
    const auto ajuste = [](int apu, const char* codigo) {
        return ValorTeste(QStringLiteral("select sum(vl_aj_apur) from apuracao_sped_e111 where apu_id=%1 and "
                                         "cod_aj_apur='%2'")
                              .arg(apu)
                              .arg(QLatin1String(codigo)))
            .toDouble();
    };
    const int apu = CalculaApuracao(0, 2017, 3, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA009999"), 134.15);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_tot_aj_debitos"), 134.15);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 134.15);
    APURACAO_SPED_E111_Insert(apu, QStringLiteral("BA020014"), QStringLiteral("Ajuste"), Moeda(5));
    ExecutaTeste(QStringLiteral("update itemns set itn_prven=2000 where not_id=195001"));

    EXPECT_EQ(CalculaApuracao(apu, 2017, 3, Moeda(), Moeda()), apu);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=%1").arg(apu)),
              2);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA009999"), 268.29);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_tot_aj_debitos"), 268.29);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 263.29);
}

// The own poverty fund of a company of Bahia (Lei 7.014/1996, art. 16-A: 2 points on the goods it lists) is
// in the month's debits as the notes charged it, its return's taken back: 1000 × 2 % − 250 × 2 % = 15,00.
// Portaria 133/2002, art. 1º, III (as Portaria 160/2019 gave it) books it as an "estorno de débito"
// (BA030012) and the same value as a "débito especial" paid apart, whose code the installation names in the
// state's form (the fourth digit 5): without such a code neither row goes in and the fund stays in the ICMS
// to pay. A rebuild replaces the two rows with the month's figures (2000 × 2 % − 5,00 = 35,00) and keeps the
// user's.
TEST_F(Apuracao, FundoProprioDaBahiaEstornadoEDebitoEspecialRefeitosAoRegerar) {
    const struct DevolveUf {
        QString antes = UFEmpresa;
        ~DevolveUf() { UFEmpresa = antes; }
    } devolve;
    UFEmpresa = QStringLiteral("BA");
    InsereMaterialSped(219001, QStringLiteral("FCP219"), QStringLiteral("RUM"), QStringLiteral("UN"),
                       QStringLiteral("22084000"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral("update materiais set mat_fundo_pobreza='L' where mat_pk=219001"));
    const auto propria = [](int numero) {
        return QStringLiteral("not_uf='BA',not_lan_emi='E',not_serie=1,not_modelo='55',not_status_xml=3,"
                              "not_num=%1")
            .arg(numero);
    };
    Nota({.id = 219001,
          .data = QDate(2021, 6, 7),
          .vtotal = 1000,
          .vp = 1000,
          .bcIcms = 1000,
          .vicms = 180,
          .bcIpi = QStringLiteral("0"),
          .extra = propria(2191)});
    Item(219001, {.cfop = 5102, .quant = 1, .prven = 1000, .bcIcms = 1000, .vicms = 180});
    // The customer's return, on the company's own note.
    Nota({.id = 219002,
          .data = QDate(2021, 6, 21),
          .es = QStringLiteral("E"),
          .cfop = 1202,
          .vtotal = 250,
          .vp = 250,
          .bcIcms = 250,
          .vicms = 45,
          .bcIpi = QStringLiteral("0"),
          .extra = propria(2192)});
    Item(219002, {.cfop = 1202, .quant = 1, .prven = 250, .bcIcms = 250, .vicms = 45});
    ExecutaTeste(
        QStringLiteral("update itemns set mat_id='FCP219',cst_id='000' where not_id in(219001,219002)"));
    const auto ajuste = [](int apu, const char* codigo) {
        return ValorTeste(QStringLiteral("select sum(vl_aj_apur) from apuracao_sped_e111 where apu_id=%1 and "
                                         "cod_aj_apur='%2'")
                              .arg(apu)
                              .arg(QLatin1String(codigo)))
            .toDouble();
    };
    const auto ajustes = [](int apu) {
        return Contagem(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=%1").arg(apu));
    };

    // Without the code of the special debit, or with one of another kind or state: the fund is paid with the
    // ICMS, 200 − 50.
    int apu = 0;
    for (const char* instalacao :
         {"", "[EFD]\nCodAjE111FCPDEBESP=BA029999\n", "[EFD]\nCodAjE111FCPDEBESP=SE059999\n",
          "[EFD]\nCodAjE111FCPDEBESP=BA05999\n"}) {
        SCOPED_TRACE(instalacao);
        const InstalacaoDoTeste chave(instalacao);
        apu = CalculaApuracao(apu, 2021, 6, Moeda(), Moeda());
        ASSERT_GT(apu, 0);
        EXPECT_EQ(ajustes(apu), 0);
        EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_icms"), 200);
        EXPECT_DOUBLE_EQ(Apu(apu, "apu_ent_v_icms"), 50);
        EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 150);
        EXPECT_DOUBLE_EQ(Apu(apu, "e110_deb_esp"), 0);
    }

    const InstalacaoDoTeste chave("[EFD]\nCodAjE111FCPDEBESP=ba059999\n");
    APURACAO_SPED_E111_Insert(apu, QStringLiteral("BA020014"), QStringLiteral("Ajuste"), Moeda(5));
    EXPECT_EQ(CalculaApuracao(apu, 2021, 6, Moeda(), Moeda()), apu);
    EXPECT_EQ(ajustes(apu), 3);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA030012"), 15);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA059999"), 15);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_estornos_deb"), 15);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 130);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_deb_esp"), 15);

    ExecutaTeste(QStringLiteral(
        "update notas set not_vtotal=2000,not_bc_icms=2000,not_v_icms=360 where not_id=219001"));
    ExecutaTeste(QStringLiteral(
        "update itemns set itn_prven=2000,itn_bc_icms=2000,itn_vicms=360 where not_id=219001"));
    EXPECT_EQ(CalculaApuracao(apu, 2021, 6, Moeda(), Moeda()), apu);
    EXPECT_EQ(ajustes(apu), 3);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA030012"), 35);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA059999"), 35);
    EXPECT_DOUBLE_EQ(ajuste(apu, "BA020014"), 5);
    // (360 + 40) − (45 + 5) − 35 − 5
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 310);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_deb_esp"), 35);
}

// The IPI rows of register E510 in the order they are written: item lines by CFOP and the CST each item
// states, summed over the month's notes (linked notes left out), an imported asset's items (3551) by their
// own CSTs too, then the notes without items under the CST their one line states (49 an entry with IPI, 50
// an exit with it, 99 an exit without), joined to an item line of the same CFOP and CST (Guia Prático EFD
// ICMS/IPI, E510: one line per CFOP and CST_IPI of the documents). An item corrected by the note's check
// counts as corrected.
TEST_F(Apuracao, LinhasE510NaOrdemGravadaComNotasSemItensECorrecao) {
    const QDate d(2019, 12, 10);
    struct Caso {
        NotaApuracao nota;
        std::vector<ItemApuracao> itens;
    };
    const std::vector<Caso> casos = {
        {{.id = 180001, .data = d, .vtotal = 305, .vp = 280, .vipi = 25},
         {{.cfop = 5102, .quant = 2, .prven = 100, .vipi = 20, .bcIpi = 200},
          {.cfop = 5102, .quant = 1, .prven = 50, .vipi = 5, .bcIpi = 50},
          {.cfop = 5101, .quant = 1, .prven = 30, .cstIpi = QStringLiteral("53")}}},
        {{.id = 180002, .data = d, .vtotal = 54, .vp = 50, .vipi = 4},
         {{.cfop = 5102, .quant = 1, .prven = 40, .vipi = 4, .bcIpi = 40},
          {.cfop = 5102, .quant = 1, .prven = 10, .cstIpi = QStringLiteral("51")}}},
        // Linked: in the CFOP lines, not in E510.
        {{.id = 180003, .data = d, .vtotal = 1100, .vp = 1000, .vipi = 100, .extra = "not_vinculada='S'"},
         {{.cfop = 5102, .quant = 1, .prven = 1000, .vipi = 100, .bcIpi = 1000}}},
        {{.id = 180004, .data = d, .es = "E", .cfop = 1102, .vtotal = 77, .vp = 70, .vipi = 7}, {}},
        {{.id = 180005, .data = d, .cfop = 5949, .vtotal = 20, .vp = 20}, {}},
        {{.id = 180006, .data = d, .cfop = 5949, .vtotal = 15, .vp = 15},
         {{.cfop = 5949, .quant = 1, .prven = 15, .cstIpi = QStringLiteral("51")}}},
        {{.id = 180007, .data = d, .cfop = 5949, .vtotal = 33, .vp = 30, .vipi = 3}, {}},
        // Without an IPI value: in its CFOP line, not in E510.
        {{.id = 180008, .data = d, .es = "E", .cfop = 1101, .vtotal = 40, .vp = 40, .extra = "not_vipi=null"},
         {}},
        // The header's IPI is a cent above the item's: the item takes the cent before it is counted.
        {{.id = 180009, .data = d, .cfop = 5401, .vtotal = 110.01, .vp = 100, .vipi = 10.01},
         {{.cfop = 5401, .quant = 1, .prven = 100, .vipi = 10, .bcIpi = 100}}},
        {{.id = 180010, .data = d, .cfop = 5405, .vtotal = 5, .vp = 5},
         {{.cfop = 5405, .quant = 1, .prven = 5}}},
        {{.id = 180011, .data = d, .es = "E", .cfop = 3551, .vtotal = 100, .vp = 100},
         {{.cfop = 3551, .quant = 1, .prven = 100, .cstIpi = QStringLiteral("49")}}},
        {{.id = 180012, .data = d, .es = "E", .cfop = 3551, .vtotal = 50, .vp = 50},
         {{.cfop = 3551, .quant = 1, .prven = 50, .cstIpi = QStringLiteral("02")}}},
    };
    for (const Caso& c : casos) {
        Nota(c.nota);
        for (const ItemApuracao& i : c.itens)
            Item(c.nota.id, i);
    }
    ExecutaTeste(QStringLiteral("update itemns set cst_ipi=null where not_id=180010"));
    std::vector<QString> abertos;
    const auto abridor = AbridorArquivos();
    AbridorArquivos() = [&abertos](const QString& arquivo) {
        abertos.push_back(arquivo);
        return true;
    };
    const int apu = CalculaApuracao(0, 2019, 12, Moeda(), Moeda());
    AbridorArquivos() = abridor;
    ASSERT_GT(apu, 0);
    // The corrected note is reported.
    EXPECT_EQ(abertos.size(), 1u);

    EXPECT_EQ(Linhas(apu), QStringList({
                               QStringLiteral("1101 40 0 0 0 0"),
                               QStringLiteral("1102 77 0 0 0 7"),
                               QStringLiteral("3551 150 0 0 0 0"),
                               QStringLiteral("5101 30 0 0 0 0"),
                               QStringLiteral("5102 1429 0 0 1290 129"),
                               QStringLiteral("5401 110.01 0 0 100 10.01"),
                               QStringLiteral("5405 5 0 0 0 0"),
                               QStringLiteral("5949 68 0 0 0 3"),
                           }));
    QStringList e510;
    const int n =
        Contagem(QStringLiteral("select count(*) from apuracao_sped_e510 where apu_id=%1").arg(apu));
    for (int i = 0; i < n; ++i)
        e510 << ValorTeste(
                    QStringLiteral("select cfop||'|'||cst_ipi||'|'||cast(vl_cont_ipi as numeric(15,2))||'|'||"
                                   "cast(vl_bc_ipi as numeric(15,2))||'|'||cast(vl_ipi as numeric(15,2)) "
                                   "from apuracao_sped_e510 where apu_id=%1 order by ase_id "
                                   "offset %2 rows fetch next 1 rows only")
                        .arg(apu)
                        .arg(i))
                    .toString();
    // The item that kept no CST states the one its CFOP, IPI and NCM give (52: its NCM is not in the TIPI).
    EXPECT_EQ(e510, QStringList({
                        QStringLiteral("3551|02|50.00|0.00|0.00"),
                        QStringLiteral("3551|49|100.00|0.00|0.00"),
                        QStringLiteral("5101|53|30.00|0.00|0.00"),
                        QStringLiteral("5102|50|319.00|290.00|29.00"),
                        QStringLiteral("5102|51|10.00|0.00|0.00"),
                        QStringLiteral("5401|50|110.01|100.00|10.01"),
                        QStringLiteral("5405|52|5.00|0.00|0.00"),
                        QStringLiteral("5949|51|15.00|0.00|0.00"),
                        QStringLiteral("1102|49|77.00|70.00|7.00"),
                        QStringLiteral("5949|50|33.00|30.00|3.00"),
                        QStringLiteral("5949|99|20.00|0.00|0.00"),
                    }));
}

// Items stored out of key order are still taken in key order: their warnings come in that order.
TEST_F(Apuracao, ItensGravadosForaDeOrdemContamNaOrdemDaChave) {
    Nota({.id = 190001, .data = QDate(2009, 7, 10), .vtotal = 20, .vp = 20, .bcIpi = QStringLiteral("0")});
    for (const int item : {9190002, 9190001})
        ExecutaTeste(QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                                    "itn_bc_icms,itn_icms_st,cst_id,itn_icms,itn_idx) values(%1,190001,'N',"
                                    "5102,1,10,0,0,'000',0,%2)")
                         .arg(item)
                         .arg(item - 9190000));
    QStringList avisos;
    const auto abridor = AbridorArquivos();
    AbridorArquivos() = [&avisos](const QString& arquivo) {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            if (linha.contains(QStringLiteral("aliquota zero")))
                avisos << linha.section(u':', 3, 3).simplified();
        return true;
    };
    const int apu = CalculaApuracao(0, 2009, 7, Moeda(), Moeda());
    AbridorArquivos() = abridor;
    ASSERT_GT(apu, 0);
    EXPECT_EQ(avisos, QStringList({QStringLiteral("Ítem 1 Código"), QStringLiteral("Ítem 2 Código")}));
    EXPECT_EQ(Linhas(apu), QStringList({QStringLiteral("5102 20 0 0 0 0")}));
}

// A missing earlier month generated later leaves the lock on the latest month by the calendar: it moved
// back to August here, by the newest key, and reopened September unnoticed.
TEST_F(Apuracao, MesAnteriorGeradoDepoisNaoReabreOsSeguintes) {
    ASSERT_GT(CalculaApuracao(0, 2019, 9, Moeda(), Moeda()), 0);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2019, 9, 30));
    ASSERT_GT(CalculaApuracao(0, 2019, 8, Moeda(), Moeda()), 0);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2019, 9, 30));
}

// A note of a closed month cancelled after an administrator reopened it: the month's apportionment
// still carried its debit (42,46 to pay where the valid notes give 0,68 of credit), and nothing said it
// had to be redone. The cancellation's transaction redoes it, on the balances it brought forward, and says
// so.
TEST_F(Apuracao, CancelamentoNoMesReabertoRefazAsFigurasDoMes) {
    InsereAdministradorTeste();
    Nota({.id = 171001,
          .data = QDate(2017, 10, 5),
          .es = QStringLiteral("E"),
          .cfop = 1102,
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 18,
          .bcIpi = QStringLiteral("0")});
    Item(171001, {.cfop = 1102, .quant = 1, .prven = 100, .bcIcms = 100, .vicms = 18});
    Nota({.id = 171002,
          .data = QDate(2017, 10, 6),
          .vtotal = 96,
          .vp = 96,
          .bcIcms = 96,
          .vicms = 17.32,
          .bcIpi = QStringLiteral("0")});
    Item(171002, {.cfop = 5102, .quant = 1, .prven = 96, .bcIcms = 96, .vicms = 17.32});
    Nota({.id = 171003,
          .data = QDate(2017, 10, 7),
          .vtotal = 336,
          .vp = 336,
          .bcIcms = 336,
          .vicms = 60.46,
          .bcIpi = QStringLiteral("0")});
    Item(171003, {.cfop = 5102, .quant = 1, .prven = 336, .bcIcms = 336, .vicms = 60.46});
    const int apu = CalculaApuracao(0, 2017, 10, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 59.78);

    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Pede(QDateTime(QDate(2017, 10, 7), QTime(10, 0)),
                                     QStringLiteral("Cancelamento da nota 171003")));
        // Redone in the cancellation's own transaction: no commit leaves the month unlike its documents.
        Roteiro().EsperaMensagem(
            QStringLiteral("A apuração de 10/2017 foi refeita com os documentos do mês como estão agora."));
        ASSERT_TRUE(EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_dh_c='2017-10-20' where not_id=171003 and "
                                        "not_dh_c is null"),
                         QStringLiteral("cancelada antes"));
            autorizacao.Conclui(t);
        }));
    }
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_v_icms"), 17.32);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_icms_recolher"), 0);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_sld_credor_transportar"), 0.68);
    EXPECT_EQ(Linhas(apu),
              QStringList({QStringLiteral("1102 100 100 18 0 0"), QStringLiteral("5102 96 96 17.32 0 0")}));

    // An authorization under which nothing of the month was written redoes nothing.
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Pede(QDateTime(QDate(2017, 10, 7), QTime(10, 0)), QStringLiteral("Nada")));
        ASSERT_TRUE(EmTransacao([&](TransacaoBanco& t) { autorizacao.Conclui(t); }));
    }
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=%1").arg(apu));
}

// A closed month with a later one: August 2011 carries 8,00 of ICMS credit into September. A cancellation
// of an August sale under an administrator's authorization is written with both months' figures redone in
// its own transaction, or not at all: a rebuild that fails leaves the note, August and September as they
// were (the cancellation used to commit first and leave the months unlike its documents, telling the user
// of a "Recalcular Mês" that refused a month with a later one).
TEST_F(Apuracao, CancelamentoNoMesFechadoRefazOMesEOsSeguintesNaSuaTransacao) {
    InsereAdministradorTeste();
    Nota({.id = 110801,
          .data = QDate(2011, 8, 5),
          .es = QStringLiteral("E"),
          .cfop = 1102,
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 18,
          .bcIpi = QStringLiteral("0")});
    Item(110801, {.cfop = 1102, .quant = 1, .prven = 100, .bcIcms = 100, .vicms = 18});
    Nota({.id = 110802,
          .data = QDate(2011, 8, 6),
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 10,
          .bcIpi = QStringLiteral("0")});
    Item(110802, {.cfop = 5102, .quant = 1, .prven = 100, .bcIcms = 100, .vicms = 10});
    Nota({.id = 110901,
          .data = QDate(2011, 9, 6),
          .vtotal = 50,
          .vp = 50,
          .bcIcms = 50,
          .vicms = 5,
          .bcIpi = QStringLiteral("0")});
    Item(110901, {.cfop = 5102, .quant = 1, .prven = 50, .bcIcms = 50, .vicms = 5});
    const int agosto = CalculaApuracao(0, 2011, 8, Moeda(), Moeda());
    ASSERT_GT(agosto, 0);
    ASSERT_DOUBLE_EQ(Apu(agosto, "e110_vl_sld_credor_transportar"), 8);
    const int setembro = CalculaApuracao(0, 2011, 9, Moeda(8), Moeda(), agosto);
    ASSERT_GT(setembro, 0);
    ASSERT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_transportar"), 3);
    const auto cancela = [](AutorizacaoPeriodoFiscal& autorizacao) {
        return EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_dh_c='2011-08-20' where not_id=110802 and "
                                        "not_dh_c is null"),
                         QStringLiteral("cancelada antes"));
            autorizacao.Conclui(t);
        });
    };
    const auto reaberturas = [] {
        return Contagem(QStringLiteral(
            "select count(*) from periodo_fiscal_reabertura where pfr_ano=2011 and pfr_mes=8"));
    };

    // August's rebuild refused by the engine: nothing of the cancellation stays, nor its reopening.
    ExecutaTeste(QStringLiteral("create exception e_teste_refaz 'recusado'"));
    ExecutaTeste(QStringLiteral("create trigger t_teste_refaz for apuracao_item before insert as begin "
                                "if (new.api_cfop=1102) then exception e_teste_refaz; end"));
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Pede(QDateTime(QDate(2011, 8, 6), QTime(10, 0)), QStringLiteral("Falha")));
        Roteiro().EsperaMensagem(QStringLiteral("E_TESTE_REFAZ"));
        Roteiro().EsperaMensagem(
            QStringLiteral("A apuração de 08/2011 não pôde ser refeita com esta mudança. Nada foi gravado."));
        EXPECT_FALSE(cancela(autorizacao));
    }
    ExecutaTeste(QStringLiteral("drop trigger t_teste_refaz"));
    ExecutaTeste(QStringLiteral("drop exception e_teste_refaz"));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from notas where not_id=110802 and not_dh_c is null")),
              1);
    EXPECT_EQ(reaberturas(), 0);
    EXPECT_DOUBLE_EQ(Apu(agosto, "apu_sai_v_icms"), 10);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_ant"), 8);

    // Redone: August without the sale, September bringing forward August's new credit.
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Pede(QDateTime(QDate(2011, 8, 6), QTime(10, 0)), QStringLiteral("Cancela")));
        Roteiro().EsperaMensagem(
            QStringLiteral("A apuração de 08/2011 foi refeita com os documentos do mês como estão agora.\r\r"
                           "Os saldos credores que a apuração de 08/2011 transporta mudaram: a apuração de "
                           "09/2011 foi refeita com eles."));
        EXPECT_TRUE(cancela(autorizacao));
    }
    EXPECT_EQ(reaberturas(), 1);
    EXPECT_DOUBLE_EQ(Apu(agosto, "apu_sai_v_icms"), 0);
    EXPECT_DOUBLE_EQ(Apu(agosto, "e110_vl_sld_credor_transportar"), 18);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_ant"), 18);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_transportar"), 13);
    EXPECT_EQ(Linhas(setembro), QStringList({QStringLiteral("5102 50 50 5 0 0")}));

    // "Recalcular Mês" of August, with September after it: refused without an administrator, and with
    // one the chain is rebuilt (August's entry changed on the side, as a repair would find it).
    ExecutaTeste(QStringLiteral("update notas set not_v_icms=8 where not_id=110801"));
    ExecutaTeste(QStringLiteral("update itemns set itn_vicms=8 where not_id=110801"));
    Roteiro().EsperaMensagem(QStringLiteral("O período fiscal de 08/2011 está fechado"));
    EXPECT_EQ(CalculaApuracao(agosto, 2011, 8, Moeda(), Moeda()), 0);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_ant"), 18);
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Reabre(2011, 8, QStringLiteral("Recalcular Mês 08/2011")));
        Roteiro().EsperaMensagem(QStringLiteral(
            "Os saldos credores que a apuração de 08/2011 transporta mudaram: a apuração de 09/2011 foi "
            "refeita com eles."));
        EXPECT_EQ(CalculaApuracao(agosto, 2011, 8, Moeda(), Moeda()), agosto);
    }
    EXPECT_DOUBLE_EQ(Apu(agosto, "e110_vl_sld_credor_transportar"), 8);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_ant"), 8);
    EXPECT_DOUBLE_EQ(Apu(setembro, "e110_vl_sld_credor_transportar"), 3);
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano=2011 and apu_mes in (8,9)"));
}

} // namespace

namespace {

// The row, its lines and its E510 rows change together: a statement refused half-way leaves the
// apportionment as it was.
TEST_F(Apuracao, FalhaAoGravarDeixaApuracaoComoEstava) {
    Nota({.id = 170001,
          .data = QDate(2019, 10, 5),
          .vtotal = 100,
          .vp = 100,
          .bcIcms = 100,
          .vicms = 18,
          .bcIpi = QStringLiteral("0")});
    Item(170001, {.cfop = 5102, .quant = 1, .prven = 100, .bcIcms = 100, .vicms = 18});
    const int apu = CalculaApuracao(0, 2019, 10, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    APURACAO_SPED_E111_Insert(apu, QStringLiteral("SP020720"), QStringLiteral("Ajuste"), Moeda(5));

    Nota({.id = 170002,
          .data = QDate(2019, 10, 6),
          .cfop = 5949,
          .vtotal = 50,
          .vp = 50,
          .bcIpi = QStringLiteral("0")});
    Item(170002, {.cfop = 5949, .quant = 1, .prven = 50, .cstIpi = QStringLiteral("99")});
    ExecutaTeste(QStringLiteral("create exception e_teste_e510 'recusado'"));
    ExecutaTeste(QStringLiteral("create trigger t_teste_e510 for apuracao_sped_e510 before insert as begin "
                                "if (new.cst_ipi='99') then exception e_teste_e510; end"));
    Roteiro().EsperaMensagem(QStringLiteral("E_TESTE_E510"));
    const int regerada = CalculaApuracao(apu, 2019, 10, Moeda(9), Moeda(9));
    ExecutaTeste(QStringLiteral("drop trigger t_teste_e510"));
    ExecutaTeste(QStringLiteral("drop exception e_teste_e510"));

    EXPECT_EQ(regerada, 0);
    EXPECT_EQ(Linhas(apu), QStringList({QStringLiteral("5102 100 100 18 0 0")}));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e510 where apu_id=%1").arg(apu)),
              1);
    EXPECT_DOUBLE_EQ(Apu(apu, "apu_sai_vc"), 100);
    EXPECT_DOUBLE_EQ(Apu(apu, "e110_vl_sld_credor_ant"), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=%1").arg(apu)),
              1);
}

} // namespace
