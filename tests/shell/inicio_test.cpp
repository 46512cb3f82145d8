// The program's start-up on a database made by zorb-criabase: configuration files, connection, instance
// marker, on-disk structure, version stamp and structure upgrade, and every way it ends.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/estrutura_bd.h"
#include "shell/estrutura_reserva.h"
#include "shell/instalacao.h"
#include "shell/marcainstancia.h"
#include "shell/mdmo.h"
#include "shell/mdmo_interno.h"
#include "tests/shell/base_instalada.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/fifo_na_pasta.h"
#include "tests/support/limpeza_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

// A sequence that only the structure upkeep recreates: gone before the start-up, back when it ran.
const QString Sentinela = QStringLiteral("GEN_CAIXA_TRANSF_CXT_ID");

bool SentinelaExiste() {
    return ValorNaBase(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name='") +
                       Sentinela + u'\'')
               .toInt() > 0;
}

class InicioPrograma : public InicioTeste {
protected:
    void TearDown() override {
        if (!SentinelaExiste()) ExecutaNaBase(QStringLiteral("create sequence ") + Sentinela);
        InicioTeste::TearDown();
    }
};

const QString MsgSemConfiguracao = QStringLiteral("Atenção. Arquivo de configuração não encontrado.");

struct CasoConfiguracao {
    const char* nome;
    QByteArray cliente; // null: no file
    QByteArray servidor;
    bool recusaSenha; // the engine refuses every password
    DesfechoInicio desfecho;
    int codigo;
    QChar tipo;
    QString banco; // what was opened ("@" stands for the installed database)
    QString mensagem;
};

// The file as an editor saving "Unicode" writes it: a mark, then UTF-16 little-endian.
QByteArray Utf16LE(const QByteArray& texto) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : QString::fromLocal8Bit(texto)) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace

TEST_F(InicioPrograma, ArquivoDeConfiguracaoDecideOPapelEOBanco) {
    const QByteArray base = CaminhoBaseInstalada().toLocal8Bit();
    const CasoConfiguracao casos[] = {
        {"servidor", {}, base + "\r\n", false, DesfechoInicio::Sessao, 0, 'S', "@", {}},
        {"cliente", base + "\r\n", {}, false, DesfechoInicio::Sessao, 0, 'C', "@", {}},
        {"cliente vazio conta como ausente", "", base, false, DesfechoInicio::Sessao, 0, 'S', "@", {}},
        {"cliente salvo com marca UTF-8",
         "\xEF\xBB\xBF" + base + "\r\n",
         {},
         false,
         DesfechoInicio::Sessao,
         0,
         'C',
         "@",
         {}},
        {"cliente so com a marca conta como ausente",
         "\xEF\xBB\xBF",
         base,
         false,
         DesfechoInicio::Sessao,
         0,
         'S',
         "@",
         {}},
        {"servidor em UTF-16 com marca e LF",
         {},
         Utf16LE(base + "\n/outro/banco.fdb\n"),
         false,
         DesfechoInicio::Sessao,
         0,
         'S',
         "@",
         {}},
        {"servidor com linhas terminadas por CR",
         {},
         base + "\r/outro/banco.fdb\r",
         false,
         DesfechoInicio::Sessao,
         0,
         'S',
         "@",
         {}},
        {"falha de conexao diz a causa da biblioteca",
         {},
         "/nao/existe/zorb.fdb\r\n",
         false,
         DesfechoInicio::SemConexao,
         2,
         'S',
         "/nao/existe/zorb.fdb",
         "\"/nao/existe/zorb.fdb\".\r\r"},
        {"cliente antes do servidor",
         base + "\r\n",
         "/outro/banco.fdb\r\n",
         false,
         DesfechoInicio::Sessao,
         0,
         'C',
         "@",
         {}},
        {"so a primeira linha",
         {},
         base + "\r\n/outro/banco.fdb\r\n",
         false,
         DesfechoInicio::Sessao,
         0,
         'S',
         "@",
         {}},
        {"comentario depois de //",
         {},
         base + "//base da matriz // velha\r\n",
         false,
         DesfechoInicio::Sessao,
         0,
         'S',
         "@",
         {}},
        {"senha recusada não é tentada outra",
         {},
         base,
         true,
         DesfechoInicio::SemConexao,
         2,
         'S',
         "@",
         "\".\r\rsenha recusada"},
        {"sem arquivo", {}, {}, false, DesfechoInicio::SemConfiguracao, 1, 'S', {}, MsgSemConfiguracao},
        {"arquivos vazios", "", "", false, DesfechoInicio::SemConfiguracao, 1, 'S', {}, MsgSemConfiguracao},
        {"linha usada inteira, brancos inclusive",
         {},
         "/nao/existe/zorb.fdb  \r\n",
         false,
         DesfechoInicio::SemConexao,
         2,
         'S',
         "/nao/existe/zorb.fdb  ",
         "Não foi possível estabelecer conexão com o servidor. O programa não será executado.\r\r"
         "\"/nao/existe/zorb.fdb  \"."},
    };
    for (const CasoConfiguracao& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        if (!c.cliente.isNull()) GravaArquivoExe(QStringLiteral("ZORB_CLIENTE.CS"), c.cliente);
        if (!c.servidor.isNull()) GravaArquivoExe(QStringLiteral("ZORB.CS"), c.servidor);
        senhaAceita = [&c](const QString&) { return !c.recusaSenha; };
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);

        const ResultadoInicio r = Inicia();

        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.codigoSaida, c.codigo);
        EXPECT_EQ(r.Continua(), c.desfecho == DesfechoInicio::Sessao);
        EXPECT_EQ(TipoInstalacao, c.tipo);
        const QString banco = c.banco == "@" ? CaminhoBaseInstalada() : c.banco;
        if (banco.isEmpty()) {
            EXPECT_TRUE(aberturas.empty());
        } else {
            ASSERT_FALSE(aberturas.empty());
            EXPECT_EQ(aberturas.front().banco, banco);
            // No installation file: an embedded database opens with no password, and a failure is never
            // tried again with another.
            EXPECT_EQ(aberturas.front().senha, QString());
            EXPECT_EQ(aberturas.size(), 1u);
        }
        if (r.Continua()) EXPECT_TRUE(modulo->FDCon.isOpen());
        // Failures before the database was reached leave the marker.
        bool existe = false;
        EXPECT_EQ(LeMarca("Zorb", &existe), MarcaPropria());
        EXPECT_TRUE(existe);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

struct CasoMarca {
    const char* nome;
    QStringList parametros;
    const char* tituloMarcado; // whose marker already holds text
    QByteArray conteudo;
    int pergunta; // 0 not asked, 1 answered yes, 2 answered no
    DesfechoInicio desfecho;
};

// A named pipe at a file read at start-up, with no writer ever coming: the program used to wait for good
// and show nothing. It is told in words within a second and the pipe is never waited on.
TEST_F(InicioPrograma, PipeNoLugarDeUmArquivoDaPartidaDitoSemEsperar) {
    const struct {
        const char* nome;
        const char* arquivo;
        const char* mensagem;
        DesfechoInicio desfecho;
    } casos[] = {
        {"cliente", "ZORB_CLIENTE.CS", "O arquivo de configuração", DesfechoInicio::SemConfiguracao},
        {"servidor", "ZORB.CS", "O arquivo de configuração", DesfechoInicio::SemConfiguracao},
        {"instalação", "ZORB_INSTALACAO.INI", "O arquivo de instalação", DesfechoInicio::Sessao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        if (c.desfecho == DesfechoInicio::Sessao) ConfiguraServidor();
        FifoNaPasta fifo(plataforma::ArquivoPastaExecutavel(QString::fromLatin1(c.arquivo)));
        ASSERT_TRUE(fifo.Criado());
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        const ResultadoInicio r = Inicia();
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_FALSE(fifo.Liberou());
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

TEST_F(InicioPrograma, MarcaDeInstanciaPerguntaSoPeloMesmoTituloEForaDaExecucaoMensal) {
    const CasoMarca casos[] = {
        {"outra instancia recusada", {}, "Zorb", "1\r\n", 2, DesfechoInicio::OutraInstancia},
        {"outra instancia aceita", {}, "Zorb", "1\r\n", 1, DesfechoInicio::Sessao},
        {"instancia viva pergunta", {}, "Zorb", MarcaPropria().toUtf8(), 2, DesfechoInicio::OutraInstancia},
        {"instancia morta sai sem perguntar", {}, "Zorb", MarcaDeProcessoMorto(), 0, DesfechoInicio::Sessao},
        {"numero de outro programa conta como morto",
         {},
         "Zorb",
         QByteArray::number(QCoreApplication::applicationPid()) + "\r\nzorb-que-nao-e\r\n",
         0,
         DesfechoInicio::Sessao},
        {"titulo diferente nao pergunta", {"Filial"}, "Zorb", "1\r\n", 0, DesfechoInicio::Sessao},
        {"marca em branco conta como vazia", {}, "Zorb", " \r\n\r\n", 0, DesfechoInicio::Sessao},
        {"execucao mensal ignora a marca", {"SPEDC"}, "SPEDC", "1\r\n", 0, DesfechoInicio::MensalIncompleto},
    };
    for (const CasoMarca& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        ConfiguraServidor();
        GravaMarca(c.tituloMarcado, c.conteudo);
        if (c.pergunta)
            Roteiro().RespondeSN(
                c.pergunta == 1,
                QStringLiteral("O sistema já está em execução.\r\rDeseja abrir outra instância?"));

        const ResultadoInicio r = Inicia(c.parametros);

        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.codigoSaida, c.desfecho == DesfechoInicio::MensalIncompleto ? SaidaMensalIncompleta : 0);
        if (c.pergunta) {
            ASSERT_FALSE(Roteiro().Mostrados().empty());
            EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().front()), "Não");
        }
        // A declined start neither connects nor touches the running instance's marker.
        if (c.desfecho == DesfechoInicio::OutraInstancia) {
            EXPECT_TRUE(aberturas.empty());
            EXPECT_EQ(LeMarca("Zorb"), QString::fromUtf8(c.conteudo));
        }
        // A marker of a running copy stays as it was; otherwise the session writes its own.
        const QString titulo = c.parametros.isEmpty() ? QStringLiteral("Zorb") : c.parametros.first();
        if (c.desfecho == DesfechoInicio::Sessao)
            EXPECT_EQ(LeMarca(titulo), c.pergunta ? QString::fromUtf8(c.conteudo) : MarcaPropria());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(InicioPrograma, MarcaNaoECriadaSemAPastaTemporaria) {
    ConfiguraServidor();
    const QString pasta = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
    ApagaPastaTeste(pasta);

    EXPECT_TRUE(Inicia().Continua());
    EXPECT_FALSE(QDir(pasta).exists());
    plataforma::PastaTemp();
}

TEST_F(InicioPrograma, BancoDeOutraVersaoDoFirebirdERecusadoComOODSEncontrado) {
    ConfiguraServidor();
    modulo->ODSAceito = QStringLiteral("11.2");
    Roteiro().EsperaMensagem(QStringLiteral("Versão do Banco de Dados Firebird diferente da \"3.0\".\r"
                                            "Versão inválida do banco de dados.\r"
                                            "ODS instalado igual a \"12.0\".\r"
                                            "Entre em contato com o suporte."));

    const ResultadoInicio r = Inicia();

    EXPECT_EQ(r.desfecho, DesfechoInicio::VersaoODS);
    EXPECT_EQ(r.codigoSaida, SaidaFalha);
    EXPECT_EQ(LeMarca("Zorb"), MarcaPropria());
}

// A database whose creation was killed midway (marked incomplete, or killed before even that, without its
// tables) is told as such, not as a grave error, and nothing is done in it. Forced writes found off (a
// power cut may then corrupt the database) go back on, and the installation's record says so.
TEST_F(InicioPrograma, BancoIncompletoDitoEGravacaoForcadaReligada) {
    QTemporaryDir pasta;
    const struct {
        const char* arquivo;
        QString marca;
    } casos[] = {{"marcado.fdb", MarcaCriacaoIncompleta}, {"sem_tabelas.fdb", QString()}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        NovoCaso();
        const QString banco = pasta.filePath(QString::fromUtf8(c.arquivo));
        QString erro;
        ASSERT_TRUE(CriaBancoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro, c.marca))
            << erro.toStdString();
        GravaArquivoExe(QStringLiteral("ZORB.CS"), banco.toLocal8Bit() + "\r\n");
        Roteiro().EsperaMensagem(MsgBancoIncompleto(banco));

        const ResultadoInicio r = Inicia();

        EXPECT_EQ(r.desfecho, DesfechoInicio::BancoIncompleto);
        EXPECT_EQ(r.codigoSaida, SaidaFalha);
        EXPECT_FALSE(Roteiro().Pendentes());
    }

    NovoCaso();
    ConfiguraServidor();
    const QString registro = plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.LOG"));
    QFile::remove(registro);
    QString erro;
    ASSERT_TRUE(
        GravacaoForcadaFirebird(CaminhoBaseInstalada(), UsuarioBancoTeste, SenhaBancoTeste, false, erro))
        << erro.toStdString();
    ASSERT_EQ(ValorNaBase(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")).toInt(), 0);

    ASSERT_TRUE(Inicia().Continua());

    EXPECT_EQ(ValorNaBase(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")).toInt(), 1);
    QFile arquivo(registro);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(arquivo.readAll())
                    .contains(QStringLiteral("a gravação forçada estava desligada e foi ligada")));
    arquivo.close();
    QFile::remove(registro);
}

// Every transaction that starts costs the engine a synchronous write of its header: on a database already
// up to date, the session's first reads (company, clock, on-disk structure, stamp) share one.
TEST_F(InicioPrograma, BancoEmDiaLeOInicioDaSessaoNumaSoTransacao) {
    ConfiguraServidor();
    const auto transacao = [] {
        return ValorNaBase(QStringLiteral("select current_transaction from rdb$database")).toLongLong();
    };
    const qint64 antes = transacao();

    ASSERT_TRUE(Inicia().Continua());

    // Besides the test's own read: the start-up's, and at most one of the driver's as it connects.
    EXPECT_LE(transacao() - antes - 1, 2);
}

// A month's closing killed before its figures leaves the month closed without them, refusing every write:
// the next start says so, and what finishes it (nothing was said).
TEST_F(InicioPrograma, FechamentoInterrompidoDitoNoInicio) {
    ConfiguraServidor();
    ExecutaNaBase(QStringLiteral("insert into apuracao_fechamento(apf_ano,apf_mes,apf_conexao,apf_dh)"
                                 "values(2031,4,999999,'2031-05-10 09:00')"));
    Roteiro().EsperaMensagem(QStringLiteral(
        "O fechamento do período fiscal de 04/2031, começado em 10/05/2031 09:00, foi interrompido antes de "
        "gravar a apuração: o mês está fechado sem apuração e recusa qualquer gravação. Termine-o com "
        "\"Recalcular Mês\" de 04/2031 na tela da Apuração."));
    const bool continua = Inicia().Continua();
    ExecutaNaBase(QStringLiteral("delete from apuracao_fechamento where apf_ano=2031"));
    EXPECT_TRUE(continua);
    EXPECT_FALSE(Roteiro().Pendentes());
}

namespace {

struct CasoVersao {
    const char* nome;
    bool cliente;
    QStringList parametros;
    bool desenvolvedor;
    QDate carimbo;
    int operador; // 0 not asked, 1 an administrator's password, 2 a wrong one
    DesfechoInicio desfecho;
    int codigo;
    bool atualizaEstrutura;
    QDate carimboDepois;
    bool ofereceAtualizacao;
    QStringList mensagens;
    // KERNEL.K_NIVEL_ESTRUTURA before and after (0: none, as the databases before the levels).
    int nivel = NivelEstruturaPrograma;
    int nivelDepois = NivelEstruturaPrograma;
};

const QDate Atual = DataVersaoPrograma();
const QString ErroGrave = QStringLiteral("Erro grave. Entre em contato com o fabricante.");

class DecisaoDeVersao : public InicioPrograma, public ::testing::WithParamInterface<CasoVersao> {};

} // namespace

TEST_P(DecisaoDeVersao, AtualizaCarimbaOuEncerraConformeOPapelOsParametrosEOCarimbo) {
    const CasoVersao& c = GetParam();
    if (c.cliente)
        ConfiguraCliente();
    else
        ConfiguraServidor();
    if (c.desenvolvedor) qputenv("ZORB_DESENVOLVEDOR", "1");
    DefineCarimbo(c.carimbo);
    DefineNivelEstrutura(c.nivel);
    ExecutaNaBase(QStringLiteral("drop sequence ") + Sentinela);
    for (const QString& m : c.mensagens)
        Roteiro().EsperaMensagem(m);
    auto operador = std::make_shared<RespondeOperador>(c.operador == 1);
    const ProvedorDoTeste provedor(operador);
    const QString autorizacoes = QStringLiteral(
        "select count(*) from autorizacao_operacao where auo_operacao starting with 'Atualizar a base'");
    const int autorizadasAntes = ValorNaBase(autorizacoes).toInt();

    const ResultadoInicio r = Inicia(c.parametros);

    EXPECT_EQ(r.desfecho, c.desfecho);
    EXPECT_EQ(r.codigoSaida, c.codigo);
    EXPECT_EQ(operador->Perguntas(), c.operador ? 1 : 0);
    // The administrator's authorization is recorded once the upkeep made its table; a refused one is not.
    EXPECT_EQ(ValorNaBase(autorizacoes).toInt() - autorizadasAntes, c.operador == 1 ? 1 : 0);
    EXPECT_EQ(SentinelaExiste(), c.atualizaEstrutura);
    EXPECT_EQ(EstruturaAtualizada, c.atualizaEstrutura);
    EXPECT_EQ(Carimbo(), c.carimboDepois);
    EXPECT_EQ(NivelEstrutura(), c.nivelDepois);
    EXPECT_EQ(atualizacoesOferecidas, c.ofereceAtualizacao ? 1 : 0);
    // Only the session keeps the marker among these ends.
    bool marca = false;
    LeMarca(c.parametros.value(0, QStringLiteral("Zorb")), &marca);
    EXPECT_EQ(marca, r.Continua());
}

INSTANTIATE_TEST_SUITE_P(
    Inicio, DecisaoDeVersao,
    ::testing::Values(
        CasoVersao{
            "ServidorEmDia", false, {}, false, Atual, 0, DesfechoInicio::Sessao, 0, false, Atual, false, {}},
        // The structure's level says what the database lacks, whatever its date; recorded, it brings its own
        // date, which the copies of the releases before the level read.
        CasoVersao{"ServidorDeEstruturaAnteriorAtualizaERegistraONivel",
                   false,
                   {},
                   false,
                   Atual,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {},
                   NivelEstruturaPrograma - 1,
                   NivelEstruturaPrograma},
        // The previous release read only the date: the level recorded moves it past that release's, which
        // then tells its copies to update (VersaoMaisNovaNaRedeOfereceAutoAtualizacao).
        CasoVersao{"ServidorDaVersaoAnteriorRegistraONivelComSuaData",
                   false,
                   {},
                   false,
                   QDate(2024, 4, 2),
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {},
                   NivelEstruturaPrograma - 1,
                   NivelEstruturaPrograma},
        CasoVersao{"ServidorSemNivelAtualizaERegistraONivel",
                   false,
                   {},
                   false,
                   Atual,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {},
                   0,
                   NivelEstruturaPrograma},
        CasoVersao{"ClienteDeEstruturaAnteriorAutorizadoAtualiza",
                   true,
                   {},
                   false,
                   Atual,
                   1,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {MsgAtualizarPrimeiroNoServidor},
                   NivelEstruturaPrograma - 1,
                   NivelEstruturaPrograma},
        CasoVersao{"ParametroNNaoAtualizaEstruturaAnterior",
                   false,
                   {"Zorb", "N"},
                   false,
                   Atual,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   false,
                   Atual,
                   false,
                   {},
                   NivelEstruturaPrograma - 1,
                   NivelEstruturaPrograma - 1},
        // An older program never takes a newer structure back: it offers its own update instead.
        CasoVersao{"EstruturaMaisNovaOfereceAutoAtualizacao",
                   false,
                   {},
                   false,
                   Atual,
                   0,
                   DesfechoInicio::AutoAtualizacao,
                   0,
                   false,
                   Atual,
                   true,
                   {MsgAtualizadoEmOutraMaquina},
                   NivelEstruturaPrograma + 1,
                   NivelEstruturaPrograma + 1},
        CasoVersao{"EstruturaMaisNovaComCarimboAntigoNaoRecua",
                   false,
                   {},
                   false,
                   VersaoAntiga,
                   0,
                   DesfechoInicio::AutoAtualizacao,
                   0,
                   false,
                   VersaoAntiga,
                   true,
                   {MsgAtualizadoEmOutraMaquina},
                   NivelEstruturaPrograma + 1,
                   NivelEstruturaPrograma + 1},
        CasoVersao{"EstruturaMaisNovaNaoRecuaNemForcada",
                   true,
                   {"Zorb", "X"},
                   true,
                   Atual,
                   0,
                   DesfechoInicio::AutoAtualizacao,
                   0,
                   false,
                   Atual,
                   true,
                   {MsgAtualizadoEmOutraMaquina},
                   NivelEstruturaPrograma + 1,
                   NivelEstruturaPrograma + 1},
        // The server copy stamps at its first database test, not here.
        CasoVersao{"ServidorNovoAtualizaSemCarimbar",
                   false,
                   {},
                   false,
                   VersaoAntiga,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   VersaoAntiga,
                   false,
                   {}},
        CasoVersao{"SegundoParametroForcaAAtualizacao",
                   false,
                   {"Zorb", "X"},
                   false,
                   Atual,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {}},
        CasoVersao{"DesenvolvedorAtualizaSempre",
                   false,
                   {},
                   true,
                   Atual,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {}},
        CasoVersao{"ParametroNNaoAtualizaNemCarimba",
                   false,
                   {"Zorb", "N"},
                   false,
                   VersaoAntiga,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   false,
                   VersaoAntiga,
                   false,
                   {}},
        CasoVersao{"ParametroNNaoOfereceAutoAtualizacao",
                   false,
                   {"Zorb", "N"},
                   false,
                   VersaoNova,
                   0,
                   DesfechoInicio::Sessao,
                   0,
                   false,
                   VersaoNova,
                   false,
                   {}},
        CasoVersao{"VersaoMaisNovaNaRedeOfereceAutoAtualizacao",
                   false,
                   {},
                   false,
                   VersaoNova,
                   0,
                   DesfechoInicio::AutoAtualizacao,
                   0,
                   false,
                   VersaoNova,
                   true,
                   {MsgAtualizadoEmOutraMaquina}},
        CasoVersao{
            "ClienteEmDia", true, {}, false, Atual, 0, DesfechoInicio::Sessao, 0, false, Atual, false, {}},
        CasoVersao{"ClienteNovoAutorizadoCarimbaEAtualiza",
                   true,
                   {},
                   false,
                   VersaoAntiga,
                   1,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   Atual,
                   false,
                   {MsgAtualizarPrimeiroNoServidor}},
        CasoVersao{"ClienteNovoSemAutorizacaoEncerra",
                   true,
                   {},
                   false,
                   VersaoAntiga,
                   2,
                   DesfechoInicio::SemAutorizacao,
                   1,
                   false,
                   VersaoAntiga,
                   false,
                   {MsgAtualizarPrimeiroNoServidor, MsgAdministradorInvalido}},
        CasoVersao{"ClienteForcadoNaoRecuaOCarimbo",
                   true,
                   {"Zorb", "X"},
                   false,
                   VersaoNova,
                   1,
                   DesfechoInicio::Sessao,
                   0,
                   true,
                   VersaoNova,
                   false,
                   {MsgAtualizarPrimeiroNoServidor}},
        CasoVersao{"ClienteAntigoOfereceAutoAtualizacao",
                   true,
                   {},
                   false,
                   VersaoNova,
                   0,
                   DesfechoInicio::AutoAtualizacao,
                   0,
                   false,
                   VersaoNova,
                   true,
                   {MsgAtualizadoEmOutraMaquina}},
        // Nobody is there to update the copy of the monthly run: it ends, logged (ExecucaoMensal.
        // ProgramaMaisAntigoQueOBancoNaoProduzNada), and makes no file by superseded rules.
        CasoVersao{"ExecucaoMensalMaisAntigaQueOBancoEncerraSemAutoAtualizacao",
                   false,
                   {"SPEDC"},
                   false,
                   VersaoNova,
                   0,
                   DesfechoInicio::MensalVersaoAnterior,
                   SaidaFalha,
                   false,
                   VersaoNova,
                   false,
                   {}},
        CasoVersao{"CarimboVazioEncerraComCodigo1",
                   false,
                   {},
                   false,
                   QDate(),
                   0,
                   DesfechoInicio::SemVersao,
                   1,
                   false,
                   QDate(),
                   false,
                   {ErroGrave}},
        CasoVersao{"CarimboVazioEncerraTambemAExecucaoMensal",
                   false,
                   {"SPEDC"},
                   false,
                   QDate(),
                   0,
                   DesfechoInicio::SemVersao,
                   1,
                   false,
                   QDate(),
                   false,
                   {ErroGrave}}),
    [](const ::testing::TestParamInfo<CasoVersao>& info) { return std::string(info.param.nome); });

// Another workstation is changing the structure (its upkeep began before this start said who it is, so it
// didn't see this one): a session started now would write by the structure it read. Told, nothing starts;
// once the other is done, the start goes on.
TEST_F(InicioPrograma, OutraEstacaoAtualizandoAEstruturaNaoDeixaIniciar) {
    ConfiguraServidor();
    QString erro;
    QSqlDatabase outra =
        AbreConexaoFirebird(CaminhoBaseInstalada(), UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(outra.isOpen()) << erro.toStdString();
    const auto marca = [&](const char* valor) {
        QSqlQuery consulta(outra);
        ASSERT_TRUE(
            consulta.exec(QStringLiteral("select rdb$set_context('USER_SESSION','ZORB_ESTRUTURA_EM_CURSO',") +
                          QLatin1String(valor) + QStringLiteral(")from rdb$database")));
        ASSERT_TRUE(consulta.next());
    };
    marca("'1'");

    Roteiro().EsperaMensagem(MsgEstruturaEmOutraEstacao);
    const ResultadoInicio r = Inicia();
    EXPECT_EQ(r.desfecho, DesfechoInicio::EstruturaEmCurso);
    EXPECT_EQ(r.codigoSaida, SaidaFalha);
    EXPECT_FALSE(Roteiro().Pendentes());

    marca("null");
    NovoCaso();
    ConfiguraServidor();
    EXPECT_TRUE(Inicia().Continua());
    FechaConexaoFirebird(outra);
}

TEST_F(InicioPrograma, LimpaAtualizaAEstruturaEEncerraSemErro) {
    ConfiguraServidor();
    ExecutaNaBase(QStringLiteral("drop sequence ") + Sentinela);
    Roteiro().RespondeSN(false, QStringLiteral("Recriar índices?"));
    Roteiro().EsperaMensagem(QStringLiteral("Parametro de limpeza ativado."));

    const ResultadoInicio r = Inicia({QStringLiteral("Zorb"), QStringLiteral("LIMPA")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::Limpeza);
    EXPECT_EQ(r.codigoSaida, SaidaNormal);
    EXPECT_TRUE(SentinelaExiste());
    // After the start-up the gateway ends the program its own way again.
    ASSERT_NE(Bdfb, nullptr);
    EXPECT_TRUE(static_cast<bool>(Bdfb->EncerraPrograma));
}

TEST_F(InicioPrograma, SessaoIniciadaComOsDadosDaEmpresaEDaInstalacao) {
    struct Caso {
        const char* cnpj;
        const char* quantFrac;
        const char* financeiro;
        QChar grupo, fracionada, usaFinanceiro;
    };
    const Caso casos[] = {
        {"12345678000270", "", "S", 'S', 'N', 'S'},
        {"98765432000110", "S", " ", 'N', 'S', 'N'},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnpj);
        ExecutaNaBase(QStringLiteral("update CONFIG set PRO_CNPJ='%1', QUANT_FRAC='%2', FINANCEIRO='%3'")
                          .arg(c.cnpj, c.quantFrac, c.financeiro));
        NovoCaso();
        ConfiguraServidor();
        GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                        "[Empresas]\nGrupo=12345678\n[Suporte]\nTelefone=(11) 5555-0101\n");

        ASSERT_TRUE(Inicia().Continua());

        // zorb-criabase's default state: a company that can issue notes.
        EXPECT_EQ(UFEmpresa, "BA");
        EXPECT_EQ(CNPJEmpresa, c.cnpj);
        EXPECT_EQ(EmpresaDoGrupo, c.grupo);
        EXPECT_EQ(QuantFracionada, c.fracionada);
        EXPECT_EQ(UsaFinanceiro, c.usaFinanceiro);
        EXPECT_EQ(TelefoneSuporte, "(11) 5555-0101");
        EXPECT_EQ(MsgSemAcesso, "Você não tem acesso a esta opção do sistema.");
        EXPECT_EQ(MsgSemEstoque, "Não existe estoque disponível para");
        EXPECT_EQ(DataInicioMidiaBA, QDate(2017, 2, 1));
        EXPECT_EQ(DataVersao, QDate(2026, 12, 19));
        EXPECT_FALSE(SimplesNacional);
        EXPECT_LT(std::abs(DataHoraServidor.secsTo(AgoraEmpresa())), 120);
        ASSERT_NE(Bdfb, nullptr);
        EXPECT_EQ(Bdfb->FDCon.connectionName(), modulo->FDCon.connectionName());
        EXPECT_NE(Bdfb->TimerOcio(), nullptr) << "a sessão tem controle de ociosidade";
        EXPECT_FALSE(Bdfb->LogSQL);
    }
    ExecutaNaBase(QStringLiteral("update CONFIG set PRO_CNPJ='', QUANT_FRAC='N', FINANCEIRO='N'"));
}

TEST_F(InicioPrograma, RegistroSQLPedidoPeloTituloLogOuPeloTerceiroParametro) {
    const struct {
        QStringList parametros;
        bool liga;
    } casos[] = {
        {{"LOG"}, true},
        {{"Zorb", "", "1"}, true},
        {{"Zorb"}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametros.join(u' ').toStdString());
        NovoCaso();
        ConfiguraServidor();
        QFile log(plataforma::MapeiaCaminho(ArquivoLogSQL));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write("registro de uma sessão anterior\r\n");
        log.close();

        ASSERT_TRUE(Inicia(c.parametros).Continua());

        EXPECT_EQ(Bdfb->LogSQL, c.liga);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray conteudo = log.readAll();
        log.close();
        EXPECT_EQ(conteudo.startsWith("\r\n"), c.liga);
        EXPECT_EQ(conteudo.contains("sessão anterior"), !c.liga);
        // It holds the statements that change passwords.
        if (c.liga) EXPECT_EQ(ModoArquivo(log.fileName()), 0600);
        // Once on, what the start-up asked after the log was emptied is in it.
        if (c.liga) EXPECT_TRUE(conteudo.contains("K_DH_EXE")) << conteudo.toStdString();
        QFile::remove(log.fileName());
    }
}

TEST_F(InicioPrograma, UsuarioESenhaDoBancoPeloArquivoDeInstalacao) {
    const struct {
        const char* nome;
        QByteArray ini;
        const char* usuario;
        const char* senha;
    } casos[] = {
        {"sem arquivo", {}, "SYSDBA", ""},
        {"sem as chaves", "[Empresas]\r\nGrupo=12345678\r\n", "SYSDBA", ""},
        {"só a senha", "[Banco]\r\nSenha=Outra#Senha\r\n", "SYSDBA", "Outra#Senha"},
        {"os dois, vírgula na senha", "[Banco]\r\nUsuario=ZORBADM\r\nSenha=a1,b2\r\n", "ZORBADM", "a1,b2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        ConfiguraServidor();
        if (!c.ini.isNull()) GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"), c.ini);
        EXPECT_EQ(LeAcessoBanco().usuario, c.usuario);
        EXPECT_EQ(LeAcessoBanco().senha, c.senha);

        ASSERT_TRUE(Inicia().Continua());
        ASSERT_FALSE(aberturas.empty());
        ASSERT_EQ(aberturas.size(), 1u);
        EXPECT_EQ(aberturas.front().senha, c.senha) << "the installation's password, and only it";
    }
    // The program's own opening connects as the installation's user.
    Tdmo proprio;
    QString erro;
    QSqlDatabase conexao = proprio.AbreConexao(CaminhoBaseInstalada(), LeAcessoBanco().senha, erro);
    ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
    EXPECT_EQ(conexao.userName(), "ZORBADM");
    FechaConexaoFirebird(conexao);
}

// A database on a server opens only with the installation file's password: without one it is refused in
// words naming the file and the script that writes it, before any connection; a refused one is never tried
// again with another.
TEST_F(InicioPrograma, BancoNoServidorSoComASenhaDoArquivoDeInstalacao) {
    const struct {
        const char* nome;
        QByteArray ini; // null: no file
        QByteArray banco;
        bool tentada;
        const char* mensagem;
    } casos[] = {
        {"sem arquivo",
         {},
         "localhost:/srv/zorb/ZORB.FDB",
         false,
         "não tem a senha do banco de dados ([Banco] Senha)"},
        {"arquivo sem a senha, servidor com porta", "[Empresas]\r\nGrupo=12345678\r\n",
         "servidor/3051:/srv/zorb/ZORB.FDB", false, "Rode scripts/servidor-firebird no servidor"},
        {"senha recusada", "[Banco]\r\nSenha=Outra#Senha9\r\n", "localhost:/srv/zorb/ZORB.FDB", true,
         "senha recusada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        GravaArquivoExe(QStringLiteral("ZORB.CS"), c.banco + "\r\n");
        if (!c.ini.isNull()) GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"), c.ini);
        senhaAceita = [](const QString&) { return false; };
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível estabelecer conexão com o servidor"));

        const ResultadoInicio r = Inicia();

        EXPECT_EQ(r.desfecho, DesfechoInicio::SemConexao);
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_FALSE(Roteiro().Mensagens().isEmpty());
        const QString dita = Roteiro().Mensagens().last();
        EXPECT_TRUE(dita.contains(QString::fromUtf8(c.mensagem))) << dita.toStdString();
        if (!c.tentada) {
            EXPECT_TRUE(
                dita.contains(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"))))
                << dita.toStdString();
        }
        ASSERT_EQ(aberturas.size(), c.tentada ? 1u : 0u);
        if (c.tentada) {
            EXPECT_EQ(aberturas.front().senha, QStringLiteral("Outra#Senha9"));
        }
    }
}

// An installation file that can't be read as it is written is said so at start-up, and nothing of it is
// applied; the start goes on without it (the embedded database needs no password). A readable one says
// nothing.
TEST_F(InicioPrograma, ArquivoDeInstalacaoIlegivelAvisadoNoInicio) {
    const QString ini = plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
    const struct {
        const char* nome;
        QByteArray conteudo; // null: a folder of that name
        const char* causa;
    } casos[] = {
        {"binário",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0\x03\0>\0",
                    14),
         "não é um arquivo de texto"},
        {"texto em Windows-1252", "[Empresas]\r\nIntegrador=Jo\xe3o\r\n",
         "está gravado em Windows-1252 (ANSI), não em UTF-8; grave-o de novo como UTF-8"},
        {"seção quebrada", "[Empresas\r\nGrupo=12345678\r\n", "a linha 1 está malformada"},
        {"aspas no meio", "[Contabilista]\r\nNome=\"D'AVILA\" CONTADOR\r\n",
         "a linha 2 ([Contabilista] Nome) não pode ser lida como está escrita"},
        {"ponto e vírgula", "[Empresa]\r\nNFCe=S'; DROP TABLE CONFIG\r\n",
         "a linha 2 ([Empresa] NFCe) não pode ser lida como está escrita"},
        {"senha cortada", "[Banco]\r\nSenha=abc;def\r\n",
         "a linha 2 ([Banco] Senha) não pode ser lida como está escrita"},
        {"linha sem valor", "[Interruptores]\r\nGrupoVesko 12345678\r\n", "a linha 2 está malformada"},
        {"pasta", QByteArray(), "há uma pasta com esse nome"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        ConfiguraServidor();
        if (c.conteudo.isNull())
            ASSERT_TRUE(QDir().mkpath(ini));
        else
            GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"), c.conteudo);
        Roteiro().EsperaMensagem(QStringLiteral("O arquivo de instalação \"") + ini +
                                 QStringLiteral("\" não pôde ser lido: ") + QString::fromUtf8(c.causa));
        EXPECT_TRUE(Inicia().Continua());
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(Roteiro().Mensagens().last().contains(QStringLiteral("Nada dele foi aplicado")));
        // Nothing of it: neither the password nor the company's data.
        EXPECT_EQ(LeAcessoBanco().senha, QString());
        QDir(ini).removeRecursively();
        QFile::remove(ini);
    }
    NovoCaso();
    ConfiguraServidor();
    GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                    "; comentário\r\n[Empresas]\r\nGrupo=12345678\r\n\r\n[Banco]\r\nSenha=Ab12cd34\r\n"
                    "[Empresa]\r\nCabecalhoNFCe1=\"AV SETE, 120; CENTRO\"\r\n");
    EXPECT_TRUE(Inicia().Continua());
    EXPECT_TRUE(Roteiro().Mostrados().empty());

    // A section broken after a value: the value before it is not applied either.
    NovoCaso();
    ConfiguraServidor();
    const QString antes =
        ValorNaBase(QStringLiteral("select coalesce(PRO_FANTASIA,'') from CONFIG")).toString();
    GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                    "[Empresa]\r\nNomeFantasia=NUNCA APLICADO\r\n[Empresas\r\n");
    Roteiro().EsperaMensagem(QStringLiteral("a linha 3 está malformada"));
    EXPECT_TRUE(Inicia().Continua());
    EXPECT_EQ(ValorNaBase(QStringLiteral("select coalesce(PRO_FANTASIA,'') from CONFIG")).toString(), antes);
}

TEST_F(InicioPrograma, SegundaInstanciaNoBancoEmbutidoEmUsoDizQueOutraOUsa) {
    // Another process holds a local database with the embedded engine, as a running copy does.
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("em_uso.fdb"));
    QProcess outra;
    outra.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    ASSERT_TRUE(outra.waitForStarted());
    outra.write(QStringLiteral("create database '%1' user 'SYSDBA' password 'x';\nselect 'aberto' from "
                               "rdb$database;\n")
                    .arg(banco)
                    .toUtf8());
    for (int i = 0; i < 100 && !outra.readAllStandardOutput().contains("aberto"); ++i)
        outra.waitForReadyRead(100);
    ASSERT_TRUE(QFile::exists(banco));
    GravaArquivoExe(QStringLiteral("ZORB.CS"), banco.toLocal8Bit() + "\r\n");
    GravaMarca(QStringLiteral("Zorb"), MarcaPropria().toUtf8());
    Roteiro().RespondeSN(true, QStringLiteral("O sistema já está em execução."));
    Roteiro().EsperaMensagem(QStringLiteral("O banco de dados \"") + banco +
                             QStringLiteral("\" está em uso pela outra instância do sistema"));

    const ResultadoInicio r = Inicia();

    EXPECT_EQ(r.desfecho, DesfechoInicio::SemConexao);
    EXPECT_EQ(r.codigoSaida, SaidaSemConexao);
    // The running copy keeps its marker.
    EXPECT_EQ(LeMarca("Zorb"), MarcaPropria());
    EXPECT_FALSE(Roteiro().Pendentes());
    outra.closeWriteChannel();
    outra.waitForFinished(-1);
}

// A working company edits the installation file instead of making its database again: the server copy's
// start writes what changed, once, and says so in the installation log; a client copy never writes.
TEST_F(InicioPrograma, ArquivoDeInstalacaoMudadoEGravadoNaBaseExistentePelaCopiaServidor) {
    const QString registro = plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.LOG"));
    QFile::remove(registro);
    ExecutaNaBase(QStringLiteral("update CONFIG set QUANT_FRAC='N', PRO_INDUSTRIAL='N'"));
    ExecutaNaBase(QStringLiteral("delete from CONTADOR"));
    const auto linhasRegistro = [&] {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    const QByteArray primeiro = "[Empresa]\nQuantidadeFracionada=S\nIndustrial=S\n"
                                "[Contabilista]\nNome=MARIA CONTADORA\nCPF=111.444.777-35\n";
    const QByteArray mudado = "[Empresa]\nQuantidadeFracionada=S\nIndustrial=S\n"
                              "[Contabilista]\nNome=JOAO CONTADOR\nCPF=11144477735\n";
    const struct {
        const char* nome;
        bool cliente;
        QByteArray ini;
        const char* mensagem;
        QChar fracionada;
        const char* contador;
        int linhas; // of the log, in all
    } casos[] = {
        {"cliente não grava", true, primeiro, nullptr, 'N', nullptr, 0},
        {"servidor grava o que mudou", false, primeiro, nullptr, 'S', "MARIA CONTADORA", 4},
        {"de novo, nada mudou", false, primeiro, nullptr, 'S', "MARIA CONTADORA", 4},
        {"outro contador", false, mudado, nullptr, 'S', "JOAO CONTADOR", 5},
        {"valor inválido não muda nada", false,
         "[Empresa]\nQuantidadeFracionada=N\nIndustrial=X\n[Contabilista]\nNome=OUTRO\nCPF=11144477735\n",
         "Arquivo de instalação ZORB_INSTALACAO.INI: [Empresa] Industrial deve ser S ou N.\r\rO banco de "
         "dados continua com a configuração anterior.",
         'S', "JOAO CONTADOR", 5},
        {"caractere que o banco não guarda não muda nada", false,
         "[Empresa]\nQuantidadeFracionada=N\n[Contabilista]\nNome=OUTRO \xF0\x9F\x98\x80\nCPF=11144477735\n",
         "Arquivo de instalação ZORB_INSTALACAO.INI: O campo [Contabilista] Nome contém", 'S',
         "JOAO CONTADOR", 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        if (c.cliente)
            ConfiguraCliente();
        else
            ConfiguraServidor();
        GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"), c.ini);
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));

        ASSERT_TRUE(Inicia().Continua());

        EXPECT_EQ(QuantFracionada, c.fracionada);
        EXPECT_EQ(ValorNaBase(QStringLiteral("select QUANT_FRAC from CONFIG")).toString().trimmed(),
                  QString(c.fracionada));
        const QVariant nome = ValorNaBase(QStringLiteral("select first 1 NOME from CONTADOR"));
        EXPECT_EQ(nome.isNull() ? QString() : nome.toString().trimmed(), QString::fromUtf8(c.contador));
        EXPECT_EQ(linhasRegistro().size(), c.linhas) << linhasRegistro().join(u'\n').toStdString();
    }
    EXPECT_TRUE(linhasRegistro().last().endsWith(QStringLiteral("Contabilista Nome: JOAO CONTADOR")));
    ExecutaNaBase(QStringLiteral("update CONFIG set QUANT_FRAC='N', PRO_INDUSTRIAL='N'"));
    ExecutaNaBase(QStringLiteral("delete from CONTADOR"));
    QFile::remove(registro);
}
