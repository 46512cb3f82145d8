// Confirming a quote into a note: the whole chain on a sale, its refusals and the transaction that
// writes the note with its receivables or nothing.
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/confirma_nota.h"
#include "notes/devolucao_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmreferencias.h"
#include "notes/numeros_nota.h"
#include "notes/trava_orcamento.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/confirmacao_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/series_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <optional>

namespace {

TEST_F(ConfirmacaoNota, VendaViraNotaComContasEstoqueSeriesEAuditoria) {
    const QList<int> series = Venda(7940);
    const qint64 antes = Gerador();
    TfrmNotaS f;
    NaoTransmite();
    f.ConfirmaNota(7940, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaTransmissao), "Sim");
    EXPECT_EQ(Campo(7940, "not_situacao"), "N");
    EXPECT_EQ(Numero("select not_num from notas where not_id=7940"), double(antes + 1));
    EXPECT_EQ(Campo(7940, "not_posicao"), "S");
    EXPECT_EQ(Campo(7940, "not_maquina"), "");
    EXPECT_EQ(Campo(7940, "not_status_xml"), "1");
    EXPECT_EQ(Campo(7940, "usu_id_t"), "8170");
    EXPECT_EQ(Campo(7940, "not_obs"), "ENTREGAR CEDO");
    EXPECT_EQ(Contas(7940), 1);
    EXPECT_EQ(Numero("select sum(cpr_valor) from conta_pr where not_id=7940"), 100);
    EXPECT_EQ(TextoChar("select cpr_tipo from conta_pr where not_id=7940"), "R");
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(8));
    for (int s : series)
        EXPECT_EQ(SituacaoProduto(s), "N");
    EXPECT_EQ(Campo(7940, "not_auditoria"), "S");
    EXPECT_TRUE(f.cmdTN->isEnabled());
    EXPECT_EQ(f.NotaSelecionada(), 7940);
}

TEST_F(ConfirmacaoNota, RecusasDeixamOOrcamento) {
    const struct {
        const char* caso;
        int id;
        QString extra;
        QString mensagem;
        bool semDireito = false;
        QChar status = u'N';
        const char* limite = "100000";
    } casos[] = {
        {"sem direito", 7941, {}, "Você não tem acesso", true},
        {"bloqueado por outro", 7942, "not_maquina='OUTRA MAQUINA'",
         "Esse registro está bloqueado pelo computador \"OUTRA MAQUINA\" e, no momento, não pode ser "
         "acessado."},
        {"tipo sem confirmação", 7943, "not_ct=227",
         "Esse tipo de operação não pode ser transformado em nota."},
        // a down payment above the note is that refusal alone, not also one of the credit limit
        {"entrada maior que a nota", 7951, "not_entrada=150", "Valor da entrada maior que valor da nota."},
        {"limite excedido", 7952, "not_entrada=10", "O Limite de crédito desse cliente foi excedido.", false,
         u'N', "50"},
        // an electricity bill's key on a purchase of goods
        {"NF3e numa compra de mercadorias", 7953, "not_modelo='66',not_lan_emi='L',not_es='E',fis_cfop=1102",
         "A chave desta nota é de uma NF3e (modelo 66), a conta de energia elétrica, e o CFOP 1.102 não é de "
         "compra de energia elétrica. Uma compra de mercadorias se lança com a chave da NF-e (modelo 55)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().Limpa();
        Venda(c.id, c.extra);
        Direitos.fill(c.semDireito ? u'N' : u'S');
        status_ = c.status;
        ExecutaTeste(
            QStringLiteral("update cliente set p_limite=%1 where p_id=8090").arg(QLatin1String(c.limite)));
        Roteiro().EsperaMensagem(c.mensagem);
        TfrmNotaS f;
        f.ConfirmaNota(c.id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens().size(), 1) << Roteiro().Mensagens().join(" / ").toStdString();
        AindaOrcamento(c.id);
        EXPECT_TRUE(Nulo(QStringLiteral("select itn_reservado from itemns where not_id=%1").arg(c.id)));
        EXPECT_TRUE(f.cmdTN->isEnabled());
    }
}

// Neither the state's authoriser nor its SVC answers: nothing is numbered, and the user is told the sale
// stays a quote to be made a note later.
TEST_F(ConfirmacaoNota, AutoridadeForaDoArDeixaOrcamentoSemNumero) {
    Venda(7958);
    status_ = u'X';
    const qint64 antes = Gerador();
    Roteiro().EsperaMensagem(
        "Nota Fiscal eletrônica fora do ar.\r\rWeb Service da Sefaz fora do ar.\rSVC - SEFAZ Virtual de "
        "Contingência fora do ar.\r\rEssa NFe não poderá ser transmitida. Verifique também sua conexão com a "
        "internet.\r\rO orçamento continua sem número: transforme-o em nota quando o serviço voltar.");
    TfrmNotaS f;
    f.ConfirmaNota(7958, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    AindaOrcamento(7958);
    EXPECT_EQ(Gerador(), antes);
}

TEST_F(ConfirmacaoNota, NotaJaConfirmadaNadaMuda) {
    Venda(7944, "not_situacao='N',not_num=55");
    Roteiro().EsperaMensagem("Esta é uma nota já confirmada.");
    TfrmNotaS f;
    f.ConfirmaNota(7944, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contas(7944), 0);
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(10));
}

TEST_F(ConfirmacaoNota, SaldoInsuficienteNaoReserva) {
    Venda(7945);
    DefineSaldo(1, "ENSP", 1);
    // One message, which names the item and what it lacks.
    Roteiro().EsperaMensagem("Não é possível transformar esse orçamento em nota porque ele não pode ser "
                             "completamente reservado.");
    TfrmNotaS f;
    f.ConfirmaNota(7945, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_TRUE(Roteiro().Mensagens().front().contains("     ENSP-"))
        << Roteiro().Mensagens().front().toStdString();
    EXPECT_TRUE(Roteiro().Mensagens().front().contains(", Disponível 1, Faltam "));
    EXPECT_EQ(Campo(7945, "not_situacao"), "O");
    EXPECT_EQ(Contas(7945), 0);
    EXPECT_EQ(Campo(7945, "not_maquina"), "");
}

// The stock is checked before the authority is asked (a minute's wait when it doesn't answer): with the
// goods missing, the user learns it at once, and the authority, even out of the air, is never called.
TEST_F(ConfirmacaoNota, SaldoConferidoAntesDeConsultarAAutoridade) {
    Venda(7946);
    DefineSaldo(1, "ENSP", 1);
    status_ = u'X';
    int consultas = 0;
    NotaS::StatusServicoNFe = [&consultas](const QString&) {
        ++consultas;
        return QChar(u'X');
    };
    Roteiro().EsperaMensagem("Não é possível transformar esse orçamento em nota porque ele não pode ser "
                             "completamente reservado.");
    TfrmNotaS f;
    f.ConfirmaNota(7946, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_EQ(consultas, 0);
    EXPECT_EQ(Campo(7946, "not_situacao"), "O");
}

TEST_F(ConfirmacaoNota, SeriesIncompletas) {
    ExecutaTeste("delete from autorizacao_operacao");
    const QString pergunta =
        QStringLiteral("Deseja Confirmar essa Nota sem definição de nenhum Números de Série?");
    // No, or a wrong administrator's password: nothing is written and the lock is given back.
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        const int id = sim ? 7947 : 7946;
        Venda(id);
        ExecutaTeste(QStringLiteral("delete from ns_prod where not_id_s=%1").arg(id));
        Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
        Roteiro().RespondeSN(sim, pergunta);
        if (sim) AutorizaAdministrador(false);
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta(pergunta), "Não");
        AindaOrcamento(id);
        EXPECT_EQ(Campo(id, "not_maquina"), QString());
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Confirmar nota "
                             "sem números de série'")
                      .toInt(),
                  0);
    }
    // An administrator's authorization: the note goes without serials and says so in its observation, cut to
    // 100.
    Venda(7948, "not_obs='" + QString(90, u'X') + "'");
    const int solto = SerieProduto("ENSP", 7948, true);
    ExecutaTeste(QStringLiteral("delete from ns_prod where not_id_s=7948 and nsp_id<>%1").arg(solto));
    Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
    Roteiro().RespondeSN(true, pergunta);
    AutorizaAdministrador();
    NaoTransmite();
    TfrmNotaS f;
    f.ConfirmaNota(7948, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7948, "not_situacao"), "N");
    const QString obs = Campo(7948, "not_obs");
    EXPECT_TRUE(obs.startsWith("USUARIO " + UsuarioAtual + " NAO DEFINIU NS XXX")) << obs.toStdString();
    EXPECT_LE(obs.size(), 100);
    EXPECT_EQ(SeriesSaida(7948), 0);
    EXPECT_EQ(SituacaoProduto(solto), "E");
    EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Confirmar nota sem "
                         "números de série'")
                  .toInt(),
              1);
}

TEST_F(ConfirmacaoNota, BaseDoIPIDivergenteLiberaABloqueio) {
    Venda(7949);
    ExecutaTeste("update itemns set mat_ipi=10,itn_bc_ipi=99.99 where not_id=7949");
    Roteiro().EsperaMensagem(
        "Divergência no valor da Base de Cálculo do IPI para o item 1. Remova e adicione o "
        "item na nota.");
    TfrmNotaS f;
    f.ConfirmaNota(7949, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    AindaOrcamento(7949);
    EXPECT_EQ(Campo(7949, "not_maquina"), "");
}

TEST_F(ConfirmacaoNota, FalhaNaTransacaoDeixaOOrcamentoComoEstava) {
    Venda(7970);
    // The receivables' insert fails after the note's update, inside the same transaction.
    ExecutaTeste("create or alter trigger teste_conta_pr_falha for conta_pr before insert as begin if "
                 "(new.not_id=7970) then new.cpr_valor=1/0; end");
    const qint64 antes = Gerador();
    Roteiro().EsperaMensagem();
    TfrmNotaS f;
    f.ConfirmaNota(7970, false);
    ExecutaTeste("drop trigger teste_conta_pr_falha");
    EXPECT_FALSE(Roteiro().Pendentes());
    AindaOrcamento(7970);
    EXPECT_TRUE(Nulo("select not_status_xml from notas where not_id=7970"));
    EXPECT_EQ(Campo(7970, "not_obs"), "ENTREGAR CEDO");
    // The update that would have cleared the lock rolled back; the lock is given back all the same.
    EXPECT_EQ(Campo(7970, "not_maquina"), "");
    EXPECT_EQ(SituacaoProduto(ValorTeste("select min(nsp_id) from ns_prod where not_id_s=7970").toInt()),
              "EN");
    EXPECT_TRUE(f.cmdTN->isEnabled());
    EXPECT_GE(Gerador(), antes);
}

TEST_F(ConfirmacaoNota, FalhaNoEstoqueDeixaOOrcamentoComoEstava) {
    const QList<int> series = Venda(7975);
    const int fluxoAntes = ValorTeste("select count(*) from fluxo_novo").toInt();
    {
        FalhaNaLinha falha(QStringLiteral("fluxo_novo"), 1, QStringLiteral("insert"));
        Roteiro().EsperaMensagem("FLUXO_NOVO");
        TfrmNotaS f;
        f.ConfirmaNota(7975, false);
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    AindaOrcamento(7975);
    EXPECT_EQ(ValorTeste("select count(*) from fluxo_novo").toInt(), fluxoAntes);
    for (int s : series)
        EXPECT_EQ(SituacaoProduto(s), "EN");
}

// The other workstation's confirmation, its transaction still open while this one confirms: this one
// waits for the number it drew (or the quote it claimed) and starts again on what that one committed.
TEST_F(ConfirmacaoNota, DuasEstacoesNuncaTemOMesmoNumero) {
    Venda(7976);
    Venda(7977);
    SegundaEstacao b;
    b.AbertaAntesDaEscrita({QStringLiteral("update notas set not_situacao='N',not_maquina='',not_num=") +
                            ProximoNumeroNota(55, 1, Moeda()) + QStringLiteral(" where not_id=7977")},
                           QStringLiteral("PROXIMO_NUMERO_NOTA"));
    NaoTransmite();
    TfrmNotaS f;
    f.ConfirmaNota(7976, false);
    EXPECT_TRUE(b.Termina());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7976, "not_situacao"), "N");
    EXPECT_EQ(Campo(7977, "not_situacao"), "N");
    EXPECT_EQ(ValorTeste("select count(distinct not_num) from notas where not_id in(7976,7977)").toInt(), 2);
    EXPECT_EQ(
        Gerador(),
        ValorTeste("select max(cast(not_num as bigint)) from notas where not_id in(7976,7977)").toLongLong());
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(8)); // this one's exit; the other's write is its claim alone

    // The same quote on both: one confirmation, no accounts nor stock of this one.
    Venda(7978);
    b.AbertaAntesDaEscrita(
        {QStringLiteral("update notas set not_situacao='N',not_maquina='' where not_id=7978")},
        QStringLiteral("update notas"));
    Roteiro().EsperaMensagem("Esta é uma nota já confirmada.");
    f.ConfirmaNota(7978, false);
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(Campo(7978, "not_situacao"), "N");
    EXPECT_EQ(Contas(7978), 0);
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(8));
}

// The customer's limit holds against what other workstations do while a confirmation runs: an editor
// raising the quote's total after the first check, a confirmation of another note of the same customer
// during a question; and a lock taken over is named as the cause.
TEST_F(ConfirmacaoNota, DuasEstacoesLimiteDeCreditoNoQueAConfirmacaoGrava) {
    ExecutaTeste("update cliente set p_limite=100 where p_id=8090");
    // A quote of 90 (two units at 45), within the limit when the confirmation starts.
    const auto venda90 = [](int id) {
        Venda(id, "not_vp=90,not_vtotal=90");
        ExecutaTeste(QStringLiteral("update itemns set itn_prven=45 where not_id=%1").arg(id));
    };
    SegundaEstacao b;

    // An editor on the other workstation raises the total to 180, its transaction still open when the
    // confirmation starts: the confirmation waits for it and checks the limit on what it committed.
    venda90(7962);
    b.AbertaAntesDaEscrita({QStringLiteral("update notas set not_maquina=not_maquina where not_id=7962"),
                            QStringLiteral("update itemns set itn_prven=90 where not_id=7962"),
                            QStringLiteral("update notas set not_vp=180,not_vtotal=180 where not_id=7962")},
                           QStringLiteral("update notas"));
    Roteiro().EsperaMensagem("O Limite de crédito desse cliente foi excedido.");
    TfrmNotaS f;
    f.ConfirmaNota(7962, false);
    EXPECT_TRUE(b.Termina());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7962, "not_situacao"), "O");
    EXPECT_EQ(Contas(7962), 0);
    EXPECT_EQ(Campo(7962, "not_maquina"), "");

    // Two quotes of 60: the other workstation confirms one while this one asks about the other's serials.
    const QString pergunta =
        QStringLiteral("Deseja Confirmar essa Nota sem definição de nenhum Números de Série?");
    for (int id : {7963, 7964}) {
        Venda(id, "not_vp=60,not_vtotal=60");
        ExecutaTeste(QStringLiteral("update itemns set itn_prven=30 where not_id=%1").arg(id));
    }
    ExecutaTeste("delete from ns_prod where not_id_s=7963");
    Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().Durante([&b] {
        b.Faz([] {
            TfrmNotaS g;
            g.ConfirmaNota(7964, false);
        });
    });
    NaoTransmite();
    AutorizaAdministrador();
    Roteiro().EsperaMensagem("O Limite de crédito desse cliente foi excedido.");
    f.ConfirmaNota(7963, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7964, "not_situacao"), "N");
    EXPECT_EQ(Campo(7963, "not_situacao"), "O");
    EXPECT_EQ(Contas(7963), 0);
    EXPECT_EQ(Campo(7963, "not_maquina"), "");

    // The other workstation takes the lock over during the same question: the loser is told whose it is.
    ExecutaTeste("update cliente set p_limite=100000 where p_id=8090");
    Venda(7965);
    ExecutaTeste("delete from ns_prod where not_id_s=7965");
    Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().Durante([&b] {
        b.Faz([] {
            Bdfb->ExecSQL("update notas set not_maquina='OUTRO PC',not_conexao=null where not_id=7965");
        });
    });
    AutorizaAdministrador();
    Roteiro().EsperaMensagem("bloqueado pelo computador \"OUTRO PC\"");
    f.ConfirmaNota(7965, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7965, "not_situacao"), "O");
    EXPECT_EQ(Contas(7965), 0);
    EXPECT_EQ(Campo(7965, "not_maquina"), "OUTRO PC");
}

// "Confirmar" on a quote another workstation deleted meanwhile says so.
TEST_F(ConfirmacaoNota, OrcamentoApagadoEmOutraEstacaoAvisado) {
    Roteiro().EsperaMensagem("O registro foi apagado em outra estação.");
    TfrmNotaS f;
    f.ConfirmaNota(7966, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(f.cmdTN->isEnabled());
}

// The interstate ICMS sharing goes in once, with the note; the report to the web system that follows
// does not write it again outside the confirmation.
TEST_F(ConfirmacaoNota, PartilhaDoIcmsGravadaUmaVezComANota) {
    Venda(7986, "not_uf='RJ',cf_ie='ISENTO',fis_cfop=6108,not_bc_icms=100,not_v_icms=12");
    ExecutaTeste("update or insert into TA_CIDADE(CODIGO,UF,NOME)values(3304557,'RJ','RIO DE JANEIRO')"
                 "matching(CODIGO)");
    ExecutaTeste("update NOTAS_DEST set DEST_XMUN='Rio de Janeiro',DEST_IE=null where NOT_ID=7986");
    ExecutaTeste("update itemns set itn_bc_icms=100,itn_icms=12,itn_vicms=12 where not_id=7986");
    ExecutaTeste("recreate sequence teste_partilha");
    ExecutaTeste("create or alter trigger teste_partilha for notas_c101 after insert as declare n bigint; "
                 "begin if (new.not_id=7986) then n=gen_id(teste_partilha,1); end");
    NaoTransmite();
    TfrmNotaS f;
    f.ConfirmaNota(7986, false);
    const int gravacoes = ValorTeste("select gen_id(teste_partilha,0) from rdb$database").toInt();
    ExecutaTeste("drop trigger teste_partilha");
    ExecutaTeste("drop sequence teste_partilha");
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7986, "not_situacao"), "N");
    EXPECT_EQ(ValorTeste("select count(*) from notas_c101 where not_id=7986").toInt(), 1);
    EXPECT_EQ(gravacoes, 1);
    ExecutaTeste("delete from notas_c101 where not_id=7986");
}

TEST_F(ConfirmacaoNota, BloqueioDestaMaquinaPassa) {
    Venda(7973, "not_maquina=" + Aspas(NomeComputador().left(15)));
    NaoTransmite();
    TfrmNotaS f;
    f.ConfirmaNota(7973, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7973, "not_situacao"), "N");
    EXPECT_EQ(Campo(7973, "not_maquina"), "");
}

TEST_F(ConfirmacaoNota, EmTransitoNaoMovimentaMasSerieDoisSim) {
    Venda(7974);
    Venda(7975, "not_serie=2");
    TfrmNotaS f;
    NaoTransmite();
    f.ConfirmaNota(7974, true);
    EXPECT_EQ(Campo(7974, "not_situacao"), "N");
    EXPECT_EQ(Campo(7974, "not_posicao"), "T");
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(10));
    EXPECT_TRUE(Nulo("select itn_reservado from itemns where not_id=7974"));
    NaoTransmite();
    f.ConfirmaNota(7975, true);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7975, "not_posicao"), "S");
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(8));
}

TEST_F(ConfirmacaoNota, ImportacaoFicaEmTransitoSemPerguntar) {
    Nota(7976, "p_id=8090,est_id=1,not_vp=100,not_vtotal=100,not_es='E',not_ct=101,fis_cfop=3102,not_uf='EX',"
               "not_tipo='C',nat_op_id=1,not_di='24/0123456-7',not_data_di='2024-03-01'");
    // the seller abroad, with the country its XML names
    ExecutaTeste("update cliente set p_pais='ESTADOS UNIDOS' where p_id=8090");
    ExecutaTeste(
        "insert into NOTAS_DEST(NOT_ID,DEST_XNOME,DEST_XLGR,DEST_NRO,DEST_XBAIRRO,DEST_XMUN,DEST_CPAIS)"
        "values(7976,'FORNECEDOR','MAIN STREET','1','DOWNTOWN','MIAMI','2496')");
    const int item = Item(7976, {.quant = 2, .prven = 50, .mat = "ENSP"});
    ExecutaTeste(QStringLiteral("update itemns set pis_cst='98',cof_cst='98' where itn_id=%1").arg(item));
    const int serie = SerieProduto("ENSP", 7976, false);
    // its declaration by road, whose addition lacks its manufacturer (MOC 4.00 I27 cFabricante)
    ExecutaTeste("insert into di(di_id,di_numero,di_data,di_situacao,di_local_desemb,di_uf_desemb,"
                 "di_data_desemb,di_via_transp,di_intermedio)values(7976,'24/1234567-8','2024-05-10','F',"
                 "'URUGUAIANA','RS','2024-05-12',7,1)");
    ExecutaTeste("insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ii)values(7976,7976,1,8090,0)");
    ExecutaTeste("insert into di_item(dii_id,ad_id,mat_id,dii_quant)values(7976,7976,'ENSP',2)");
    ExecutaTeste("update itemns set dii_id=7976 where not_id=7976");
    TfrmNotaS f;
    // refused in words before a number is spent
    Roteiro().EsperaMensagem(QString::fromUtf8("o fabricante da adição 1"));
    f.ConfirmaNota(7976, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_NE(Campo(7976, "not_situacao"), "N");
    EXPECT_EQ(Campo(7976, "coalesce(not_num,0)"), "0");

    ExecutaTeste("update di_adicao set ad_fabricante='FAB-1' where ad_id=7976");
    NaoTransmite();
    f.ConfirmaNota(7976, false);
    ExecutaTeste("delete from di where di_id=7976");
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7976, "not_situacao"), "N");
    EXPECT_EQ(Campo(7976, "not_posicao"), "T");
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(10));
    EXPECT_EQ(SituacaoProduto(serie), "0");
}

// A return names what it returns; a future sale's delivery its billing note (RICMS/BA art. 338 IV).
TEST_F(ConfirmacaoNota, SemAReferenciaObrigatoriaAbreOsDocumentos) {
    const struct {
        int id;
        const char* nota;
        const char* mensagem;
    } casos[] = {
        {7977, "fis_cfop=5202", "Em nota de devolução é obrigatório definir os documentos referenciado."},
        {7989, "fis_cfop=5117,not_ct=211",
         "Na remessa de venda para entrega futura é obrigatório referenciar a nota de simples faturamento."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        Venda(c.id, QString::fromUtf8(c.nota));
        FormulariosRoteiro formularios;
        int aberta = 0;
        formularios.Espera([&](QDialog& f) {
            if (auto* r = qobject_cast<TfrmNotasDocRef*>(&f)) aberta = r->not_id_local;
            return int(QDialog::Rejected);
        });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        TfrmNotaS f;
        f.ConfirmaNota(c.id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(aberta, c.id);
        AindaOrcamento(c.id);
        EXPECT_EQ(Campo(c.id, "not_maquina"), "");
    }
}

TEST_F(ConfirmacaoNota, LimitesDaNFCe) {
    const struct {
        const char* caso;
        const char* total;
        const char* pago;
        bool identificado;
        QString mensagem;
    } casos[] = {
        {"teto exato", "200000", "200000", true, {}},
        {"acima do teto", "200000.01", "200000.01", true,
         "NFC-e não aceita valor total superior a R$ 200.000,00"},
        {"sem identificação no limite", "10000", "10000", false, {}},
        {"sem identificação acima", "10000.01", "10000.01", false,
         "NFC-e não aceita valor total superior a R$ 10.000,00 para consumidor sem identificação."},
        {"pagamento um centavo menor", "150", "149.99", false,
         "Total de pagamentos diferente do total da NFC-e."},
    };
    Nota(7978, "not_modelo='65'");
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf)values(7978,'12345678909')");
    Nota(7979, "not_modelo='65'");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int id = c.identificado ? 7978 : 7979;
        AlteraNota(id, QStringLiteral("not_vtotal=%1").arg(QLatin1String(c.total)));
        ExecutaTeste(QStringLiteral("delete from notas_pag where not_id=%1").arg(id));
        ExecutaTeste(QStringLiteral("insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values((select "
                                    "coalesce(max(npg_id),0)+1 from notas_pag),%1,1,%2)")
                         .arg(id)
                         .arg(QLatin1String(c.pago)));
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(NotaS::ConfereValoresNFCe(id), c.mensagem.isEmpty());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(ConfirmacaoNota, ObservacaoComAspasNaoQuebraATransacao) {
    Venda(7980, "not_obs='RUA D''AGUA \"FUNDOS\"'");
    NaoTransmite();
    TfrmNotaS f;
    f.ConfirmaNota(7980, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7980, "not_situacao"), "N");
    EXPECT_EQ(Campo(7980, "not_obs"), "RUA DAGUA FUNDOS");
    EXPECT_EQ(Contas(7980), 1);
}

TEST_F(ConfirmacaoNota, BotaoEMenuEmTransitoDaTela) {
    Venda(7981);
    TfrmNotaS f;
    ASSERT_TRUE(f.Reposiciona(7981));
    {
        AutorizacaoAutomatica operador(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f.Item("Transformar em Nota Deixando em  TRÂNSITO")->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        AindaOrcamento(7981);
    }
    {
        AutorizacaoAutomatica operador(true);
        NaoTransmite();
        f.Item("Transformar em Nota Deixando em  TRÂNSITO")->trigger();
        EXPECT_EQ(operador.operacoes.size(), 1);
    }
    EXPECT_EQ(Campo(7981, "not_situacao"), "N");
    EXPECT_EQ(Campo(7981, "not_posicao"), "T");

    Venda(7982);
    f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    ASSERT_TRUE(f.Reposiciona(7982));
    NaoTransmite();
    f.cmdTN->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7982, "not_posicao"), "S");
    EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Notas));
    EXPECT_EQ(f.NotaSelecionada(), 7982);
}

// Left in transit from the menu, the note records its authorization with its confirmation only: the
// quote's lock is taken before and given back after, and neither a wrong password nor a confirmation that
// fails leaves a record.
TEST_F(ConfirmacaoNota, ConfirmarEmTransitoRegistraAutorizacaoSoComAConfirmacao) {
    enum class Fim { SenhaErrada, Falhou, Feita };
    const QString nome = NomeOperacao(OperacaoGuardada::ConfirmarNotaEmTransito);
    int id = 7953;
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        Venda(++id);
        TfrmNotaS f;
        ASSERT_TRUE(f.Reposiciona(id));
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("CONTA_PR"), 1, QStringLiteral("insert"));
                Roteiro().EsperaMensagem();
            }
            if (fim == Fim::Feita) NaoTransmite();
            f.Item("Transformar em Nota Deixando em  TRÂNSITO")->trigger();
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        if (feita) {
            EXPECT_EQ(Campo(id, "not_situacao"), "N");
            EXPECT_EQ(Campo(id, "not_posicao"), "T");
        } else {
            AindaOrcamento(id);
        }
        EXPECT_EQ(Campo(id, "not_maquina"), "");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo containing '%2'")
                           .arg(nome)
                           .arg(id))
                .toInt(),
            feita ? 1 : 0);
        Roteiro().Limpa();
    }
    // The button confirms without asking anything of an administrator.
    Venda(7957);
    TfrmNotaS f;
    f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    ASSERT_TRUE(f.Reposiciona(7957));
    {
        AutorizacaoAutomatica administrador(true);
        NaoTransmite();
        f.cmdTN->click();
        EXPECT_TRUE(administrador.operacoes.isEmpty());
    }
    EXPECT_EQ(Campo(7957, "not_situacao"), "N");
    EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), 1);
}

TEST_F(ConfirmacaoNota, EntradaComSubstituicaoPedeAInscricao) {
    const auto compra = [](int id) {
        Nota(id, "p_id=8090,est_id=1,not_vp=100,not_vtotal=100,not_es='E',not_ct=101,fis_cfop=1102,"
                 "not_lan_emi='L',not_tipo='C',not_num=1234");
        Item(id, {.quant = 2, .prven = 50, .cst = "060", .mat = "ENSN"});
        ExecutaTeste(QStringLiteral("update itemns set itn_cfop=1102 where not_id=%1").arg(id));
    };
    compra(7983);
    Roteiro().Cancela(TipoDialogo::PedeTexto, "Informe a Insc. Estadual Subst. Tributário:");
    TfrmNotaS f;
    f.ConfirmaNota(7983, false);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "ISENTO", "Informe a Insc. Estadual Subst. Tributário:");
    Roteiro().EsperaMensagem("Inscrição do Substituto Tributário inválida.");
    f.ConfirmaNota(7983, false);
    EXPECT_EQ(Campo(7983, "not_situacao"), "O");
    EXPECT_EQ(Campo(7983, "not_iest"), "");

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "12.345-6",
                            "Informe a Insc. Estadual Subst. Tributário:");
    f.ConfirmaNota(7983, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7983, "not_iest"), "123456");
    EXPECT_EQ(Campo(7983, "not_situacao"), "N");
    EXPECT_EQ(Campo(7983, "not_posicao"), "E");
    EXPECT_EQ(Numero("select not_num from notas where not_id=7983"), 1234);
    EXPECT_TRUE(Nulo("select not_status_xml from notas where not_id=7983"));
    EXPECT_EQ(Saldo(1, "ENSN"), Moeda(12));
    EXPECT_EQ(TextoChar("select cpr_tipo from conta_pr where not_id=7983"), "P");
}

TEST_F(ConfirmacaoNota, DiferencaDeTotaisSoPassaComASenha) {
    ExecutaTeste("delete from autorizacao_operacao");
    Venda(7984, "not_vp=120,not_vtotal=120");
    TfrmNotaS f;
    {
        AutorizacaoAutomatica operador(false);
        Roteiro().EsperaMensagem("Diferença detectada. Corrija o orçamento.");
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f.ConfirmaNota(7984, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        AindaOrcamento(7984);
        EXPECT_EQ(Campo(7984, "not_maquina"), "");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Confirmar "
                             "orçamento com diferenças entre nota e itens'")
                      .toInt(),
                  0);
    }
    {
        // Authorized, the quote's reservation written, then the confirmation fails: nothing is recorded.
        AutorizacaoAutomatica operador(true);
        FalhaNaLinha falha(QStringLiteral("fluxo_novo"), 1, QStringLiteral("insert"));
        Roteiro().EsperaMensagem("Diferença detectada. Corrija o orçamento.");
        Roteiro().EsperaMensagem("FLUXO_NOVO");
        f.ConfirmaNota(7984, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        AindaOrcamento(7984);
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), 0);
    }
    AutorizacaoAutomatica operador(true);
    Roteiro().EsperaMensagem("Diferença detectada. Corrija o orçamento.");
    NaoTransmite();
    f.ConfirmaNota(7984, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7984, "not_situacao"), "N");
    EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Confirmar orçamento "
                         "com diferenças entre nota e itens'")
                  .toInt(),
              1);
}

TEST_F(ConfirmacaoNota, NFCeSemSefazVaiParaContingenciaSemContas) {
    Venda(7985, "not_modelo='65'");
    ExecutaTeste(
        "insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values((select coalesce(max(npg_id),0)+1 "
        "from notas_pag),7985,1,100)");
    status_ = u'X';
    // an NFC-e is sent at once, unasked; this user may confirm but not send, so the send stops at its
    // rights test and the note waits at status 1
    Direitos[0] = u'N';
    Direitos[30] = u'N';
    Roteiro().EsperaMensagem(MsgSemAcesso);
    TfrmNotaS f;
    f.ConfirmaNota(7985, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaTransmissao), "");
    EXPECT_EQ(Campo(7985, "not_status_xml"), "1");
    EXPECT_TRUE(f.chbOFF->isChecked());
    EXPECT_EQ(Campo(7985, "not_contingencia"), "S");
    EXPECT_EQ(Campo(7985, "not_situacao"), "N");
    EXPECT_EQ(Contas(7985), 0);
    EXPECT_EQ(Saldo(1, "ENSP"), Moeda(8));
}

// Without a certificate nothing is signed, so nothing is numbered: the NF-e, the off-line NFC-e and the
// NFC-e whose authority is down stay quotes, with one message that says where the certificate goes.
TEST_F(ConfirmacaoNota, SemCertificadoNadaNumeradoEUmaSoMensagem) {
    EncerraSessaoNFe();
    QFile::remove(plataforma::MapeiaCaminho(ArquivoCertificadoEmpresa()));
    ApagaPastaTeste(PastaCertificadosTeste());
    const struct {
        const char* caso;
        int id;
        const char* extra;
        bool offline;
        QChar status;
    } casos[] = {
        {"NF-e", 7986, "", false, u'N'},
        {"NFC-e off-line", 7987, "not_modelo='65'", true, u'N'},
        {"NFC-e sem autorizador", 7988, "not_modelo='65'", false, u'X'},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Venda(c.id, QLatin1String(c.extra));
        ExecutaTeste(QStringLiteral("insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values((select "
                                    "coalesce(max(npg_id),0)+1 from notas_pag),%1,1,100)")
                         .arg(c.id));
        status_ = c.status;
        const qint64 gerador = Gerador();
        TfrmNotaS f;
        f.chbOFF->setChecked(c.offline);
        Roteiro().EsperaMensagem(QStringLiteral("Nenhum certificado digital encontrado em"));
        f.ConfirmaNota(c.id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        const QStringList vistas = Roteiro().Mensagens();
        ASSERT_EQ(vistas.size(), 1) << vistas.join(" | ").toStdString();
        EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Nenhum certificado digital encontrado em ") +
                                         PastaCertificadosTeste()));
        EXPECT_TRUE(vistas[0].contains(QStringLiteral(".pfx")));
        EXPECT_TRUE(vistas[0].contains(QStringLiteral("[NFe] PastaCertificados")));
        AindaOrcamento(c.id);
        EXPECT_TRUE(Nulo(QStringLiteral("select not_xml from notas where not_id=%1").arg(c.id)));
        EXPECT_EQ(Gerador(), gerador);
        ExecutaTeste(QStringLiteral("delete from notas_pag where not_id=%1").arg(c.id));
        Roteiro().Limpa();
    }
}

// An NFC-e can't be signed without the security code: refused before its number, like the certificate.
TEST_F(ConfirmacaoNota, NFCeSemCSCRecusadaAntesDeNumerar) {
    for (const char* ambiente : {"_1_", "_2_"})
        ConfiguraInstalacao(QStringLiteral("NFCeCSC/") + CNPJEmpresa.left(8) + QLatin1String(ambiente) +
                                QStringLiteral("Token"),
                            {});
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "off-line" : "on-line");
        const int id = offline ? 7991 : 7992;
        Venda(id, "not_modelo='65'");
        ExecutaTeste(QStringLiteral("insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values((select "
                                    "coalesce(max(npg_id),0)+1 from notas_pag),%1,1,100)")
                         .arg(id));
        TfrmNotaS f;
        f.chbOFF->setChecked(offline);
        Roteiro().EsperaMensagem(QStringLiteral("Código CSC não definido."));
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_EQ(Roteiro().Mensagens().size(), 1);
        EXPECT_TRUE(Roteiro().Mensagens()[0].contains(QStringLiteral("[NFCeCSC]")));
        AindaOrcamento(id);
        EXPECT_TRUE(Nulo(QStringLiteral("select not_xml from notas where not_id=%1").arg(id)));
        EXPECT_TRUE(Nulo(QStringLiteral("select not_status_xml from notas where not_id=%1").arg(id)));
        ExecutaTeste(QStringLiteral("delete from notas_pag where not_id=%1").arg(id));
        Roteiro().Limpa();
    }
}

// An item under substitution whose NCM is in the CEST annexes (Convênio ICMS 142/2018), its product
// without a CEST of its own, is refused in words before the note is numbered, naming the product: the
// authority refuses it (NT 2015.003), and the XML once guessed a code from the NCM instead.
TEST_F(ConfirmacaoNota, SubstituicaoSemCestDoProdutoRecusadaAntesDeNumerar) {
    ExecutaTeste("insert into ta_cest(id,codigo,ncm)values(990001,'2105300','84713012')");
    const qint64 antes = Gerador();
    Venda(7961);
    ExecutaTeste("update itemns set cst_id='060' where not_id=7961");
    Roteiro().EsperaMensagem(QStringLiteral("estes produtos não têm CEST no cadastro"));
    TfrmNotaS f;
    f.ConfirmaNota(7961, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    ASSERT_EQ(Roteiro().Mensagens().size(), 1) << Roteiro().Mensagens().join(" / ").toStdString();
    EXPECT_TRUE(Roteiro().Mensagens()[0].contains(QStringLiteral("ENSP (NCM 8471.30.12)")))
        << Roteiro().Mensagens()[0].toStdString();
    AindaOrcamento(7961);
    EXPECT_EQ(Gerador(), antes);
    ExecutaTeste("delete from ta_cest where id=990001");
}

// An item whose IPI CST is an isenção (52) states a legal enquadramento code of 301 to 399 (NT 2015.002,
// rejection 388): without one, or with one of another group, the note is refused in words before it is
// numbered, naming the product and what to fill; it once went with 999, which the authority refuses.
TEST_F(ConfirmacaoNota, IsencaoDoIpiSemEnquadramentoRecusadaAntesDeNumerar) {
    const struct {
        const char* guardado;
        const char* diz;
    } casos[] = {
        {"null", "O CST do IPI 52 (isenção) pede um código de enquadramento legal de 301 a 399, e o ítem não "
                 "tem nenhum."},
        {"'101'", "de 301 a 399, e o ítem tem 101."},
    };
    // a company that makes goods: every item states its IPI
    ExecutaTeste("update config set pro_industrial='S'");
    int id = 7967;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.guardado);
        const qint64 antes = Gerador();
        Venda(id);
        ExecutaTeste(QStringLiteral("update itemns set cst_ipi='52',cenq_ipi=%1 where not_id=%2")
                         .arg(QLatin1String(c.guardado))
                         .arg(id));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.diz));
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_EQ(Roteiro().Mensagens().size(), 1) << Roteiro().Mensagens().join(" / ").toStdString();
        const QString texto = Roteiro().Mensagens()[0];
        EXPECT_TRUE(texto.startsWith(QStringLiteral("A nota não pode ser numerada"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("ENSP: O CST do IPI 52 (isenção)"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Informe o enquadramento legal do IPI nos impostos de cada "
                                                  "ítem")))
            << texto.toStdString();
        AindaOrcamento(id);
        EXPECT_EQ(Gerador(), antes);
        Roteiro().Limpa();
        ++id;
    }
}

// A note confirmed in transit, as the XML lot and the lot of duplicates' returns confirm theirs, is refused
// in words before it is numbered for what its items lack, as on the button: the CEST of a product under
// substitution (NT 2015.003) and the IPI's legal enquadramento of its CST (NT 2015.002).
TEST_F(ConfirmacaoNota, FaltasDosItensRecusadasNaConfirmacaoEmTransito) {
    const struct {
        const char* caso;
        const char* item;
        const char* diz;
    } casos[] = {
        {"sem CEST", "cst_id='060'", "estes produtos não têm CEST no cadastro"},
        {"sem enquadramento", "cst_ipi='52',cenq_ipi=null",
         "ENSP: O CST do IPI 52 (isenção) pede um código de enquadramento legal de 301 a 399"},
    };
    ExecutaTeste("insert into ta_cest(id,codigo,ncm)values(990002,'2105300','84713012')");
    const QString industrial = TextoChar(QStringLiteral("select pro_industrial from config"));
    // a company that makes goods: every item states its IPI
    ExecutaTeste("update config set pro_industrial='S'");
    int id = 7906;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 antes = Gerador();
        Venda(id);
        ExecutaTeste(
            QStringLiteral("update itemns set %1 where not_id=%2").arg(QLatin1String(c.item)).arg(id));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.diz));
        TfrmNotaS f;
        f.ConfirmaNota(id, true);
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_EQ(Roteiro().Mensagens().size(), 1) << Roteiro().Mensagens().join(" / ").toStdString();
        EXPECT_TRUE(Roteiro().Mensagens()[0].startsWith(QStringLiteral("A nota não pode ser numerada")))
            << Roteiro().Mensagens()[0].toStdString();
        AindaOrcamento(id);
        EXPECT_EQ(Gerador(), antes);
        Roteiro().Limpa();
        ++id;
    }
    ExecutaTeste(QStringLiteral("update config set pro_industrial=%1")
                     .arg(industrial.isEmpty() ? QStringLiteral("null") : u'\'' + industrial + u'\''));
    ExecutaTeste("delete from ta_cest where id=990002");
}

TEST_F(ConfirmacaoNota, OfertaDeTransmissaoSoDaNotaEmitida) {
    // a user who may confirm but not send: the send, when it comes, stops at its rights test
    const struct {
        const char* caso;
        const char* extra;
        bool interruptor;
        bool pergunta;
        bool envia;
    } casos[] = {
        {"perguntada", "", false, true, false},
        {"sem perguntar pelo interruptor", "", true, false, true},
        {"de XML importado", "not_xml_importado='S',not_num=88", false, false, true},
        {"lançada nunca", "not_lan_emi='L',not_num=77", false, false, false},
    };
    int id = 7950;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Venda(id, QLatin1String(c.extra));
        Direitos.fill(u'S');
        Direitos[0] = u'N';
        Direitos[30] = u'N';
        std::optional<InterruptorTeste> interruptor;
        if (c.interruptor) interruptor.emplace(QStringLiteral("RegraTransmiteSemPerguntar"), CNPJEmpresa);
        if (c.pergunta) NaoTransmite();
        if (c.envia) Roteiro().EsperaMensagem(MsgSemAcesso);
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaTransmissao), c.pergunta ? "Sim" : "");
        EXPECT_EQ(Campo(id, "not_situacao"), "N");
        Roteiro().Limpa();
        ++id;
    }
}

TEST_F(ConfirmacaoNota, GruposDasOperacoes) {
    using G = NotaS::GrupoConfirmacao;
    const struct {
        int ct;
        G grupo;
        bool saidaSerie, entradaSerie;
    } casos[] = {
        {101, G::E, false, true},       {104, G::E, false, true},       {105, G::A, false, false},
        {118, G::A, false, false},      {119, G::E, false, true},       {122, G::E, false, true},
        {124, G::E, false, false},      {203, G::D, true, false},       {215, G::D, true, false},
        {244, G::D, false, false},      {207, G::B, false, false},      {209, G::C, false, false},
        {227, G::Nenhum, false, false}, {240, G::Nenhum, false, false}, {125, G::A, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ct);
        EXPECT_EQ(NotaS::GrupoOperacao(c.ct), c.grupo);
        EXPECT_EQ(NotaS::SaidaComSerie(c.ct), c.saidaSerie);
        EXPECT_EQ(NotaS::EntradaComSerie(c.ct), c.entradaSerie);
    }
}

} // namespace
