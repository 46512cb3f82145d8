// The gateway's idle rule, the lost-connection exit and the physical backup.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

QString MarcaInstancia() {
    return plataforma::PastaTemp() + '/' + QCoreApplication::applicationName() + QStringLiteral(".instancia");
}

void CriaMarcaInstancia() {
    QFile marca(MarcaInstancia());
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.write("1\r\n");
}

// A gateway of its own on a second connection, with a clock the test moves and an exit it records.
class GatewayDeTeste : public ::testing::Test {
protected:
    void SetUp() override {
        conexao = NovaConexaoTeste();
        gateway = std::make_unique<TBdfb>(conexao, true);
        gateway->Agora = [this] { return agora; };
        gateway->EncerraPrograma = [this](int codigo) { saida = codigo; };
        gateway->UltimaAtividade = agora;
    }
    void TearDown() override {
        gateway.reset();
        FechaConexaoFirebird(conexao);
        QFile::remove(MarcaInstancia());
    }

    QDateTime agora = QDateTime(QDate(2024, 4, 2), QTime(8, 0));
    QSqlDatabase conexao;
    std::unique_ptr<TBdfb> gateway;
    std::optional<int> saida;
};

} // namespace

TEST_F(GatewayDeTeste, SoOGatewayComControleDeOcioTemTimerDeDezMinutos) {
    ASSERT_NE(gateway->TimerOcio(), nullptr);
    EXPECT_TRUE(gateway->TimerOcio()->isActive());
    EXPECT_EQ(gateway->TimerOcio()->interval(), 600000);
    TBdfb semOcio(conexao, false);
    EXPECT_EQ(semOcio.TimerOcio(), nullptr);
}

TEST_F(GatewayDeTeste, EncerraNaPrimeiraVerificacaoComTresHorasSemAtividade) {
    const QDateTime inicio = agora;
    const struct {
        qint64 segundosParados;
        bool encerra;
    } casos[] = {{3 * 3600 - 1, false}, {3 * 3600, true}, {5 * 3600, true}};
    for (const auto& c : casos) {
        saida.reset();
        CriaMarcaInstancia();
        if (!conexao.isOpen()) conexao.open();
        gateway->UltimaAtividade = inicio;
        agora = inicio.addSecs(c.segundosParados);
        gateway->VerificaOcio();
        EXPECT_EQ(saida, c.encerra ? std::optional<int>(TBdfb::CodigoSaidaOcio) : std::nullopt)
            << c.segundosParados;
        EXPECT_EQ(QFile::exists(MarcaInstancia()), !c.encerra) << c.segundosParados;
        EXPECT_EQ(conexao.isOpen(), !c.encerra) << c.segundosParados;
    }
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(GatewayDeTeste, NaoEncerraPorOcioComOAmbienteDeDesenvolvimento) {
    qputenv("ZORB_DESENVOLVEDOR", "1");
    agora = agora.addSecs(10 * 3600);
    gateway->VerificaOcio();
    qunsetenv("ZORB_DESENVOLVEDOR");
    EXPECT_FALSE(saida.has_value());
}

TEST_F(GatewayDeTeste, SoAsOperacoesQueContamRenovamORelogioDeOcio) {
    RecriaTabelaTeste("OCIO_T", "ID integer");
    QSqlQuery(conexao).exec("insert into OCIO_T values(1)");
    BancoTeste().CriaGenerator("OCIO_T", "ID");
    QStringList lista;
    const struct {
        const char* nome;
        std::function<void(TBdfb&)> operacao;
        bool conta;
    } casos[] = {
        {"SelectUmValor", [](TBdfb& g) { g.SelectUmValor("select 1 from rdb$database"); }, true},
        {"SelectUmValor vazio", [](TBdfb& g) { g.SelectUmValor(""); }, true},
        {"Select_Campo", [](TBdfb& g) { g.Select_Campo("ID", "OCIO_T", "ID", 1); }, true},
        {"ExecSQL", [](TBdfb& g) { g.ExecSQL("update OCIO_T set ID=1"); }, true},
        {"ExecSQLList",
         [](TBdfb& g) {
             QStringList lote{"update OCIO_T set ID=1"};
             g.ExecSQLList(lote);
         },
         true},
        {"Consulta_Em_StringList",
         [&](TBdfb& g) { g.Consulta_Em_StringList("select ID from OCIO_T", &lista); }, true},
        {"SelectUmValor_nao_atualiza_ocio",
         [](TBdfb& g) { g.SelectUmValor_nao_atualiza_ocio("select 1 from rdb$database"); }, false},
        {"ExecSQL_nao_atualiza_ocio", [](TBdfb& g) { g.ExecSQL_nao_atualiza_ocio("update OCIO_T set ID=1"); },
         false},
        {"novo_id", [](TBdfb& g) { g.novo_id("OCIO_T", "ID"); }, false},
        {"sDateTime", [](TBdfb& g) { g.sDateTime(); }, false},
        {"UmRegistro",
         [](TBdfb& g) {
             QString a, b;
             g.UmRegistro("select 1, 2 from rdb$database", a, b);
         },
         false},
        {"CarregarTexto",
         [&](TBdfb& g) { g.CarregarTexto("OCIO_T", "ID", "cast(ID as varchar(5))", "1", lista); }, false},
    };
    for (const auto& c : casos) {
        const QDateTime antes = agora;
        gateway->UltimaAtividade = antes;
        agora = agora.addSecs(60);
        c.operacao(*gateway);
        EXPECT_EQ(gateway->UltimaAtividade, c.conta ? agora : antes) << c.nome;
    }
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(GatewayDeTeste, GatewayTemporarioNaoDesligaOControleDeOcioDaSessao) {
    { TBdfb temporario(conexao, false); }
    ASSERT_NE(gateway->TimerOcio(), nullptr);
    EXPECT_TRUE(gateway->TimerOcio()->isActive());
}

TEST_F(GatewayDeTeste, ConexaoPerdidaAvisaApagaAMarcaETerminaComCodigoNaoZero) {
    CriaMarcaInstancia();
    conexao.close();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(gateway->sDateTime().isValid());
    // One message, the user's: no driver text before it.
    EXPECT_EQ(Roteiro().Mensagens(),
              QStringList{Q("A conexão com o servidor do banco de dados foi perdida.\r\r"
                            "O programa será fechado: abra-o novamente.")})
        << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(MarcaInstancia()));
    ASSERT_TRUE(saida.has_value());
    EXPECT_NE(*saida, 0);
}

TEST(BdfbBackup, CopiaFisicaRestauravelComNbackup) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("BACKUP_T", "ID integer, NOME varchar(20)");
    ExecutaTeste(Q("insert into BACKUP_T values(7, 'Conceição')"));
    QTemporaryDir pasta;
    const QString copia = pasta.filePath("BK_Zorb_20240402_1745.nbk");
    EXPECT_TRUE(bd.FDBackup(CaminhoBancoTeste(), copia));
    ASSERT_TRUE(QFile::exists(copia));

    const QString restaurado = pasta.filePath("restaurado.fdb");
    QProcess nbackup;
    nbackup.start("nbackup", {"-R", restaurado, copia});
    ASSERT_TRUE(nbackup.waitForFinished(-1));
    ASSERT_EQ(nbackup.exitCode(), 0) << nbackup.readAllStandardError().toStdString();

    QString erro;
    QSqlDatabase aberto = AbreConexaoFirebird(restaurado, UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(aberto.isOpen()) << erro.toStdString();
    {
        TBdfb noRestaurado(aberto, false);
        EXPECT_EQ(noRestaurado.SelectUmValor("select NOME from BACKUP_T where ID=7"), Q("Conceição"));
    }
    FechaConexaoFirebird(aberto);
}

TEST(BdfbBackup, FalhaChegaAoChamadorComAMensagem) {
    TBdfb& bd = BancoTeste();
    const struct {
        const char* banco;
        const char* copia;
        const char* naMensagem;
    } casos[] = {
        {"/pasta/que/nao/existe/zorb.fdb", "/tmp/zorb_copia.nbk",
         "/pasta/que/nao/existe/zorb.fdb"}, // the service's
        {nullptr, "/pasta/que/nao/existe/copia.nbk", "/pasta/que/nao/existe"},
    };
    for (const auto& c : casos) {
        const QString banco = c.banco ? Q(c.banco) : CaminhoBancoTeste();
        try {
            bd.FDBackup(banco, Q(c.copia));
            ADD_FAILURE() << "sem erro: " << c.copia;
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.Mensagem().contains(Q(c.naMensagem))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(Q(c.copia)));
    }
}

// Whatever statement finds the connection gone, the user is told the one thing and the program ends:
// never the driver's box, never a session left running without a connection.
TEST_F(GatewayDeTeste, ConexaoPerdidaAchadaPorQualquerComandoDizAMesmaCoisaETermina) {
    const struct {
        const char* nome;
        std::function<void(TBdfb&)> comando;
    } casos[] = {
        {"SelectUmValor", [](TBdfb& g) { EXPECT_EQ(g.SelectUmValor(Q("select 1 from rdb$database")), ""); }},
        {"ExecSQL",
         [](TBdfb& g) {
             EXPECT_THROW(g.ExecSQL(Q("update rdb$database set rdb$description=null where 1=0")),
                          AbortaSilencioso);
         }},
        {"UmRegistro",
         [](TBdfb& g) {
             QString a, b;
             EXPECT_FALSE(g.UmRegistro(Q("select 1, 2 from rdb$database"), a, b));
         }},
        {"Consulta_Em_StringList",
         [](TBdfb& g) {
             QStringList l;
             g.Consulta_Em_StringList(Q("select 1 from rdb$database"), &l);
         }},
        {"TNQuery",
         [](TBdfb& g) {
             TBdfb* sessao = std::exchange(Bdfb, &g);
             EXPECT_THROW({ TNQuery q(Q("select 1 from rdb$database")); }, AbortaSilencioso);
             Bdfb = sessao;
         }},
        {"sDateTime", [](TBdfb& g) { EXPECT_FALSE(g.sDateTime().isValid()); }},
    };
    for (const auto& c : casos) {
        QSqlDatabase perdida = NovaConexaoTeste();
        ASSERT_TRUE(perdida.isOpen());
        {
            TBdfb sessao(perdida, false);
            std::optional<int> fim;
            sessao.EncerraPrograma = [&](int codigo) { fim = codigo; };
            perdida.close();
            const qsizetype antes = Roteiro().Mensagens().size();
            Roteiro().EsperaMensagem(Q("A conexão com o servidor do banco de dados foi perdida."));
            c.comando(sessao);
            // Found once: the next statement tells nothing more.
            sessao.SelectUmValor(Q("select 1 from rdb$database"));
            EXPECT_EQ(Roteiro().Mensagens().mid(antes), QStringList{MsgConexaoPerdida})
                << c.nome << ": " << Roteiro().Mensagens().join(" | ").toStdString();
            EXPECT_EQ(fim, TBdfb::CodigoSaidaConexaoPerdida) << c.nome;
            EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
        }
        FechaConexaoFirebird(perdida);
    }
}

// The program's own closing (the backup's copy) is not a lost connection; a connection that won't open
// again is.
TEST_F(GatewayDeTeste, FechadaPeloProgramaNaoEPerdidaMasReaberturaQueFalhaE) {
    gateway->FechaPeloPrograma();
    EXPECT_FALSE(gateway->sDateTime().isValid());
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_FALSE(saida.has_value());
    ASSERT_TRUE(gateway->ReabreConexao());
    EXPECT_FALSE(gateway->FechadaPeloPrograma());
    EXPECT_TRUE(gateway->sDateTime().isValid());

    const QString banco = conexao.databaseName();
    gateway->FechaPeloPrograma();
    conexao.setDatabaseName(banco + Q(".sumiu"));
    Roteiro().EsperaMensagem(Q("A conexão com o servidor do banco de dados foi perdida."));
    EXPECT_FALSE(gateway->ReabreConexao());
    EXPECT_EQ(Roteiro().Mensagens(), QStringList{MsgConexaoPerdida});
    EXPECT_EQ(saida, TBdfb::CodigoSaidaConexaoPerdida);
    conexao.setDatabaseName(banco);
}
