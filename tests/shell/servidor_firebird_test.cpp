// The database reached through a Firebird server on the loopback address, as the workstations of an
// installation reach it: run by ctest under tests/support/com_servidor_firebird.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/fuso_servidor.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ServidorFirebird, BancoCriadoPeloServidorRecebeEstruturaEAtendeDuasEstacoes) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP() << "Sem servidor Firebird de teste (a execução 'shell_servidor' do ctest o inicia; "
                        "sem firebird3.0-server ela diz por que não iniciou).";
    ASSERT_TRUE(ServidorBancoTeste().startsWith(QStringLiteral("localhost")));

    // Created through the server, conformed by the structure upkeep over that connection.
    TBdfb& bd = BancoTeste();
    EXPECT_EQ(bd.SelectUmValor(QStringLiteral(
                  "select count(*) from rdb$relations where rdb$relation_name in (\"NOTAS\",\"CONFIG\")")),
              QStringLiteral("2"));
    EXPECT_EQ(bd.SelectUmValor(QStringLiteral("select trim(mon$remote_protocol) from mon$attachments "
                                              "where mon$attachment_id = current_connection")),
              QStringLiteral("TCPv4"));

    // A second workstation sees what the first committed.
    RecriaTabelaTeste(QStringLiteral("T_SERVIDOR"), QStringLiteral("NOME varchar(20)"));
    bd.ExecSQL(QStringLiteral("insert into T_SERVIDOR (NOME) values (\"Servidor\")"));
    QSqlDatabase outra = NovaConexaoTeste();
    ASSERT_TRUE(outra.isOpen());
    {
        QSqlQuery consulta(outra);
        ASSERT_TRUE(consulta.exec(QStringLiteral("select NOME from T_SERVIDOR")));
        ASSERT_TRUE(consulta.next());
        EXPECT_EQ(consulta.value(0).toString(), QStringLiteral("Servidor"));
    }
    FechaConexaoFirebird(outra);
}

TEST(ServidorFirebird, SenhaErradaEDizADoServidor) {
    if (ServidorBancoTeste().isEmpty()) GTEST_SKIP() << "Sem servidor Firebird de teste.";
    QString erro;
    QSqlDatabase conexao = AbreConexaoFirebird(ConexaoBancoTeste(CaminhoBancoTeste()),
                                               QStringLiteral("SYSDBA"), QStringLiteral("errada"), erro);
    EXPECT_FALSE(conexao.isOpen());
    // In Portuguese, and what to do about it: the engine's English text says nothing to the user.
    EXPECT_EQ(erro,
              QStringLiteral("A senha do banco de dados desta estação difere da do servidor. Copie de novo o "
                             "arquivo de instalação do servidor para esta estação."));
    FechaConexaoFirebird(conexao);
}

// Made by zorb-criabase through the server of this machine by its loopback address, the database has the
// zone the server runs in recorded, whatever this process's zone. A creation killed
// midway through a server leaves its database marked incomplete; the next one at that name drops it.
TEST(ServidorFirebird, BancoCriadoPeloServidorDestaMaquinaTemOFusoDoServidor) {
    if (ServidorBancoTeste().isEmpty()) GTEST_SKIP() << "Sem servidor Firebird de teste.";
    const QString porta = ServidorBancoTeste().section(u'/', 1);
    QString fusoServidor = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    if (fusoServidor.isEmpty()) fusoServidor = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QTemporaryDir exe;
    {
        QFile instalacao(exe.filePath(QStringLiteral("ZORB_INSTALACAO.INI")));
        ASSERT_TRUE(instalacao.open(QIODevice::WriteOnly));
        instalacao.write("[Banco]\nSenha=" + SenhaBancoTeste.toUtf8() + "\n[Fabricante]\nServidor=" +
                         QFile::encodeName(QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase")))
                                               .dir()
                                               .filePath(QStringLiteral("servidor"))) +
                         "\n");
    }
    // Where the server's user reaches.
    const QString pastaServidor = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_PASTA");
    QTemporaryDir pasta(pastaServidor.isEmpty() ? QStringLiteral("/tmp/zorb_fuso_XXXXXX")
                                                : pastaServidor + QStringLiteral("/fuso_XXXXXX"));
    // The machine's own name and its other addresses are told apart by ServidorNestaMaquina alone.
    const QStringList enderecos{QStringLiteral("127.0.0.1/") + porta};
    for (const QString& endereco : enderecos) {
        SCOPED_TRACE(endereco.toStdString());
        const QString banco =
            endereco + u':' + pasta.filePath(QString(endereco).replace(u'/', u'_') + QStringLiteral(".fdb"));
        const ExecucaoCriaBase criacao =
            RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {banco}, exe.path());
        ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
        QString erro;
        QSqlDatabase conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
        QString gravado;
        {
            QSqlQuery consulta(conexao);
            ASSERT_TRUE(consulta.exec(QStringLiteral("select K_FUSO_SERVIDOR from KERNEL")) &&
                        consulta.next());
            gravado = consulta.value(0).toString().trimmed();
        }
        EXPECT_FALSE(CriacaoIncompleta(conexao));
        EXPECT_EQ(GravacaoForcadaLigada(conexao), std::optional<bool>(true));
        FechaConexaoFirebird(conexao);
        // By its name where this user may read the server's, else by the offset it has now.
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        EXPECT_TRUE(gravado == fusoServidor || (gravado.startsWith(QStringLiteral("UTC")) &&
                                                QTimeZone(gravado.toUtf8()).offsetFromUtc(agora) ==
                                                    QTimeZone(fusoServidor.toUtf8()).offsetFromUtc(agora)))
            << gravado.toStdString() << " / " << fusoServidor.toStdString();
        EXPECT_TRUE(criacao.saida.contains(QStringLiteral("Fuso do servidor registrado: ") + gravado))
            << criacao.saida.toStdString();
    }

    // Left marked by a creation killed midway: refused at its name by nothing, dropped by the next one.
    const QString banco =
        QStringLiteral("127.0.0.1/") + porta + u':' + pasta.filePath(QStringLiteral("morta.fdb"));
    QString erro;
    ASSERT_TRUE(CriaBancoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro, MarcaCriacaoIncompleta))
        << erro.toStdString();
    const ExecucaoCriaBase criacao =
        RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {banco}, exe.path());
    ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
    EXPECT_TRUE(
        criacao.saida.contains(QStringLiteral("Apagado o banco incompleto de uma criação interrompida")))
        << criacao.saida.toStdString();
    // A whole one at that name is refused in words, and left as it was.
    const ExecucaoCriaBase outra =
        RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {banco}, exe.path());
    EXPECT_NE(outra.codigo, 0);
    EXPECT_TRUE(outra.erros.contains(QStringLiteral("já existe"))) << outra.erros.toStdString();
    QSqlDatabase conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
    EXPECT_FALSE(CriacaoIncompleta(conexao));
    FechaConexaoFirebird(conexao);
}

// Killed through the server right as its database appears, between the engine's making it and its mark, a
// creation leaves an empty database the start refuses (CriacaoIncompleta, the start's own test); the next
// creation at that name drops it and makes the whole one, which the start takes. It used to answer "já
// existe" there for good. Each round kills one creation the moment the server makes its file; the rounds
// go on within a budget, and say how many found the database unmarked.
TEST(ServidorFirebird, CriacaoMortaAntesDaMarcaNaoTomaONome) {
    if (ServidorBancoTeste().isEmpty()) GTEST_SKIP() << "Sem servidor Firebird de teste.";
    const QString porta = ServidorBancoTeste().section(u'/', 1);
    const QString programa = CaminhoPrograma(QStringLiteral("zorb-criabase"));
    QTemporaryDir exe;
    {
        QFile instalacao(exe.filePath(QStringLiteral("ZORB_INSTALACAO.INI")));
        ASSERT_TRUE(instalacao.open(QIODevice::WriteOnly));
        instalacao.write("[Banco]\nSenha=" + SenhaBancoTeste.toUtf8() + "\n[Fabricante]\nServidor=" +
                         QFile::encodeName(QFileInfo(programa).dir().filePath(QStringLiteral("servidor"))) +
                         "\n");
    }
    const QString pastaServidor = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_PASTA");
    QTemporaryDir pasta(pastaServidor.isEmpty() ? QStringLiteral("/tmp/zorb_morta_XXXXXX")
                                                : pastaServidor + QStringLiteral("/morta_XXXXXX"));
    const QString arquivo = pasta.filePath(QStringLiteral("morta.fdb"));
    const QString banco = QStringLiteral("127.0.0.1/") + porta + u':' + arquivo;
    const QByteArray nomeArquivo = QFile::encodeName(arquivo);
    // Within this the rounds go on.
    constexpr qint64 Orcamento = 60000;
    QElapsedTimer gasto;
    gasto.start();
    int rodadas = 0, semMarca = 0;
    while (rodadas == 0 || (semMarca == 0 && !gasto.hasExpired(Orcamento))) {
        ++rodadas;
        SCOPED_TRACE(rodadas);
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ZORB_PASTA_EXE"), exe.path());
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, {banco});
        ASSERT_TRUE(processo.waitForStarted());
        // Killed as soon as the server has made the file: the creation has yet to hear it was made.
        struct stat s {};
        while (::lstat(nomeArquivo.constData(), &s) != 0 && processo.state() != QProcess::NotRunning)
            ::usleep(100);
        processo.kill();
        ASSERT_TRUE(processo.waitForFinished(-1));
        // What it left: the start refuses it; the next creation drops it and makes the whole one. The
        // server may still be finishing the file it was making.
        QString erro;
        QSqlDatabase conexao;
        for (QElapsedTimer espera; !espera.isValid() || !espera.hasExpired(10000);) {
            if (!espera.isValid()) espera.start();
            conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
            if (conexao.isOpen() || ::lstat(nomeArquivo.constData(), &s) != 0) break;
            FechaConexaoFirebird(conexao);
            ::usleep(100000);
        }
        if (conexao.isOpen()) {
            if (SemObjetoAlgum(conexao)) ++semMarca;
            EXPECT_TRUE(CriacaoIncompleta(conexao));
        }
        FechaConexaoFirebird(conexao);
        const ExecucaoCriaBase criacao = RodaCriaBase(programa, {banco}, exe.path());
        ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
        conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
        EXPECT_FALSE(CriacaoIncompleta(conexao));
        FechaConexaoFirebird(conexao);
        ASSERT_TRUE(ApagaBancoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro))
            << erro.toStdString();
    }
    std::cout << "[ rodadas  ] " << rodadas << " criações mortas ao surgir o arquivo, " << semMarca
              << " deixaram o banco sem a marca, em " << gasto.elapsed() / 1000 << " s\n";
    if (semMarca == 0) GTEST_SKIP() << "nenhuma das " << rodadas << " criações morreu antes da marca";
}

// Whether process `pid` has ended: gone, or a zombie its parent has yet to collect (its sockets are
// closed).
bool Terminou(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly)) return true;
    const QByteArray linha = estado.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim >= 0 && linha.mid(fim + 2, 1) == "Z";
}

// Waits up to `prazo` for `pid` to end.
bool EsperaTerminar(pid_t pid, std::chrono::milliseconds prazo) {
    QElapsedTimer relogio;
    relogio.start();
    while (!Terminou(pid)) {
        if (relogio.hasExpired(prazo.count())) return false;
        ::usleep(50000);
    }
    return true;
}

// Stops the server as its service would be stopped, and for good: the engine gives up a shutdown it can't
// finish within its own ten seconds (a busy machine) and goes on serving, so what hasn't ended after the
// grace period is killed.
void ParaServidor(pid_t servidor) {
    ASSERT_EQ(::kill(servidor, SIGTERM), 0);
    if (EsperaTerminar(servidor, std::chrono::seconds(15))) {
        std::cout << "servidor parado pelo SIGTERM\n";
        return;
    }
    ASSERT_EQ(::kill(servidor, SIGKILL), 0);
    ASSERT_TRUE(EsperaTerminar(servidor, std::chrono::seconds(60)))
        << "o servidor (pid " << servidor << ") não terminou em 60 s depois do SIGKILL";
    std::cout << "servidor vivo 15 s depois do SIGTERM: parado pelo SIGKILL\n";
}

// Run alone (ctest's shell_servidor_queda): it stops the server it was given.
TEST(QuedaDoServidor, SessaoAbertaDizUmaVezQueAConexaoCaiuEQueOProgramaDeveSerAbertoDeNovo) {
    const pid_t servidor = qEnvironmentVariableIntValue("ZORB_TESTES_SERVIDOR_PID");
    if (ServidorBancoTeste().isEmpty() || servidor <= 0) GTEST_SKIP() << "Sem servidor Firebird de teste.";
    QTemporaryDir pasta(QStringLiteral("/tmp/zorb_queda_XXXXXX"));
    const QString banco = ConexaoBancoTeste(pasta.filePath(QStringLiteral("queda.fdb")));
    QString erro;
    ASSERT_TRUE(CriaBancoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro)) << erro.toStdString();
    QSqlDatabase conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
    {
        TBdfb sessao(conexao, false);
        std::optional<int> saida;
        sessao.EncerraPrograma = [&](int codigo) { saida = codigo; };
        ASSERT_TRUE(sessao.sDateTime().isValid());

        ParaServidor(servidor);
        if (HasFatalFailure()) return;
        Roteiro().EsperaMensagem();
        // The user clicks before the clock's next reading: that statement finds it, and the clock says
        // nothing more.
        EXPECT_EQ(sessao.SelectUmValor(QStringLiteral("select count(*) from rdb$relations")), QString());
        EXPECT_FALSE(sessao.sDateTime().isValid());
        EXPECT_EQ(Roteiro().Mensagens(),
                  QStringList{QStringLiteral("A conexão com o servidor do banco de dados "
                                             "foi perdida.\r\rO programa será fechado: "
                                             "abra-o novamente.")})
            << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(saida, TBdfb::CodigoSaidaConexaoPerdida);
    }
    FechaConexaoFirebird(conexao);
}

} // namespace
