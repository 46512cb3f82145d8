// The program's writers on a document of a closed fiscal month: refused before the question where the
// screen asks, or by the database in its words; nothing changed. On an open month: done.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/periodo_fiscal_banco.h"
#include "core/registros_apuracao.h"
#include "core/resposta_motor.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/xml_nota_arquivos.h"
#include "registries/produto_estados.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxbooks/aluguel_creditos.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/conhecimentos.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/creditos_pis_cofins.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/frmcredpiscof.h"
#include "taxbooks/frmctc.h"
#include "taxbooks/reducoes_z.h"
#include "taxbooks/servicos_sped.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/periodo_fiscal_sql.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"
#include "tests/taxbooks/apuracao_saldos_apoio.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/conhecimentos_apoio.h"
#include "tests/taxbooks/reducoes_z_apoio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The closed month's refusal, whichever month it names.
const QString MesFechado = QStringLiteral("está fechado. Nada foi gravado.");

const QString Recusa = QStringLiteral("O período fiscal de 05/2012 está fechado. Nada foi gravado.");

// Every row `consulta` reads on `conexao`, each as its values joined: what a refused writer must leave as
// it was.
QStringList LinhasLidas(const QSqlDatabase& conexao, const QString& consulta) {
    QSqlQuery q(conexao);
    if (!q.exec(consulta)) ADD_FAILURE() << consulta.toStdString();
    QStringList linhas;
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i)
            valores << q.value(i).toString();
        linhas << valores.join(u'|');
    }
    return linhas;
}

// May 2012 closed by the apportionment of June; August open. Parents of both months for the child rows.
class PeriodoFechado : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        GaranteServicosSped();
        Roteiro().Limpa();
        // The lock is the latest month of the whole table.
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        Limpa();
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981001,5,2012)"));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981002,6,2012)"));
        InsereParticipante({981001, QStringLiteral("TRANSPORTADORA FECHADA")});
        InsereMaterialSped(981001, QStringLiteral("PF1"), QStringLiteral("PRODUTO"), QStringLiteral("UN"),
                           QStringLiteral("84713012"), QString());
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip) values(981)"));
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
              "sped_a100 where spe_id between 981000 and 981999 or spe_doc_num='981777'",
              "sped_f100 where spe_id between 981000 and 981999",
              "ctc where ctc_id between 981000 and 981999", "ecf_equip where num_equip=981",
              "sped_0450 where cod_inf=981001", "itemns where itn_id between 981000 and 981999",
              "materiais where mat_pk=981001", "cliente where p_id=981001"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    }
    QStringList Linhas(const QString& consulta) { return LinhasLidas(outra_, consulta); }
    // The statement on the other connection: empty when done, else the words the user would read.
    QString Outra(const QString& comando) {
        QSqlQuery q(outra_);
        if (q.exec(comando)) return {};
        return MensagemErroSQL(q.lastError(), comando);
    }
    QSqlDatabase outra_;
};

// The program's writers tried on a document of the closed month: refused, nothing changed; on the open
// month: done.
TEST_F(PeriodoFechado, RenumerarNotaLancadaDoMesFechadoRecusado) {
    SoDireitos({0, 27, 28});
    for (const int id : {981001, 981002})
        ExecutaTeste(
            QStringLiteral("update notas set not_lan_emi='L',not_ct=101,not_num=50 where not_id=%1").arg(id));
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_FALSE(NotaS::AlterarNmerodeNota1Click(981001));
    EXPECT_EQ(ContaTeste(QStringLiteral("select not_num from notas where not_id=981001")), 50);

    Roteiro().RespondeSN(true, QStringLiteral("alterar o número"));
    RespondeValor(51, QStringLiteral("Digite o Número da Nota:"));
    Roteiro().EsperaMensagem(QStringLiteral("Atualize o Contas a Pagar/Receber"));
    EXPECT_TRUE(NotaS::AlterarNmerodeNota1Click(981002));
    EXPECT_EQ(ContaTeste(QStringLiteral("select not_num from notas where not_id=981002")), 51);
    RestauraDireitos();
}

// A closing that died midway leaves its mark on the month: writes into it wait for the closing to be run
// again, and the user is told so, naming the closing's month and what finishes it, not that the month is
// closed; the program's start tells it too.
TEST_F(PeriodoFechado, MesComFechamentoInterrompidoDizQueEstaSendoFechado) {
    ExecutaTeste(QStringLiteral("insert into apuracao_fechamento(apf_ano,apf_mes,apf_conexao,apf_dh)"
                                "values(2012,8,999999,'2012-09-10 09:00')"));
    const QString recusa = Outra(QStringLiteral("update notas set not_vtotal=11 where not_id=981002"));
    // the program's own look before a write says the same as the database
    const bool fechadoNaTela = PeriodoFiscalFechado(QDateTime(QDate(2012, 8, 15), QTime(10, 0)));
    const QString naTela = MsgPeriodoFiscalFechado(QDate(2012, 8, 15));
    const QString julho = MsgPeriodoFiscalFechado(QDate(2012, 7, 1));
    const QString noInicio = AvisoFechamentoInterrompido();
    const int abertasNoSql =
        ContaTeste(QStringLiteral("select count(*) from notas where not_id=981002 and ") +
                   PeriodoFiscalAbertoSQL(QStringLiteral("not_dh")));
    ExecutaTeste(QStringLiteral("delete from apuracao_fechamento where apf_ano=2012 and apf_mes=8"));
    EXPECT_TRUE(fechadoNaTela);
    EXPECT_EQ(abertasNoSql, 0);
    EXPECT_FALSE(PeriodoFiscalFechado(QDateTime(QDate(2012, 8, 15), QTime(10, 0))));
    const QString agosto = QStringLiteral(
        "O período fiscal de 08/2012 está sendo fechado pela apuração de 08/2012, ainda não gravada. Se "
        "nenhuma estação está gerando essa apuração, o fechamento foi interrompido: termine-o com "
        "\"Recalcular Mês\" de 08/2012 na tela da Apuração. Nada foi gravado.");
    EXPECT_EQ(recusa, agosto);
    EXPECT_EQ(naTela, agosto);
    EXPECT_TRUE(
        julho.startsWith(QStringLiteral("O período fiscal de 07/2012 está sendo fechado pela apuração "
                                        "de 08/2012")))
        << julho.toStdString();
    EXPECT_EQ(noInicio,
              QStringLiteral("O fechamento do período fiscal de 08/2012, começado em 10/09/2012 09:00, "
                             "foi interrompido antes de gravar a apuração: o mês está fechado sem "
                             "apuração e recusa qualquer gravação. Termine-o com \"Recalcular Mês\" "
                             "de 08/2012 na tela da Apuração."));
    EXPECT_TRUE(AvisoFechamentoInterrompido().isEmpty());
    // a month the apportionment holds is closed, whatever mark is there
    EXPECT_EQ(Outra(QStringLiteral("update notas set not_vtotal=11 where not_id=981001")), Recusa);
    EXPECT_EQ(ContaTeste(QStringLiteral("select not_vtotal from notas where not_id=981002")), 10);
}

TEST_F(PeriodoFechado, RecalcularMesFechadoNaoReescreveRateioDeFrete) {
    DataHoraServidor = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    ModoDesenvolvedor = false;
    // A June note whose items' freight shares are stale: June is the latest month, closed.
    ExecutaTeste(
        QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh,not_es,not_frete,not_seguro,"
                       "not_desconto,not_vp,not_vtotal,not_bc_ipi)values(981020,'SP','N','2012-06-10','S',"
                       "10,0,0,100,110,0)"));
    ExecutaTeste(
        QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,itn_quant,"
                       "itn_prven,itn_fret_seg)values(981020,981020,'N',5102,0,0,1,100,0)"));
    Roteiro().EsperaMensagem(QStringLiteral("O período fiscal de 06/2012 está fechado. Nada foi gravado."));
    EXPECT_EQ(CalculaApuracao(981002, 2012, 6, Moeda(), Moeda()), 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select itn_fret_seg from itemns where itn_id=981020")).toDouble(),
              0);
    // May is followed by June: its apportionment is final.
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_EQ(CalculaApuracao(981001, 2012, 5, Moeda(), Moeda()), 0);
    // August, the month after, is generated with the shares written.
    ExecutaTeste(QStringLiteral("update notas set not_dh='2012-07-10' where not_id=981020"));
    Roteiro().Limpa();
    const int julho = CalculaApuracao(0, 2012, 7, Moeda(), Moeda());
    EXPECT_GT(julho, 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select itn_fret_seg from itemns where itn_id=981020")).toDouble(),
              10);
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=%1").arg(julho));
}

TEST_F(PeriodoFechado, AluguelDoMesFechadoNaoEApagado) {
    for (const auto& [id, dia] : {std::pair{981030, "2012-05-20"}, {981031, "2012-08-20"}})
        ExecutaTeste(QStringLiteral("insert into sped_f100(spe_id,spe_dt_oper,spe_vl_oper)values(%1,'%2',1)")
                         .arg(id)
                         .arg(QLatin1String(dia)));
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_FALSE(ApagaUltimoAluguel(981030));
    Roteiro().RespondeSN(true, QStringLiteral("apagar"));
    EXPECT_TRUE(ApagaUltimoAluguel(981031));
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from sped_f100 where spe_id in(981030,981031)")), 1);
}

// The EFD-Contribuições run's correction of a note it found off by a fraction of a cent: a note of the
// closed month keeps what the month was closed with, and the run goes on without a word (its report
// still lists the difference); the open month's note is corrected.
TEST_F(PeriodoFechado, CorrecaoDaEfdContribuicoesNaoMudaNotaDoMesFechado) {
    for (const int id : {981001, 981002})
        ExecutaTeste(
            QStringLiteral(
                "insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,"
                "itn_quant,itn_prven,pis_valor,cof_valor)values(%1,%1,'N',5102,0,0,1,10,1.654,7.604)")
                .arg(id));
    const QString notas = QStringLiteral("select n.*,i.* from notas n join itemns i on i.not_id=n.not_id "
                                         "where n.not_id=%1");
    const auto corrige = [](int id, QDate ini) {
        ExecucaoSpedContribuicoes e;
        e.ini = ini;
        e.fim = ini.addMonths(1).addDays(-1);
        return CorrigeNotasSpedContribuicoes(e, {id});
    };
    const QStringList antes = Linhas(notas.arg(981001));
    EXPECT_FALSE(corrige(981001, QDate(2012, 5, 1)));
    EXPECT_EQ(Linhas(notas.arg(981001)), antes);
    EXPECT_TRUE(corrige(981002, QDate(2012, 8, 1)));
    EXPECT_EQ(ValorTeste(QStringLiteral("select pis_valor from itemns where itn_id=981002")).toDouble(),
              1.65);
    EXPECT_EQ(ValorTeste(QStringLiteral("select cof_valor from itemns where itn_id=981002")).toDouble(), 7.6);
}

// The PIS/COFINS credit controls of an apportionment through their screen and the copy of the previous
// month's: on May's (closed by June) the database refuses each in its words, the screen goes on and the
// rows stay; on June's, the latest apportionment, each is done. April holds a row for May to copy.
TEST_F(PeriodoFechado, CreditosPisCofinsDoMesFechadoRecusados) {
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981003,4,2012)"));
    const auto credito = [](int apu, int ase) {
        ExecutaTeste(QStringLiteral("insert into apuracao_sped_1100(ase_id,apu_id,ase_per_apu_cred,"
                                    "ase_orig_cred,ase_cod_cred,ase_sd_cred_disp_efd)values(%1,%2,'03/2012',"
                                    "'01','101',10)")
                         .arg(ase)
                         .arg(apu));
    };
    credito(981003, 981003);
    const auto tela = [](int apu, const std::function<void(TfrmCredPisCof&)>& faz) {
        TfrmCredPisCof form;
        form.apuracao_id = apu;
        form.CreditoFiscal = cfPis;
        form.FormActivate();
        faz(form);
    };
    const struct {
        const char* caso;
        std::function<void(int apu)> faz;
        const char* pergunta = nullptr; // answered yes first
        const char* feito = nullptr;    // told when done
        bool comLinha = true;           // the month holds a row to change
        std::function<void()> antesDoAberto = {};
    } casos[] = {
        {"inserir pela tela",
         [&](int apu) {
             tela(apu, [](TfrmCredPisCof& f) {
                 f.cmdInserirClick();
                 f.edtPer->setText(QStringLiteral("4"));
                 f.edtPerA->setText(QStringLiteral("2012"));
                 f.cboO->setCurrentIndex(0);
                 f.cboT->setCurrentIndex(0);
                 f.edtV[6]->setText(QStringLiteral("5,00"));
                 f.Button5->click();
             });
         },
         nullptr, nullptr, false},
        {"editar pela tela",
         [&](int apu) {
             tela(apu, [](TfrmCredPisCof& f) {
                 f.cmdEditarClick();
                 f.edtV[6]->setText(QStringLiteral("12,00"));
                 f.Button5->click();
             });
         }},
        {"remover pela tela", [&](int apu) { tela(apu, [](TfrmCredPisCof& f) { f.cmdRemover->click(); }); },
         "Tem certeza que deseja remover o crédito selecionado?"},
        {"repetir os créditos do mês anterior", [](int apu) { RepeteCreditosMesAnterior(apu); }, nullptr,
         "Créditos fiscais importados com sucesso.", false,
         // May's own row, for June to copy.
         [&] { credito(981001, 981001); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const int apu : {981001, 981002})
            if (c.comLinha) credito(apu, apu);
        const QString linhas =
            QStringLiteral("select * from apuracao_sped_1100 where apu_id=%1 order by ase_id");
        for (const auto& [apu, fechado] : {std::pair{981001, true}, {981002, false}}) {
            SCOPED_TRACE(fechado ? "maio, fechado" : "junho, aberto");
            if (!fechado && c.antesDoAberto) c.antesDoAberto();
            const QStringList antes = Linhas(linhas.arg(apu));
            if (c.pergunta) Roteiro().RespondeSN(true, QString::fromUtf8(c.pergunta));
            if (fechado)
                Roteiro().EsperaMensagem(Recusa);
            else if (c.feito)
                Roteiro().EsperaMensagem(QString::fromUtf8(c.feito));
            EXPECT_NO_THROW(c.faz(apu));
            EXPECT_FALSE(Roteiro().Pendentes());
            Roteiro().Limpa();
            if (fechado)
                EXPECT_EQ(Linhas(linhas.arg(apu)), antes);
            else
                EXPECT_NE(Linhas(linhas.arg(apu)), antes);
        }
        ExecutaTeste(QStringLiteral("delete from apuracao_sped_1100 where apu_id in(981001,981002)"));
    }
}

// The service documents' writers, each on the month's document (number 981001 in May, 981002 in August,
// each with its item where the writer needs one): May's refused before anything is asked, August's
// done. A month closed on another workstation while the question is up is kept by the database, in its
// words. Each compared by all of the month's service rows.
TEST_F(PeriodoFechado, ServicosDoMesFechadoRecusados) {
    const auto novo = [](QDate dia) {
        EntradaServico e;
        e.cod_part = 981001;
        e.numero = QStringLiteral("981777");
        e.dtDoc = e.dtExe = dia;
        e.total = QStringLiteral("10,00");
        e.iss = e.pisRetido = e.cofinsRetido = QStringLiteral("0,00");
        e.prestacao = true;
        return SalvaServico(0, e).gravado;
    };
    const struct {
        const char* caso;
        std::function<bool(int spe, QDate dia)> faz;
        std::function<void()> respostas = {}; // what the open month's run asks
        bool comItem = false;
        // Asked before the month is checked: the document's number, the refusal then naming it.
        bool pedeNumero = false;
    } casos[] = {
        {"novo com a data do mês", [&](int, QDate dia) { return novo(dia); }},
        {"alterar",
         [](int spe, QDate) {
             EntradaServico e;
             if (!LeServicoParaAlterar(spe, e)) return false;
             e.total = QStringLiteral("7,00");
             return SalvaServico(spe, e).gravado;
         }},
        {"lançar ítem", [](int spe, QDate) { return LancaItemServico(spe); },
         [] {
             Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV1"),
                                     QStringLiteral("Informe o código do serviço:"));
             Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
         }},
        {"remover ítem", [](int spe, QDate) { return RemoveItemServico(spe, spe); },
         [] { Roteiro().RespondeSN(true, QStringLiteral("remover o ítem")); }, true},
        {"apagar", [](int spe, QDate) { return ApagaServico(spe); },
         [] { Roteiro().RespondeSN(true, QStringLiteral("apagar")); }, true},
        {"informar retenções", [](int, QDate) { return InformaRetencoes(); }, {}, false, true},
    };
    const QString linhas = QStringLiteral(
        "select a.*,i.* from sped_a100 a left join sped_a170 i on i.spe_id=a.spe_id where a.spe_dt_doc "
        "between '%1' and '%2' order by a.spe_id");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const int id : {981001, 981002}) {
            ExecutaTeste(
                QStringLiteral(
                    "update sped_a100 set spe_doc_num='%1',spe_ind_oper='1',spe_ind_emit='0',"
                    "spe_vl_pis=1,spe_vl_cofins=2,spe_vl_pis_ret=0,spe_vl_cofins_ret=0 where spe_id=%1")
                    .arg(id));
            if (c.comItem)
                ExecutaTeste(
                    QStringLiteral("insert into sped_a170(spe_a170_id,spe_id,spe_num_item)values(%1,%1,1)")
                        .arg(id));
        }
        for (const auto& [spe, dia, fechado] :
             {std::tuple{981001, QDate(2012, 5, 20), true}, {981002, QDate(2012, 8, 20), false}}) {
            SCOPED_TRACE(fechado ? "maio, fechado" : "agosto, aberto");
            const QString mes = linhas.arg(dia.toString(u"yyyy-MM-01"),
                                           dia.addMonths(1).addDays(-dia.day()).toString(u"yyyy-MM-dd"));
            const QStringList antes = Linhas(mes);
            if (c.pedeNumero)
                Roteiro().Responde(TipoDialogo::PedeStringList,
                                   {.confirmado = true, .linhas = {QString::number(spe)}});
            else if (!fechado && c.respostas)
                c.respostas();
            if (fechado)
                Roteiro().EsperaMensagem(
                    c.caso == std::string_view("informar retenções")
                        ? QStringLiteral("Nota 981001: período fiscal fechado e bloqueado.")
                        : MesFechado);
            bool feito = false;
            EXPECT_NO_THROW(feito = c.faz(spe, dia));
            EXPECT_NE(feito, fechado);
            EXPECT_FALSE(Roteiro().Pendentes());
            Roteiro().Limpa();
            if (fechado)
                EXPECT_EQ(Linhas(mes), antes);
            else
                EXPECT_NE(Linhas(mes), antes);
        }
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num='981777'"));
        ExecutaTeste(QStringLiteral("delete from sped_a170 where spe_id between 981000 and 981999"));
        ExecutaTeste(
            QStringLiteral("update or insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc)values(981002,"
                           "'2012-08-15 10:00',5)matching(spe_id)"));
    }
}

// August closed on another workstation while the service writer's question is up: the write that
// follows is refused (by the writer's second look at the lock, or by the database in its words),
// August's document stays as it was and the screen goes on.
TEST_F(PeriodoFechado, ServicoComMesFechadoDuranteAPergunta) {
    const QString agosto = QStringLiteral("O período fiscal de 08/2012 está fechado. Nada foi gravado.");
    const struct {
        const char* caso;
        std::function<bool()> faz;
        TipoDialogo pergunta;
        QString recusa;
    } casos[] = {
        {"lançar ítem", [] { return LancaItemServico(981002); }, TipoDialogo::PedeTexto, MesFechado},
        {"remover ítem", [] { return RemoveItemServico(981002, 981002); }, TipoDialogo::PerguntaSN, agosto},
        {"apagar", [] { return ApagaServico(981002); }, TipoDialogo::PerguntaSN, agosto},
    };
    const QString linhas = QStringLiteral(
        "select a.*,i.* from sped_a100 a left join sped_a170 i on i.spe_id=a.spe_id where a.spe_id=981002");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.pergunta == TipoDialogo::PerguntaSN)
            ExecutaTeste(QStringLiteral(
                "insert into sped_a170(spe_a170_id,spe_id,spe_num_item)values(981002,981002,1)"));
        const QStringList antes = Linhas(linhas);
        if (c.pergunta == TipoDialogo::PerguntaSN)
            Roteiro().RespondeSN(true);
        else {
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV1"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
        }
        Roteiro().Durante([this] {
            EXPECT_EQ(
                Outra(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981004,8,2012)")),
                QString());
        });
        Roteiro().EsperaMensagem(c.recusa);
        // As the screen's button runs it: the abandoned write ends silently once told; any other
        // failure would be shown, an unexpected dialog here.
        bool feito = false;
        ExecutaProtegido([&] { feito = c.faz(); });
        EXPECT_FALSE(feito);
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        EXPECT_EQ(Linhas(linhas), antes);
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=981004"));
        ExecutaTeste(QStringLiteral("delete from sped_a170 where spe_id=981002"));
    }
}

// A printer's dump with the Z reduction of the 15th, which replaces the one stored for the day: May's
// refused by the database in its words, the whole file with it; August's stored.
TEST_F(PeriodoFechado, ReducaoZDoMesFechadoRecusada) {
    ExecutaTeste(QStringLiteral("update ecf_equip set num_ns='NS-PF-981' where num_equip=981"));
    DataHoraServidor = QDateTime(QDate(2012, 9, 10), QTime(9, 0));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("dump.txt"));
    for (const auto& [dia, fechado] : {std::pair{QDate(2012, 5, 15), true}, {QDate(2012, 8, 15), false}}) {
        SCOPED_TRACE(fechado ? "maio, fechado" : "agosto, aberto");
        Dump d(981, QStringLiteral("NS-PF-981"), dia.toString(u"dd/MM/yyyy"));
        d.Reducao(700, QStringLiteral("900,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                  {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
        d.Grava(arquivo);
        const QString mes = QStringLiteral("select z.*,t.* from ecf_red_z z left join ecf_red_z_tp t on "
                                           "t.erz_id=z.erz_id where z.num_equip=981 and z.erz_dt_doc "
                                           "between '%1' and '%2' order by z.erz_id,t.ztp_id")
                                .arg(dia.toString(u"yyyy-MM-01"),
                                     dia.addMonths(1).addDays(-dia.day()).toString(u"yyyy-MM-dd"));
        const QStringList antes = Linhas(mes);
        if (fechado) Roteiro().EsperaMensagem(Recusa);
        int gravadas = -1;
        ExecutaProtegido([&] {
            QStringList memo;
            gravadas = ImportaReducoesZ(arquivo, memo);
        });
        EXPECT_EQ(gravadas, fechado ? 0 : 1);
        EXPECT_FALSE(Roteiro().Pendentes());
        if (fechado)
            EXPECT_EQ(Linhas(mes), antes);
        else
            EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from ecf_red_z where num_equip=981 and "
                                                "erz_dt_doc='2012-08-15' and erz_num_coo_fin=700")),
                      1);
    }
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=981"));
}

// The Sergipe check's rewrite of a beer entered from Bahia as taxed (CST 000, CFOP 2102) in May 2024. The
// check walks every note since 2013, other tests' too, so every month is closed here (December 2099
// apportioned): before the check, the note is listed as closed and nothing is asked nor written; while
// the list of changes is up (on another workstation), the yes writes nothing and says so. The open month's
// rewrite is the check's own test's (tests of the registries), where the notes are its own.
TEST_F(PeriodoFechado, ConferenciaSergipeNaoMudaNotaDoMesFechado) {
    const QString uf = UFEmpresa;
    UFEmpresa = QStringLiteral("SE");
    InsereMaterialSped(981040, QStringLiteral("CERVEJA-PF"), QStringLiteral("CERVEJA"), QStringLiteral("UN"),
                       QStringLiteral("2203.00.00"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral("update materiais set mat_ncm='2203.00.00' where mat_pk=981040"));
    ExecutaTeste(QStringLiteral("insert into notas(not_id,not_num,not_dh,not_uf,not_situacao,not_lan_emi,"
                                "not_cfop_txt,fis_cfop,not_bc_icms,not_v_icms)values(981040,981040,"
                                "'2024-05-04 10:00','BA','N','T','2.102',2102,100,18)"));
    ExecutaTeste(QStringLiteral(
        "insert into itemns(itn_id,not_id,mat_id,mat_descricao,itn_quant,itn_prven,cst_id,itn_icms,itn_pm,"
        "itn_cfop,itn_bc_icms,itn_icms_st,itn_vicms)values(981040,981040,'CERVEJA-PF','CERVEJA',2,50,'000',"
        "18,'N',2102,100,0,18)"));
    const QString fecha =
        QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981040,12,2099)");
    const QString notas =
        QStringLiteral("select n.*,i.* from notas n join itemns i on i.not_id=n.not_id where "
                       "n.not_dh>='2013-10-10' order by i.itn_id");
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "fechado durante a pergunta" : "fechado antes");
        if (!durante) ExecutaTeste(fecha);
        const QStringList antes = Linhas(notas);
        if (durante) {
            Roteiro().RespondeSN(true, QStringLiteral("Alterar"));
            Roteiro().Durante([this, fecha] { EXPECT_EQ(Outra(fecha), QString()); });
            Roteiro().EsperaMensagem(MesFechado);
        }
        QStringList r;
        ExecutaProtegido([&] { r = VerificaMovimentacaoSergipe(true); });
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        ASSERT_FALSE(r.isEmpty());
        if (durante)
            EXPECT_EQ(r.last(), QStringLiteral("Nada foi alterado."));
        else
            EXPECT_TRUE(r.last().startsWith(QStringLiteral("Quantidade total de ítens:")))
                << r.last().toStdString();
        const auto linha =
            std::find_if(r.begin(), r.end(), [](const QString& l) { return l.startsWith(u"   981040 "); });
        ASSERT_NE(linha, r.end());
        if (!durante) EXPECT_TRUE(linha->endsWith(QStringLiteral("(período fiscal fechado, não alterado)")));
        EXPECT_EQ(Linhas(notas), antes);
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=981040"));
    }
    ExecutaTeste(QStringLiteral("delete from notas where not_id=981040"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=981040"));
    UFEmpresa = uf;
}

// The transport documents' writers, in the CT-e company: June 2039 closed by its apportionment, July
// open. Each tried on the month's typed document (the import on a day of the month as the company's
// today, its entry date): June's refused before anything is asked, or by the database in its words where
// the stored document's month is closed and the typed date is not; July's done. Compared by all of the
// month's documents and the carriers (the import's carrier goes with its document).
TEST_F(ConhecimentosTransporte, DocumentosDoMesFechadoRecusados) {
    const QString junho = QStringLiteral("O período fiscal de 06/2039 está fechado. Nada foi gravado.");
    InsereParticipante({.id = 2799,
                        .nome = QStringLiteral("Transp Fechada"),
                        .documento = "44555666000181",
                        .ie = QStringLiteral("110042490114")});
    const auto digitado = [](int numero, QDate dia) {
        DocumentoCTC d;
        d.data = d.emissao = dia;
        d.p_id = 2799;
        d.cfop = QStringLiteral("1352");
        d.numero = QString::number(numero);
        d.tipoFrete = TiposFreteCTC().at(0);
        d.modelo = ModelosCTC().last();
        d.chave = ChaveDe(QStringLiteral("44555666000181"), "57", numero);
        d.total = QStringLiteral("150,00");
        d.munOrigem = QStringLiteral("3550308");
        d.munDestino = QStringLiteral("3304557");
        return d;
    };
    const auto grava = [](DocumentoCTC d, int id = 0) {
        CampoCTC campo = CampoCTC::Nenhum;
        return ConfirmaConhecimento(d, id, campo);
    };
    const auto muda = [&grava](int id, const std::function<void(DocumentoCTC&)>& mudanca) {
        DocumentoCTC d;
        if (!LeConhecimento(id, d)) return false;
        mudanca(d);
        return grava(d, id);
    };
    const struct {
        const char* caso;
        std::function<bool(int id, QDate dia)> faz;
        QStringList recusas;                  // told in June; the early check's words when none
        std::function<void()> respostas = {}; // what July's run asks
        const char* prepara = nullptr;        // on both documents first
    } casos[] = {
        {"digitar um novo", [&](int, QDate dia) { return grava(digitado(27951, dia)); }},
        {"alterar", [&](int id, QDate) { return muda(id, [](DocumentoCTC& d) { d.total = "160,00"; }); }},
        {"alterar a data para julho",
         [&](int id, QDate) { return muda(id, [](DocumentoCTC& d) { d.data = QDate(2039, 7, 6); }); },
         {junho}},
        {"apagar",
         [](int id, QDate) { return ApagaConhecimento(id); },
         {},
         [] { Roteiro().RespondeSN(true, QStringLiteral("apagar")); }},
        {"reconfirmar (F5)", [](int id, QDate) { return ReconfirmaConhecimentos({id}) == 1; }},
        {"definir o município",
         [](int id, QDate) { return DefineMunicipioConhecimento(id, false, 3550308); },
         {junho},
         {},
         "update ctc set ctc_cod_mun_org=null where ctc_numero between 27950 and 27959"},
        // Two files: a closed month is told once, before any is read (each file's write used to be
        // refused on its own, its words shown file after file, then the list of files left out).
        {"importar os XML",
         [this](int, QDate dia) {
             const RelogioFixo hoje(QDateTime(dia, QTime(12, 0), Qt::UTC), UFEmpresa);
             for (const int numero : {27952, 27954})
                 Grava(Arquivo(QStringLiteral("cte%1.xml").arg(numero)), XmlCTe({.numero = numero}));
             return ImportaXmlCTe(Todos()) != 0;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        DataHoraServidor = QDateTime(QDate(2039, 7, 10), QTime(9, 0));
        ExecutaTeste(QStringLiteral("delete from ctc where ctc_numero between 27950 and 27959"));
        int ids[2] = {};
        for (const int i : {0, 1}) {
            CampoCTC campo = CampoCTC::Nenhum;
            DocumentoCTC d = digitado(27950 + i * 3, QDate(2039, 6 + i, 5));
            ASSERT_TRUE(ConfirmaConhecimento(d, ids[i], campo));
        }
        if (c.prepara) ExecutaTeste(QLatin1String(c.prepara));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981006,6,2039)"));
        for (const auto& [id, dia, fechado] :
             {std::tuple{ids[0], QDate(2039, 6, 5), true}, {ids[1], QDate(2039, 7, 5), false}}) {
            SCOPED_TRACE(fechado ? "junho, fechado" : "julho, aberto");
            const QString mes =
                QStringLiteral(
                    "select c.*,(select count(*) from cliente) from ctc c where c.ctc_data between "
                    "'%1' and '%2' order by c.ctc_id")
                    .arg(dia.toString(u"yyyy-MM-01"),
                         dia.addMonths(1).addDays(-dia.day()).toString(u"yyyy-MM-dd"));
            const QStringList antes = LinhasLidas(BancoTeste().FDCon, mes);
            if (!fechado && c.respostas) c.respostas();
            if (fechado)
                for (const QString& r : c.recusas.isEmpty() ? QStringList{MesFechado} : c.recusas)
                    Roteiro().EsperaMensagem(r);
            // As the screen runs it: a write abandoned once told ends silently; any other failure would
            // be shown, an unexpected dialog here.
            bool feito = false;
            ExecutaProtegido([&] { feito = c.faz(id, dia); });
            EXPECT_NE(feito, fechado);
            EXPECT_FALSE(Roteiro().Pendentes());
            Roteiro().Limpa();
            if (fechado) EXPECT_EQ(LinhasLidas(BancoTeste().FDCon, mes), antes);
        }
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=981006"));
    }
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_numero between 27950 and 27959"));
    ExecutaTeste(QStringLiteral("delete from ctc where p_id=2799"));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=2799"));
}

// The list's "municipality of origin" of a document of the closed month (January 2000, before any
// apportionment): refused before the state and city are asked. It used to ask them, then the database
// refused the write.
TEST_F(ConhecimentosTransporte, MunicipioDoMesFechadoRecusadoAntesDaEscolha) {
    InsereParticipante(
        {.id = 2798, .nome = QStringLiteral("Transp Municipio"), .documento = "11444777000161"});
    ExecutaTeste(
        QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                       "ctc_cif_fob,ctc_cfop) values(2798,2798,'08','1',2798,'2000-01-10',10,'0','1352')"));
    TfrmCTC form;
    form.edtD->setDate(QDate(1999, 1, 1));
    form.FormActivate();
    ASSERT_TRUE(form.Seleciona(2798));
    for (const bool destino : {false, true}) {
        Roteiro().EsperaMensagem(MesFechado);
        form.DefineMunicipioLista(destino);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select count(*) from ctc where ctc_id=2798 and ctc_cod_mun_org is null "
                                  "and ctc_cod_mun_dest is null"))
            .toInt(),
        1);
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_id=2798"));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=2798"));
}

} // namespace
