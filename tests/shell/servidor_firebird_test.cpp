// The database reached through a Firebird server on the loopback address, as the workstations of an
// installation reach it: run by ctest under tests/support/com_servidor_firebird.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>

#include <cerrno>
#include <signal.h>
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

// Whether process `pid` has ended: gone, or a zombie its parent has yet to collect (its sockets are closed).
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
