// The periodic database test of a running session: the version stamp kept by the server copy, client
// copies that must wait for the server, the self-update offered at activation only, and the clocks.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/rotina_em_curso.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/mdmo.h"
#include "shell/mdmo_backup.h"
#include "shell/mdmo_interno.h"
#include "tests/shell/base_instalada.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"

#include <QTimer>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

const QDate Atual = DataVersaoPrograma();

struct CasoTeste {
    const char* nome;
    bool cliente;
    QDate carimbo; // written once the session runs; invalid is NULL
    bool mostraprimeira;
    bool segue;
    QDate carimboDepois;
    bool ofereceAtualizacao;
    QString mensagem;
};

class TesteDoBanco : public InicioTeste {
protected:
    void IniciaSessao(bool cliente) {
        if (cliente)
            ConfiguraCliente();
        else
            ConfiguraServidor();
        ASSERT_TRUE(Inicia().Continua());
        ASSERT_FALSE(modulo->timU->isActive()) << "o teste periódico só começa depois do primeiro teste";
    }
};

} // namespace

TEST_F(TesteDoBanco, ServidorCarimbaClienteAtrasadoEncerraEVersaoNovaSoNaAtivacao) {
    const CasoTeste casos[] = {
        {"servidor novo carimba", false, VersaoAntiga, true, true, Atual, false, {}},
        {"servidor carimba carimbo vazio", false, QDate(), false, true, Atual, false, {}},
        {"servidor em dia", false, Atual, true, true, Atual, false, {}},
        {"cliente novo encerra na ativacao", true, VersaoAntiga, true, false, VersaoAntiga, false,
         MsgAtualizarPrimeiroNoServidor},
        {"cliente novo encerra no teste periodico", true, VersaoAntiga, false, false, VersaoAntiga, false,
         MsgAtualizarPrimeiroNoServidor},
        {"versao nova na rede oferecida na ativacao", false, VersaoNova, true, false, VersaoNova, true,
         MsgAtualizadoEmOutraMaquina},
        {"cliente antigo oferecido na ativacao", true, VersaoNova, true, false, VersaoNova, true,
         MsgAtualizadoEmOutraMaquina},
        {"versao nova na rede segue no teste periodico",
         false,
         VersaoNova,
         false,
         true,
         VersaoNova,
         false,
         {}},
    };
    for (const CasoTeste& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        IniciaSessao(c.cliente);
        DefineCarimbo(c.carimbo);
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);

        const bool segue = modulo->TestaDataBase(c.mostraprimeira);

        EXPECT_EQ(segue, c.segue);
        EXPECT_EQ(modulo->timU->isActive(), c.segue);
        EXPECT_EQ(modulo->timU->interval(), 240000);
        EXPECT_EQ(Carimbo(), c.carimboDepois);
        EXPECT_EQ(atualizacoesOferecidas, c.ofereceAtualizacao ? 1 : 0);
        // A client copy newer than the database ends the session as a failure.
        const bool encerra = !c.segue && !c.ofereceAtualizacao;
        EXPECT_EQ(fimPedido, encerra ? 1 : 0);
        EXPECT_EQ(modulo->CodigoSaida, encerra ? SaidaFalha : SaidaNormal);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// A newer program's upkeep records its level while this session runs (its upkeep saw no older workstation:
// this one started right after). From the next test on, timed or not, the session writes nothing more,
// every way of writing refused in the same words, told once.
TEST_F(TesteDoBanco, SessaoDeixaDeGravarQuandoOBancoPassaDoSeuNivel) {
    IniciaSessao(false);
    ASSERT_TRUE(modulo->TestaDataBase(true));
    const QString escreve = QStringLiteral("update CONFIG set PRO_DATA_SPEDC_AUTO='2026-01-02'");
    const QString escrito =
        QStringLiteral("select count(*) from CONFIG where PRO_DATA_SPEDC_AUTO is not null");
    ExecutaNaBase(QStringLiteral("update CONFIG set PRO_DATA_SPEDC_AUTO=null"));
    DefineNivelEstrutura(NivelEstruturaPrograma + 1);

    Roteiro().EsperaMensagem(MsgEstruturaMaisNovaNaoGrava);
    EXPECT_TRUE(modulo->TestaDataBase(false));
    EXPECT_TRUE(modulo->TestaDataBase(false));
    EXPECT_FALSE(Roteiro().Pendentes());

    QString erro;
    EXPECT_FALSE(Bdfb->ExecSQLCalado({escreve}, erro));
    EXPECT_EQ(erro, MsgEstruturaMaisNovaNaoGrava);
    QStringList lista{escreve};
    Roteiro().EsperaMensagem(MsgEstruturaMaisNovaNaoGrava);
    EXPECT_FALSE(Bdfb->ExecSQLList(lista));
    Roteiro().EsperaMensagem(MsgEstruturaMaisNovaNaoGrava);
    EXPECT_THROW(Bdfb->ExecSQL(escreve), AbortaSilencioso);
    Roteiro().EsperaMensagem(MsgEstruturaMaisNovaNaoGrava);
    EXPECT_THROW(
        {
            TransacaoBanco t;
            t.Executa(escreve);
            t.Confirma();
        },
        AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(ValorNaBase(escrito).toInt(), 0);
    DefineNivelEstrutura(NivelEstruturaPrograma);
}

TEST_F(TesteDoBanco, ServidorRepeteOCarimboQueNaoFicou) {
    IniciaSessao(false);
    DefineCarimbo(VersaoAntiga);
    ASSERT_TRUE(modulo->TestaDataBase(true));
    ASSERT_EQ(Carimbo(), Atual);

    // Another copy stamped an older version meanwhile: the next timed test puts it back.
    DefineCarimbo(VersaoAntiga);
    EXPECT_TRUE(modulo->TestaDataBase(false));
    EXPECT_EQ(Carimbo(), Atual);
}

// The stamp was read older; before it is written, a copy of a newer version stamps its own. Written over,
// the stamp went back and copies older than the newest ran on against its structure.
TEST_F(TesteDoBanco, CarimboNuncaVoltaParaUmaVersaoMaisAntiga) {
    IniciaSessao(false);
    const struct {
        QDate noBanco;
        QDate depois;
    } casos[] = {
        {VersaoNova, VersaoNova},
        {Atual, Atual},
        {VersaoAntiga, Atual},
        {QDate(), Atual},
    };
    for (const auto& c : casos) {
        DefineCarimbo(c.noBanco);
        GravaCarimboVersao();
        EXPECT_EQ(Carimbo(), c.depois) << c.noBanco.toString("dd/MM/yyyy").toStdString();
    }
}

TEST_F(TesteDoBanco, AtualizaORelogioSemContarComoAtividade) {
    IniciaSessao(false);
    const QDateTime ultimaAtividade = QDateTime::currentDateTime().addSecs(-3600);
    Bdfb->UltimaAtividade = ultimaAtividade;
    DataHoraServidor = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    DefineCarimbo(VersaoAntiga);

    ASSERT_TRUE(modulo->TestaDataBase(false));

    EXPECT_LT(std::abs(DataHoraServidor.secsTo(AgoraEmpresa())), 120);
    // Otherwise a session left open would never reach the idle limit.
    EXPECT_EQ(Bdfb->UltimaAtividade, ultimaAtividade);
}

// The periodic test's tick in the middle of another routine (its transaction open on the session's
// connection, or its wait letting the events run) leaves everything for the next tick: the stamp's write,
// the clock the routine goes on with, any message.
TEST_F(TesteDoBanco, TestePeriodicoEsperaARotinaEmCurso) {
    IniciaSessao(false);
    ASSERT_TRUE(modulo->TestaDataBase(true));
    for (bool transacao : {true, false}) {
        SCOPED_TRACE(transacao ? "transacao aberta" : "espera");
        DefineCarimbo(VersaoAntiga);
        DataHoraServidor = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
        {
            std::optional<TransacaoBanco> t;
            std::optional<EventosDentroDeRotina> espera;
            if (transacao)
                t.emplace();
            else
                espera.emplace();
            modulo->timUTimer();
        }
        EXPECT_EQ(Carimbo(), VersaoAntiga);
        EXPECT_EQ(DataHoraServidor, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        EXPECT_TRUE(modulo->timU->isActive());
    }
    modulo->timUTimer();
    EXPECT_EQ(Carimbo(), Atual);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(TesteDoBanco, DesenvolvedorLembradoTresVezesDaTabelaIBPT) {
    qputenv("ZORB_DESENVOLVEDOR", "1");
    IniciaSessao(false);
    for (int i = 0; i < 3; ++i)
        Roteiro().EsperaMensagem(QStringLiteral("Atualizar Tabela IBPT."));

    EXPECT_TRUE(modulo->TestaDataBase(false));

    ASSERT_EQ(Roteiro().Mostrados().size(), 3u);
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        EXPECT_EQ(p.segundos, 5);
}

TEST_F(TesteDoBanco, RelogioDaSessaoEONomeDoBackupNoDiaDoEstadoComAMaquinaEmUTC) {
    IniciaSessao(false);
    // 01:30 of the 15th in UTC: the 14th on the clock of each state.
    const struct {
        const char* uf;
        QDateTime agora;
        const char* backup;
    } casos[] = {
        {"SE", QDateTime(QDate(2026, 12, 14), QTime(22, 30)), "BK_Zorb_20261214_2230"},
        {"AM", QDateTime(QDate(2026, 12, 14), QTime(21, 30)), "BK_Zorb_20261214_2130"},
        {"AC", QDateTime(QDate(2026, 12, 14), QTime(20, 30)), "BK_Zorb_20261214_2030"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        RelogioFixo relogio(InstanteVirada, QString::fromLatin1(c.uf));
        ASSERT_TRUE(modulo->TestaDataBase(false));
        EXPECT_EQ(DataHoraServidor, c.agora);
        EXPECT_EQ(NomeArquivoBackup(QStringLiteral("Zorb"), DataHoraServidor), QLatin1String(c.backup));
    }
}
