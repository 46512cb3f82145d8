// A closed fiscal month kept by the database itself: plain SQL of another connection is refused on every
// table of fiscal facts, in the program's words; the columns that state no fiscal fact stay writable; an
// open month is written; the apportionment's own rows follow the latest month.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/periodo_fiscal_banco.h"
#include "core/resposta_motor.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QString Recusa = QStringLiteral("O período fiscal de 05/2012 está fechado. Nada foi gravado.");

// May 2012 closed by the apportionment of June; August open. Parents of both months for the child rows.
class PeriodoFechado : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        Roteiro().Limpa();
        // The lock is the latest month of the whole table.
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        Limpa();
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981001,5,2012)"));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981002,6,2012)"));
        ExecutaTeste(
            QStringLiteral("insert into cliente(p_id,p_nome) values(981001,'TRANSPORTADORA FECHADA')"));
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora)values(981001,'PF1','PRODUTO','0','00','00','00',1,1,1,0,0)"));
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip) values(981)"));
        ExecutaTeste(QStringLiteral("insert into estoques(est_id,est_nome) values(981,'ESTOQUE FECHADO')"));
        ExecutaTeste(
            QStringLiteral("insert into sped_0450(cod_inf,txt) values(981001,'INFORMACAO FECHADA')"));
        for (const auto& [id, dh] : {std::pair{981001, "2012-05-15 10:00"}, {981002, "2012-08-15 10:00"}}) {
            const QString k = QString::number(id), d = QLatin1String(dh);
            ExecutaTeste(QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh,not_vtotal)"
                                        "values(%1,'SP','N','%2',10)")
                             .arg(k, d));
            ExecutaTeste(
                QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_valor)values(%1,981,'%2',5)")
                    .arg(k, d));
            ExecutaTeste(
                QStringLiteral(
                    "insert into ecf_red_z(erz_id,num_equip,erz_dt_doc,erz_vl_brt)values(%1,981,'%2',5)")
                    .arg(k, d));
            ExecutaTeste(
                QStringLiteral("insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc)values(%1,'%2',5)")
                    .arg(k, d));
        }
        // A confirmed production lot of each month.
        ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values("
                                    "981001,'2012-05-15','PF1',1,'C')"));
        ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values("
                                    "981002,'2012-08-15','PF1',1,'C')"));
        outra_ = NovaConexaoTeste();
    }
    void TearDown() override {
        FechaConexaoFirebird(outra_);
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static void Limpa() {
        for (const char* t :
             {"apuracao where apu_id between 981000 and 981999",
              "notas where not_id between "
              "981000 and 981999",
              "ecf where cf_id between 981000 and 981999", "ecf_red_z where erz_id between 981000 and 981999",
              "sped_a100 where spe_id between 981000 and 981999",
              "sped_f100 where spe_id between 981000 and 981999",
              "ctc where ctc_id between 981000 and 981999", "ecf_equip where num_equip=981",
              "sped_0450 where cod_inf=981001", "inventario where inv_id between 981000 and 981999",
              "fluxo_novo where flu_id between 981000 and 981999", "estoques where est_id=981",
              "itemlp where ilp_id between 981000 and 981999", "lotep where lop_id between 981000 and 981999",
              "materiais where mat_pk=981001", "cliente where p_id=981001"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    }
    // The statement on the other connection: empty when done, else the words the user would read.
    QString Outra(const QString& comando) {
        QSqlQuery q(outra_);
        if (q.exec(comando)) return {};
        return MensagemErroSQL(q.lastError(), comando);
    }
    QSqlDatabase outra_;
};

struct Caso {
    const char* tabela;
    const char* chave;
    // A new row: %1 its key, %2 the closed or the open parent (or date).
    const char* insere;
    const char* fechado;
    const char* aberto;
    const char* guardada; // an assignment of a kept column
    const char* livre;    // of a column left writable; empty when every column is kept
};

const Caso Casos[] = {
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_vtotal)values(%1,'SP','N',%2,1)",
     "'2012-05-20'", "'2012-08-20'", "not_vtotal=2", "not_maquina='OUTRA'"},
    // Whether an entry is in the file at all, and what builds C100's model, series and key.
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_es)values(%1,'SP','N',%2,'E')", "'2012-05-20'",
     "'2012-08-20'", "not_posicao='T'", "not_auditoria='S'"},
    {"notas", "not_id", "insert into notas(not_id,not_uf,not_situacao,not_dh)values(%1,'SP','N',%2)",
     "'2012-05-20'", "'2012-08-20'", "not_status_xml=3", "not_protocolo_nfe='135'"},
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_status_xml)values(%1,'SP','N',%2,3)",
     "'2012-05-20'", "'2012-08-20'", "not_contingencia='S'", "not_status_xml=7"},
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_status_xml)values(%1,'SP','N',%2,3)",
     "'2012-05-20'", "'2012-08-20'", "not_nfe_versao='3.10'", "not_xml_armazenado='S'"},
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_status_xml)values(%1,'SP','N',%2,3)",
     "'2012-05-20'", "'2012-08-20'", "not_xml_importado='S'", "not_recibo_nfe='1'"},
    {"notas", "not_id", "insert into notas(not_id,not_uf,not_situacao,not_dh)values(%1,'SP','N',%2)",
     "'2012-05-20'", "'2012-08-20'", "not_dh='2012-09-01'", "not_xml_armazenado='S'"},
    {"notas", "not_id",
     "insert into notas(not_id,not_uf,not_situacao,not_dh,not_num)values(%1,'SP','N',%2,7)", "'2012-05-20'",
     "'2012-08-20'", "not_num=8", "not_maquina='OUTRA'"},
    {"notas", "not_id", "insert into notas(not_id,not_uf,not_situacao,not_dh)values(%1,'SP','N',%2)",
     "'2012-05-20'", "'2012-08-20'", "not_dh_c='2012-09-01'", "not_protocolo_c_nfe='135'"},
    {"itemns", "itn_id",
     "insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,itn_quant)values(%1,%2,'N',"
     "5102,0,0,1)",
     "981001", "981002", "itn_cfop=5405", "itn_reservado='S'"},
    {"itemns", "itn_id",
     "insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,itn_fret_seg)values(%1,%2,'N',"
     "5102,0,0,1)",
     "981001", "981002", "itn_fret_seg=2", "pis_valor_simulado=1"},
    {"itemns_serv", "its_id", "insert into itemns_serv(its_id,not_id,its_prven)values(%1,%2,1)", "981001",
     "981002", "its_prven=2", ""},
    {"notas_c101", "not_id",
     "insert into "
     "notas_c101(not_id,not_vl_fpc_uf_dest,not_vl_icms_uf_dest,not_vl_icms_uf_rem)values(%2,0,0,0)",
     "981001", "981002", "not_vl_icms_uf_dest=1", ""},
    {"notas_dest", "not_id", "insert into notas_dest(not_id,dest_uf)values(%2,'SP')", "981001", "981002",
     "dest_uf='RJ'", ""},
    {"notas_nfref", "ref_id", "insert into notas_nfref(ref_id,not_id,ref_tipo)values(%1,%2,'NFE')", "981001",
     "981002", "ref_texto='X'", ""},
    {"ctc", "ctc_id", "insert into ctc(ctc_id,p_id,ctc_data,ctc_vt)values(%1,981001,%2,1)", "'2012-05-20'",
     "'2012-08-20'", "ctc_vt=2", ""},
    {"sped_a100", "spe_id", "insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc)values(%1,%2,1)",
     "'2012-05-20'", "'2012-08-20'", "spe_vl_doc=2", ""},
    {"sped_a170", "spe_a170_id", "insert into sped_a170(spe_a170_id,spe_id,spe_vl_item)values(%1,%2,1)",
     "981001", "981002", "spe_vl_item=2", ""},
    {"sped_a110", "spe_a110_id", "insert into sped_a110(spe_a110_id,spe_id,cod_inf)values(%1,%2,981001)",
     "981001", "981002", "spe_id=981002", ""},
    {"sped_f100", "spe_id", "insert into sped_f100(spe_id,spe_dt_oper,spe_vl_oper)values(%1,%2,1)",
     "'2012-05-20'", "'2012-08-20'", "spe_vl_oper=2", ""},
    {"ecf", "cf_id", "insert into ecf(cf_id,num_equip,cf_dh,cf_v_icms)values(%1,981,%2,1)", "'2012-05-20'",
     "'2012-08-20'", "cf_v_icms=2", "cf_troco=1"},
    {"item_ecf", "icf_id", "insert into item_ecf(icf_id,cf_id,mat_id,icf_v_icms)values(%1,%2,'PF1',1)",
     "981001", "981002", "icf_v_icms=2", "icf_ipc_quant_simulado=1"},
    {"ecf_red_z", "erz_id",
     "insert into ecf_red_z(erz_id,num_equip,erz_dt_doc,erz_vl_brt)values(%1,981,%2,1)", "'2012-05-20'",
     "'2012-08-20'", "erz_vl_brt=2", "erz_auditoria='S'"},
    {"ecf_red_z_tp", "ztp_id", "insert into ecf_red_z_tp(ztp_id,erz_id,ztp_valor)values(%1,%2,1)", "981001",
     "981002", "ztp_valor=2", "ztp_auditoria='S'"},
    // Blocks H and K: the month's inventory, a confirmed lot, its items and its stock rows.
    {"inventario", "inv_id",
     "insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,inv_custo)values(%1,%2,"
     "'0','PF1',1,1)",
     "2012,5", "2012,8", "inv_saldo=2", ""},
    {"inventario", "inv_id",
     "insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,inv_custo)values(%1,%2,"
     "'0','PF1',1,1)",
     "2012,5", "2012,8", "inv_custo=2", ""},
    {"lotep", "lop_id",
     "insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(%1,%2,'PF1',1,'C')",
     "'2012-05-20'", "'2012-08-20'", "lop_quant=2", "lop_auditoria='S'"},
    {"lotep", "lop_id",
     "insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(%1,%2,'PF1',1,'C')",
     "'2012-05-20'", "'2012-08-20'", "lop_data='2012-09-01'", "lop_obs='DEPOIS'"},
    {"lotep", "lop_id",
     "insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(%1,%2,'PF1',1,'C')",
     "'2012-05-20'", "'2012-08-20'", "lop_situacao='A'", ""},
    {"itemlp", "ilp_id",
     "insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_custo)values(%1,%2,'PF1',1,1)", "981001",
     "981002", "ilp_quant=2", "ilp_quant_s=1"},
    {"fluxo_novo", "flu_id",
     "insert into "
     "fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,flu_custo,est_id,flu_saldo_est,"
     "flu_saldo_tot,flu_custo_tot)values(%1,%2,3,981001,981001,-1,1,981,0,0,0)",
     "'2012-05-20'", "'2012-08-20'", "flu_quant=-2", "flu_doc_num=5"},
    // May is followed by June: final. June is the latest month: its own rows are still written.
    {"apuracao_item", "api_id",
     "insert into apuracao_item(api_id,apu_id,api_cfop,api_vc)values(%1,%2,5102,1)", "981001", "981002",
     "api_vc=2", ""},
    {"apuracao_sped_e111", "ase_id",
     "insert into apuracao_sped_e111(ase_id,apu_id,vl_aj_apur)values(%1,%2,1)", "981001", "981002",
     "vl_aj_apur=2", ""},
    {"apuracao_sped_e510", "ase_id", "insert into apuracao_sped_e510(ase_id,apu_id,vl_ipi)values(%1,%2,1)",
     "981001", "981002", "vl_ipi=2", ""},
    {"apuracao_sped_e530", "ase_id", "insert into apuracao_sped_e530(ase_id,apu_id,vl_aj)values(%1,%2,1)",
     "981001", "981002", "vl_aj=2", ""},
    {"apuracao_sped_1100", "ase_id",
     "insert into apuracao_sped_1100(ase_id,apu_id,ase_vl_cred_apu)values(%1,%2,1)", "981001", "981002",
     "ase_vl_cred_apu=2", ""},
    {"apuracao_sped_1500", "ase_id",
     "insert into apuracao_sped_1500(ase_id,apu_id,ase_vl_cred_apu)values(%1,%2,1)", "981001", "981002",
     "ase_vl_cred_apu=2", ""},
};

TEST_F(PeriodoFechado, TabelasFiscaisRecusamSQLDeOutraConexaoNoMesFechado) {
    int n = 0;
    for (const Caso& c : Casos) {
        const QString fechado = QString::number(981100 + 10 * n), aberto = QString::number(981101 + 10 * n),
                      novo = QString::number(981102 + 10 * n);
        ++n;
        const QString tabela = QLatin1String(c.tabela);
        const QString insere = QLatin1String(c.insere);
        const auto preenche = [&insere](const QString& chave, const char* pai) {
            return QString(insere)
                .replace(QStringLiteral("%1"), chave)
                .replace(QStringLiteral("%2"), QLatin1String(pai));
        };
        const QString diferente = QString::fromLatin1(c.guardada).replace(u'=', QStringLiteral("<>"));
        const auto onde = [&](const QString& chave, const QString& pai) {
            // A row keyed by its parent (one per note) is found by the parent.
            return insere.contains(QLatin1String("values(%2"))
                       ? QStringLiteral(" where not_id=") + pai
                       : QStringLiteral(" where ") + QLatin1String(c.chave) + u'=' + chave;
        };
        SCOPED_TRACE(tabela.toStdString() + " " + c.guardada);
        // The closed month's row, laid out by the fixture.
        ExecutaTeste(preenche(fechado, c.fechado));
        const QString linhaFechada = onde(fechado, QLatin1String(c.fechado));
        const QString antes = ValorTeste(QStringLiteral("select count(*) from ") + tabela + linhaFechada +
                                         QStringLiteral(" and ") + diferente)
                                  .toString();

        EXPECT_EQ(Outra(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                        QLatin1String(c.guardada) + linhaFechada),
                  Recusa);
        EXPECT_EQ(Outra(QStringLiteral("delete from ") + tabela + linhaFechada), Recusa);
        if (!insere.contains(QLatin1String("values(%2"))) {
            EXPECT_EQ(Outra(preenche(novo, c.fechado)), Recusa);
        }
        if (*c.livre) {
            EXPECT_EQ(Outra(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            QLatin1String(c.livre) + linhaFechada),
                      QString());
        }
        // Nothing of it changed, and the row is still there.
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ") + tabela + linhaFechada +
                             QStringLiteral(" and ") + diferente)
                      .toString(),
                  antes);
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ") + tabela + linhaFechada).toInt(), 1);

        // The open month: written, changed and deleted.
        const QString linhaAberta = onde(aberto, QLatin1String(c.aberto));
        EXPECT_EQ(Outra(preenche(aberto, c.aberto)), QString());
        EXPECT_EQ(Outra(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                        QLatin1String(c.guardada) + linhaAberta),
                  QString());
        EXPECT_EQ(Outra(QStringLiteral("delete from ") + tabela + linhaAberta), QString());
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ") + tabela + linhaAberta).toInt(), 0);
        ExecutaTeste(QStringLiteral("delete from ") + tabela + linhaFechada);
    }
}

TEST_F(PeriodoFechado, OrcamentoDoMesFechadoNaoEFatoFiscal) {
    ExecutaTeste(QStringLiteral(
        "insert into notas(not_id,not_uf,not_situacao,not_dh)values(981010,'SP','O','2012-05-20')"));
    ExecutaTeste(
        QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st)values("
                       "981010,981010,'N',5102,0,0)"));
    EXPECT_EQ(Outra(QStringLiteral("update itemns set itn_cfop=5405 where itn_id=981010")), QString());
    // Confirmed now, it leaves the closed month.
    EXPECT_EQ(
        Outra(QStringLiteral("update notas set not_situacao='N',not_dh='2012-08-01' where not_id=981010")),
        QString());
    EXPECT_EQ(Outra(QStringLiteral("update itemns set itn_cfop=5102 where itn_id=981010")), QString());
}

TEST_F(PeriodoFechado, LoteAbertoEMovimentoComumNaoSaoDoBlocoK) {
    // An open lot states no production yet; confirmed in the closed month, it would.
    ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values("
                                "981010,'2012-05-20','PF1',1,'A')"));
    EXPECT_EQ(Outra(QStringLiteral("update lotep set lop_quant=3 where lop_id=981010")), QString());
    EXPECT_EQ(
        Outra(QStringLiteral(
            "insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_custo)values(981010,981010,'PF1',1,1)")),
        QString());
    EXPECT_EQ(Outra(QStringLiteral("update lotep set lop_situacao='C' where lop_id=981010")), Recusa);
    // Confirmed today, it leaves the closed month.
    EXPECT_EQ(
        Outra(QStringLiteral("update lotep set lop_situacao='C',lop_data='2012-08-01' where lop_id=981010")),
        QString());
    // A sale's stock row is kept with its note, not here.
    EXPECT_EQ(Outra(QStringLiteral(
                  "insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,flu_custo,est_id,"
                  "flu_saldo_est,flu_saldo_tot,flu_custo_tot)values(981010,'2012-05-20',1,1,981001,-1,1,981,"
                  "0,0,0)")),
              QString());
}

// December's inventory is carried by February's file (H010): its costs are still valued until February
// closes; its quantities are December's own (K200), kept once December closes.
TEST_F(PeriodoFechado, CustoDoInventarioDeDezembroAteFevereiroFechar) {
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981003,1,2013)"));
    ExecutaTeste(
        QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,"
                       "inv_custo)values(981010,2012,12,'0','PF1',4,0)"));
    ExecutaTeste(
        QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,"
                       "inv_custo)values(981011,2012,11,'0','PF1',4,0)"));
    const QString dezembro = QStringLiteral("O período fiscal de 12/2012 está fechado. Nada foi gravado.");
    EXPECT_EQ(Outra(QStringLiteral("update inventario set inv_custo=2.5 where inv_id=981010")), QString());
    EXPECT_EQ(Outra(QStringLiteral("update inventario set inv_saldo=5 where inv_id=981010")), dezembro);
    EXPECT_EQ(Outra(QStringLiteral("delete from inventario where inv_id=981010")), dezembro);
    EXPECT_EQ(Outra(QStringLiteral("update inventario set inv_custo=2.5 where inv_id=981011")),
              QStringLiteral("O período fiscal de 11/2012 está fechado. Nada foi gravado."));
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981004,2,2013)"));
    EXPECT_EQ(Outra(QStringLiteral("update inventario set inv_custo=3 where inv_id=981010")), dezembro);
    EXPECT_EQ(ValorTeste(QStringLiteral("select inv_custo from inventario where inv_id=981010")).toDouble(),
              2.5);
    EXPECT_EQ(ValorTeste(QStringLiteral("select inv_saldo from inventario where inv_id=981010")).toDouble(),
              4);
}

TEST_F(PeriodoFechado, ApuracaoDoUltimoMesSeguePeloCalendario) {
    // The latest month's own figures are still written; an earlier one's are final.
    EXPECT_EQ(Outra(QStringLiteral("update apuracao set apu_ent_vc=1 where apu_id=981002")), QString());
    EXPECT_EQ(Outra(QStringLiteral("update apuracao set apu_ent_vc=1 where apu_id=981001")), Recusa);
    // Deleting the latest month is the reopening: only the authorized path does it.
    EXPECT_EQ(Outra(QStringLiteral("delete from apuracao where apu_id=981002")),
              QStringLiteral("O período fiscal de 06/2012 está fechado. Nada foi gravado."));
    // A missing earlier month is created with its lines, and leaves the lock where it was.
    EXPECT_EQ(Outra(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(981003,4,2012)")),
              QString());
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2012, 6, 30));
    {
        QSqlQuery q(outra_);
        ASSERT_TRUE(outra_.transaction());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(981004,3,2012)")));
        EXPECT_TRUE(q.exec(QStringLiteral(
            "insert into apuracao_item(api_id,apu_id,api_cfop,api_vc)values(981004,981004,5102,1)")))
            << q.lastError().text().toStdString();
        EXPECT_TRUE(outra_.commit());
    }
    // Another transaction finds March final.
    EXPECT_EQ(Outra(QStringLiteral("update apuracao_item set api_vc=2 where api_id=981004")),
              QStringLiteral("O período fiscal de 03/2012 está fechado. Nada foi gravado."));
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2012, 6, 30));
}

TEST_F(PeriodoFechado, GatewayDoProgramaMostraAsPalavras) {
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_THROW(Bdfb->ExecSQL(QStringLiteral("update notas set not_vtotal=99 where not_id=981001")),
                 AbortaSilencioso);
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_vtotal from notas where not_id=981001")).toDouble(), 10);
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_FALSE(EmTransacao([](TransacaoBanco& t) {
        t.Executa(QStringLiteral("update ecf set cf_valor=9 where cf_id=981002"));
        t.Executa(QStringLiteral("update ecf set cf_valor=9 where cf_id=981001"));
    }));
    // All or nothing: the open month's write went with the refused one.
    EXPECT_EQ(ValorTeste(QStringLiteral("select cf_valor from ecf where cf_id=981002")).toDouble(), 5);
}

// The reopening an administrator authorized writes in the operation's own transactions only, and is
// recorded (operator and administrator, workstation, month, why) in the transaction of its first write
// into the month: an operation refused, or one that writes nothing there, leaves no record. (It was
// recorded before the operation, so a refused one listed a cancellation that never happened.)
TEST_F(PeriodoFechado, ReaberturaAutorizadaGravaSoNaSuaTransacaoEFicaRegistradaComEla) {
    InsereAdministradorTeste();
    const auto reaberturas = [] {
        return ValorTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura")).toInt();
    };
    const int antes = reaberturas();
    IdUsuario = 8177;
    UsuarioAtual = QStringLiteral("OPERADOR");
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(
            autorizacao.Pede(QDateTime(QDate(2012, 5, 15), QTime(10, 0)), QStringLiteral("RECUSADA")));
        // Refused after its write into the month: undone, record and all.
        Roteiro().EsperaMensagem(QStringLiteral("recusada no fim"));
        EXPECT_FALSE(EmTransacao([](TransacaoBanco& t) {
            t.Executa(QStringLiteral("update notas set not_vtotal=11 where not_id=981001"));
            t.Recusa(QStringLiteral("recusada no fim"));
        }));
        // Writing only an open month records nothing.
        EXPECT_TRUE(EmTransacao([](TransacaoBanco& t) {
            t.Executa(QStringLiteral("update notas set not_vtotal=12 where not_id=981002"));
        }));
        EXPECT_EQ(reaberturas(), antes);
    }
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(autorizacao.Pede(QDateTime(QDate(2012, 5, 15), QTime(10, 0)), QStringLiteral("TESTE")));
        EXPECT_TRUE(EmTransacao([](TransacaoBanco& t) {
            t.Executa(QStringLiteral("update notas set not_dh_c='2012-09-01' where not_id=981001"));
            t.Executa(QStringLiteral("update ecf set cf_valor=6 where cf_id=981001"));
        }));
        // Another workstation, meanwhile, is still refused.
        EXPECT_EQ(Outra(QStringLiteral("update notas set not_vtotal=3 where not_id=981001")), Recusa);
    }
    EXPECT_FALSE(ValorTeste(QStringLiteral("select not_dh_c from notas where not_id=981001")).isNull());
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_vtotal from notas where not_id=981001")).toDouble(), 10);
    EXPECT_EQ(reaberturas(), antes + 1) << "one record for the operation's transaction";
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura where pfr_mes=5 and "
                                        "pfr_ano=2012 and pfr_motivo='TESTE' and usu_id=8177 and "
                                        "pfr_usuario='OPERADOR' and usu_id_adm=8190 and "
                                        "pfr_administrador='CHEFE' and pfr_maquina is not null"))
                  .toInt(),
              1);
    EXPECT_TRUE(ReaberturasPeriodoFiscal().value(0).startsWith(QStringLiteral("05/2012 reaberto em ")));
    EXPECT_TRUE(ReaberturasPeriodoFiscal().value(0).contains(QStringLiteral("autorizado por CHEFE: TESTE")));
    // The next write without it is refused.
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_FALSE(EmTransacao([](TransacaoBanco& t) {
        t.Executa(QStringLiteral("update notas set not_dh_c=null where not_id=981001"));
    }));
    EXPECT_FALSE(ValorTeste(QStringLiteral("select not_dh_c from notas where not_id=981001")).isNull());
    ExecutaTeste(QStringLiteral("delete from usuario where usu_id=8190"));
}

// Each authorization is one record, told apart by its own key: two operations authorized within the same
// second for the same reason from this workstation are two records (the instant, workstation, month and
// reason once made them one, the second reopening unrecorded); two operations under one authorization (a
// retry of the same one) stay one.
TEST_F(PeriodoFechado, CadaAutorizacaoUmRegistroMesmoNoMesmoSegundo) {
    InsereAdministradorTeste();
    const RelogioFixo relogio(QDateTime(QDate(2012, 9, 3), QTime(11, 0), Qt::UTC), UFEmpresa);
    const auto registros = [] {
        return ValorTeste(QStringLiteral("select count(*)||'/'||count(distinct pfr_autorizacao) from "
                                         "periodo_fiscal_reabertura where pfr_motivo='MESMO MOTIVO'"))
            .toString();
    };
    ExecutaTeste(QStringLiteral("delete from periodo_fiscal_reabertura where pfr_motivo='MESMO MOTIVO'"));
    for (const int valor : {13, 14}) {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(
            autorizacao.Pede(QDateTime(QDate(2012, 5, 15), QTime(10, 0)), QStringLiteral("MESMO MOTIVO")));
        for (int vez = 0; vez < 2; ++vez)
            EXPECT_TRUE(EmTransacao([valor, vez](TransacaoBanco& t) {
                t.Executa(
                    QStringLiteral("update notas set not_vtotal=%1 where not_id=981001").arg(valor + vez));
            }));
    }
    EXPECT_EQ(registros(), "2/2");
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_vtotal from notas where not_id=981001")).toDouble(), 15);
    ExecutaTeste(QStringLiteral("delete from usuario where usu_id=8190"));
}

// A transport document's PIS/COFINS credit is what the EFD-Contribuições states for it (D101, D105): a closed
// month keeps it, filled in or changed, as it keeps the document's ICMS facts. (It could be filled in once
// after the month closed, so after its file was sent.) An open month's is written.
TEST_F(PeriodoFechado, CreditoDoConhecimentoGuardadoNoMesFechado) {
    const QString credito = QStringLiteral("ind_nat_frt='2',cst_pis='56',nat_bc_cred='01',vl_bc_pis=100,aliq_"
                                           "pis=1.65,vl_pis=1.65,aliq_cofins=7.6,"
                                           "vl_cofins=7.6");
    const struct {
        const char* nome;
        const char* antes; // the credit the document has, "" none
        QString muda;
    } casos[] = {
        {"preenchido pela primeira vez", "", credito},
        {"alterado", "ind_nat_frt='2',cst_pis='56'", QStringLiteral("cst_pis='98'")},
        {"apagado", "ind_nat_frt='2',cst_pis='56'", QStringLiteral("ind_nat_frt=null,cst_pis=null")},
        {"só o valor", "ind_nat_frt='2',cst_pis='56',vl_pis=1.65", QStringLiteral("vl_pis=2")},
    };
    int id = 981040;
    for (const auto& c : casos) {
        for (const auto& [data, recusa] : {std::pair{"2012-05-20", Recusa}, {"2012-08-20", QString()}}) {
            SCOPED_TRACE(std::string(c.nome) + " " + data);
            ++id;
            ExecutaTeste(
                QStringLiteral("insert into ctc(ctc_id,p_id,ctc_data,ctc_vt)values(%1,981001,'%2',100)")
                    .arg(id)
                    .arg(QLatin1String(data)));
            if (*c.antes)
                ExecutaTeste(
                    QStringLiteral("update ctc set %1 where ctc_id=%2").arg(QLatin1String(c.antes)).arg(id));
            const QString linha =
                QStringLiteral("select coalesce(ind_nat_frt,'-')||'|'||coalesce(cst_pis,'-')||'|'||"
                               "coalesce(vl_pis,-1) from ctc where ctc_id=%1")
                    .arg(id);
            const QString antes = ValorTeste(linha).toString();
            EXPECT_EQ(Outra(QStringLiteral("update ctc set %1 where ctc_id=%2").arg(c.muda).arg(id)), recusa);
            EXPECT_EQ(ValorTeste(linha).toString() == antes, !recusa.isEmpty());
        }
    }
}

// The XML status of a confirmed note moves in a closed month only between states the books take alike:
// counted or not (core/textosql.cpp, the apportionment and every book), denied or voided (the EFD ICMS/IPI's
// C100 COD_SIT 04 and 05), electronic or not (C100's model, series and key). Anything else is refused
// unless the month is reopened; an open month takes them all. (2 -> 1 of a contingency note and 3 -> 8
// went through, taking the notes out of the closed month's books.)
TEST_F(PeriodoFechado, StatusXmlDoMesFechadoSoEntreEstadosIguaisNosLivros) {
    const struct {
        const char* de;
        const char* para;
        const char* nota; // more columns of the note
        bool guardada;
    } casos[] = {
        // Counted to not counted, and back.
        {"2", "1", "not_contingencia='S'", true},
        {"4", "1", "not_contingencia='S'", true},
        {"3", "1", "", true},
        {"1", "3", "", true},
        {"2", "3", "", true},
        // Counted to denied or voided, and back.
        {"3", "8", "", true},
        {"3", "9", "", true},
        {"2", "8", "not_contingencia='S'", true},
        {"8", "3", "", true},
        {"8", "9", "", true},
        {"9", "8", "", true},
        // Electronic or not.
        {"null", "1", "", true},
        {"3", "null", "", true},
        // A cancelled note of ours is listed once denied or voided, not while unsent.
        {"1", "9", "not_dh_c='2012-05-21'", true},
        // Counted, and counted still: sending, authorized late from contingency, cancelled at the authority.
        {"2", "4", "not_contingencia='S'", false},
        {"4", "2", "not_contingencia='S'", false},
        {"2", "3", "not_contingencia='S'", false},
        {"4", "3", "not_contingencia='S'", false},
        {"3", "7", "", false},
        {"3", "5", "", false},
        // Not counted, and not counted still (an NF-e waiting for its answer, sent again).
        {"2", "1", "", false},
        {"1", "4", "", false},
        {"4", "2", "", false},
        // Denied or voided though cancelled here: C100 states 04 with its key or 05 without.
        {"8", "9", "not_dh_c='2012-05-21'", true},
        {"9", "8", "not_dh_c='2012-05-21'", true},
        // Another issuer's note: its status states nothing of ours.
        {"3", "8", "not_lan_emi='L'", false},
    };
    int id = 981200;
    for (const auto& c : casos) {
        for (const auto& [data, fechado] : {std::pair{"2012-05-20", true}, {"2012-08-20", false}}) {
            SCOPED_TRACE(std::string(c.de) + " -> " + c.para + " " + c.nota + " " + data);
            ++id;
            ExecutaTeste(QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh,not_lan_emi,"
                                        "not_status_xml)values(%1,'SP','N','%2','E',%3)")
                             .arg(id)
                             .arg(QLatin1String(data), QLatin1String(c.de)));
            if (*c.nota)
                ExecutaTeste(
                    QStringLiteral("update notas set %1 where not_id=%2").arg(QLatin1String(c.nota)).arg(id));
            const bool recusada = fechado && c.guardada;
            EXPECT_EQ(Outra(QStringLiteral("update notas set not_status_xml=%1 where not_id=%2")
                                .arg(QLatin1String(c.para))
                                .arg(id)),
                      recusada ? Recusa : QString());
            EXPECT_EQ(
                ValorTeste(
                    QStringLiteral("select coalesce(not_status_xml,-1) from notas where not_id=%1").arg(id))
                    .toString(),
                QString::fromLatin1(recusada ? c.de : c.para)
                    .replace(QStringLiteral("null"), QStringLiteral("-1")));
        }
    }
}

// The one authorization reopens the month for a guarded change of the status, and records it.
TEST_F(PeriodoFechado, StatusXmlGuardadoPassaComAReaberturaAutorizada) {
    InsereAdministradorTeste();
    ExecutaTeste(QStringLiteral("update notas set not_lan_emi='E',not_status_xml=3 where not_id=981001"));
    const auto reaberturas = [] {
        return ValorTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura where "
                                         "pfr_motivo='DENEGADA'"))
            .toInt();
    };
    const int antes = reaberturas();
    {
        AutorizacaoPeriodoFiscal autorizacao;
        RespondeAdministrador();
        ASSERT_TRUE(
            autorizacao.Pede(QDateTime(QDate(2012, 5, 15), QTime(10, 0)), QStringLiteral("DENEGADA")));
        EXPECT_TRUE(EmTransacao([](TransacaoBanco& t) {
            t.Executa(QStringLiteral("update notas set not_status_xml=8 where not_id=981001"));
        }));
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_status_xml from notas where not_id=981001")).toInt(), 8);
    EXPECT_EQ(reaberturas(), antes + 1);
    ExecutaTeste(QStringLiteral("delete from periodo_fiscal_reabertura where pfr_motivo='DENEGADA'"));
    ExecutaTeste(QStringLiteral("delete from usuario where usu_id=8190"));
}

// The simulated PIS/COFINS columns are what the group's EFD-Contribuições states for April and May 2018:
// kept there once closed; elsewhere, and while open, a what-if written freely.
TEST_F(PeriodoFechado, ColunasSimuladasDaJanelaDoArquivoGuardadas) {
    const struct {
        const char* tabela;
        const char* chave;
        const char* muda;
    } colunas[] = {
        {"notas", "not_id", "not_vpis_simulado=1"},       {"notas", "not_id", "not_vcofins_simulado=1"},
        {"itemns", "itn_id", "pis_valor_simulado=1"},     {"itemns", "itn_id", "cof_cst_simulado='06'"},
        {"itemns", "itn_id", "itn_ipc_quant_simulado=1"},
    };
    const struct {
        const char* data;
        bool julhoFechado;
        QString recusa;
    } notas[] = {
        {"2018-04-20", true, QStringLiteral("O período fiscal de 04/2018 está fechado. Nada foi gravado.")},
        {"2018-05-31 23:00", true,
         QStringLiteral("O período fiscal de 05/2018 está fechado. Nada foi gravado.")},
        {"2018-03-20", true, QString()},
        {"2018-06-01", true, QString()},
        {"2018-04-20", false, QString()},
    };
    int id = 981300;
    for (const auto& n : notas) {
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=981003"));
        if (n.julhoFechado)
            ExecutaTeste(
                QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981003,7,2018)"));
        for (const auto& c : colunas) {
            SCOPED_TRACE(std::string(n.data) + (n.julhoFechado ? " fechado " : " aberto ") + c.muda);
            ++id;
            ExecutaTeste(
                QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh)values(%1,'SP','N','%2')")
                    .arg(id)
                    .arg(QLatin1String(n.data)));
            ExecutaTeste(
                QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st)"
                               "values(%1,%1,'N',5102,0,0)")
                    .arg(id));
            EXPECT_EQ(Outra(QStringLiteral("update %1 set %2 where %3=%4")
                                .arg(QLatin1String(c.tabela), QLatin1String(c.muda), QLatin1String(c.chave))
                                .arg(id)),
                      n.recusa);
        }
    }
}

TEST(GatilhosFiscais, ColunasLivresExistemNaDefinicao) {
    // A column left writable under a wrong name would leave nothing writable and say nothing.
    for (std::size_t i = 0; i < QuantidadeGatilhosFiscais; ++i) {
        const GatilhoFiscal& g = GatilhosFiscais[i];
        const QStringList livres = QString::fromLatin1(g.livres).split(u',', Qt::SkipEmptyParts);
        EXPECT_EQ(ColunasGuardadas(g).size() + livres.size(), ColunasGuardadas({g.tabela, g.data, ""}).size())
            << g.tabela;
        EXPECT_FALSE(ColunasGuardadas(g).isEmpty()) << g.tabela;
        for (const ColunasEnquanto& condicional : g.condicionais)
            for (const QString& c : QString::fromLatin1(condicional.colunas).split(u','))
                EXPECT_TRUE(ColunasGuardadas(g).contains(c)) << g.tabela << " " << c.toStdString();
    }
}

} // namespace
