// A workstation whose installation file holds an older password than the server's: opening the database,
// creating one on the server and the backup's service all say so in Portuguese, never in the engine's
// English ("Your user name and password are not defined...").
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/errobanco.h"
#include "tests/support/banco_teste.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString SenhaAntiga = QStringLiteral("senhaantiga1");

TEST(SenhaDesatualizada, OutraEstacaoComSenhaAntigaOuveEmPortugues) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    const QString banco = ConexaoBancoTeste(CaminhoBancoTeste());
    const struct {
        const char* nome;
        std::function<QString()> tenta;
    } casos[] = {
        {"abrir o banco",
         [&] {
             QString erro;
             QSqlDatabase c = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaAntiga, erro);
             EXPECT_FALSE(c.isOpen());
             FechaConexaoFirebird(c);
             return erro;
         }},
        {"criar um banco no servidor",
         [&] {
             QString erro;
             EXPECT_FALSE(
                 CriaBancoFirebird(ConexaoBancoTeste(CaminhoBancoTeste() + QStringLiteral(".novo.fdb")),
                                   UsuarioBancoTeste, SenhaAntiga, erro));
             return erro;
         }},
        {"backup pelo serviço do servidor",
         [&] {
             // The session opened before the server's password changed keeps the one it was given.
             QString erro;
             QSqlDatabase c = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
             EXPECT_TRUE(c.isOpen()) << erro.toStdString();
             c.setPassword(SenhaAntiga);
             QTemporaryDir destino;
             try {
                 TBdfb gateway(c, false);
                 gateway.FDBackup(banco, destino.filePath(QStringLiteral("copia.nbk")));
                 erro = QStringLiteral("backup feito");
             } catch (const ErroBanco& e) {
                 erro = e.Mensagem();
             }
             FechaConexaoFirebird(c);
             return erro;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString erro = c.tenta();
        EXPECT_EQ(erro,
                  QStringLiteral("A senha do banco de dados desta estação difere da do servidor. Copie de "
                                 "novo o arquivo de instalação do servidor para esta estação."));
    }
}

} // namespace
