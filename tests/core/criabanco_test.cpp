// Creating and opening database files.
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/resposta_motor.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CriaBanco, CriaComPaginasDe16KEWin1252) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("Novo Banco.fdb"); // a blank and mixed case kept
    QString erro;
    ASSERT_TRUE(CriaBancoFirebird(caminho, "SYSDBA", "masterkey", erro)) << erro.toStdString();
    QSqlDatabase conexao = AbreConexaoFirebird(caminho, "SYSDBA", "masterkey", erro);
    ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
    {
        QSqlQuery q(conexao);
        ASSERT_TRUE(
            q.exec("select mon$page_size, trim(rdb$character_set_name) from mon$database, rdb$database"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 16384);
        EXPECT_EQ(q.value(1).toString(), QString("WIN1252"));
    }
    FechaConexaoFirebird(conexao);
}

TEST(CriaBanco, RecusaArquivoQueJaExiste) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("existe.fdb");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dados");
    f.close();
    QString erro;
    EXPECT_FALSE(CriaBancoFirebird(caminho, "SYSDBA", "masterkey", erro));
    EXPECT_TRUE(erro.contains(caminho));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("dados"));
}

TEST(CriaBanco, ConexaoQueNaoAbreDizPorque) {
    QString erro;
    QSqlDatabase conexao = AbreConexaoFirebird("/pasta/que/nao/existe/zorb.fdb", "SYSDBA", "masterkey", erro);
    EXPECT_FALSE(conexao.isOpen());
    EXPECT_FALSE(erro.isEmpty());
    FechaConexaoFirebird(conexao);
}

TEST(CriaBanco, ServidorECaminhoDoNomeDoBanco) {
    const struct {
        const char* banco;
        const char* servidor;
        const char* caminho;
    } casos[] = {
        {"/dados/ZORB.FDB", "", "/dados/ZORB.FDB"},
        {"servidor:/dados/zorb.fdb", "servidor", "/dados/zorb.fdb"},
        {"192.168.0.10/3051:/dados/zorb.fdb", "192.168.0.10/3051", "/dados/zorb.fdb"},
        {"c:\\zorb\\zorb.fdb", "", "c:\\zorb\\zorb.fdb"},
        {"/dados/a:b.fdb", "", "/dados/a:b.fdb"},
    };
    for (const auto& c : casos) {
        QString servidor, caminho;
        SeparaServidorCaminho(c.banco, servidor, caminho);
        EXPECT_EQ(servidor, QString(c.servidor)) << c.banco;
        EXPECT_EQ(caminho, QString(c.caminho)) << c.banco;
    }
}

// The engine's answers on creating and opening a database file, in Portuguese with their cause.
TEST(CriaBanco, RespostasDoMotorSobreOArquivoEmPortugues) {
    QTemporaryDir pasta;
    const QString naoBanco = pasta.filePath("texto.fdb");
    {
        QFile f(naoBanco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    QString erro;
    EXPECT_FALSE(CriaBancoFirebird(pasta.filePath("falta/novo.fdb"), "SYSDBA", "masterkey", erro));
    EXPECT_EQ(erro, "A pasta do banco de dados não existe (" + pasta.filePath("falta/novo.fdb") +
                        "): crie-a antes.");
    const struct {
        QString banco;
        QString mensagem;
    } aberturas[] = {
        {pasta.filePath("nenhum.fdb"),
         "O arquivo do banco de dados não existe (" + pasta.filePath("nenhum.fdb") + ")."},
        {naoBanco, "O arquivo não é um banco de dados do Firebird: " + naoBanco + "."},
    };
    for (const auto& a : aberturas) {
        SCOPED_TRACE(a.banco.toStdString());
        QSqlDatabase conexao = AbreConexaoFirebird(a.banco, "SYSDBA", "masterkey", erro);
        EXPECT_FALSE(conexao.isOpen());
        EXPECT_EQ(MensagemErroAbertura(conexao.lastError(), a.banco), a.mensagem);
        FechaConexaoFirebird(conexao);
    }
}
