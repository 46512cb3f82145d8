// The users' passwords as stored: salted hashes that the logon compares, plain ones of an older version
// converted once, and no password value in the SQL log.
#include "core/bdfb.h"
#include "shell/senhas_usuario.h"
#include "shell/usuarios_regras.h"
#include "tests/shell/usuarios_apoio.h"
#include "tests/support/banco_teste.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace usuarios_teste;

TEST(SenhasUsuario, HashSalgadoConfereSoASenhaComARegraDeSempre) {
    const QString hash = HashSenhaUsuario(QStringLiteral(" ab1 "));
    EXPECT_TRUE(SenhaEmHash(hash));
    EXPECT_LE(hash.size(), 100) << "fits USU_SENHA";
    EXPECT_FALSE(hash.contains(QStringLiteral("AB1")));
    EXPECT_NE(HashSenhaUsuario(QStringLiteral("AB1")), hash) << "a salt of its own each time";
    struct Caso {
        const char* digitada;
        bool aceita;
    } casos[] = {{"AB1", true}, {"ab1", true}, {" AB1  ", true}, {"AB2", false}, {"AB", false}, {"", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereSenhaUsuario(QString::fromUtf8(c.digitada), hash + QStringLiteral("   ")), c.aceita)
            << c.digitada;
    // A hash changed by hand or cut short is no password at all.
    QString trocado = hash;
    trocado[trocado.size() - 3] = trocado[trocado.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(ConfereSenhaUsuario(QStringLiteral("AB1"), trocado));
    EXPECT_FALSE(ConfereSenhaUsuario(QStringLiteral("AB1"), hash.left(40)));
    EXPECT_FALSE(
        ConfereSenhaUsuario(QStringLiteral("pbkdf2-sha256$1$x$y"), QStringLiteral("pbkdf2-sha256$1$x$y")));
    EXPECT_TRUE(HashSenhaUsuario(QStringLiteral("  ")).isEmpty());
}

TEST(SenhasUsuario, SenhasAntigasConvertidasUmaVezSemDeixarRastroNoLog) {
    PreparaBanco();
    CriaUsuario({7101, "ANTIGA", "TUANT1", "AB1"});
    CriaUsuario({7102, "ANTIGA", "TUANT2", "XYZ"});
    CriaUsuario({7103, "SEM SENHA", "TUANT3", ""});
    CriaUsuario({7104, "PRIMEIRO", "TUANT4", SenhaADefinir});
    IniciaLogSQLTeste(BancoTeste());
    EXPECT_GE(ConverteSenhasUsuarios(), 2);
    const QString log = QString::fromLatin1(BytesLogSQLTeste());
    EncerraLogSQLTeste(BancoTeste());
    for (const auto& [id, senha] : {std::pair{7101, "AB1"}, std::pair{7102, "XYZ"}}) {
        EXPECT_TRUE(SenhaEmHash(Coluna(id, "USU_SENHA"))) << id;
        EXPECT_TRUE(ConfereSenhaUsuario(QString::fromLatin1(senha).toLower(), Coluna(id, "USU_SENHA"))) << id;
        EXPECT_FALSE(log.contains(QStringLiteral("'") + senha + "'")) << log.toStdString();
        EXPECT_FALSE(log.contains(Coluna(id, "USU_SENHA"))) << "the hash isn't logged either";
    }
    EXPECT_EQ(Coluna(7103, "USU_SENHA"), "");
    // Still to be set at the first logon: no password typed opens it, its mark neither.
    EXPECT_TRUE(SenhaADefinirGuardada(Coluna(7104, "USU_SENHA")));
    EXPECT_FALSE(ConfereSenhaUsuario(SenhaADefinir, Coluna(7104, "USU_SENHA")));
    const QString antes = Coluna(7101, "USU_SENHA");
    EXPECT_EQ(ConverteSenhasUsuarios(), 0) << "the second start finds nothing to do";
    EXPECT_EQ(Coluna(7101, "USU_SENHA"), antes);
}

// The password older versions gave every new database's administrator opens nothing after the upgrade:
// whoever still has it, in clear or hashed, sets his own at the next logon; any other stays.
TEST(SenhasUsuario, SenhaDeFabricaAntigaPassaADefinirNoProximoLogon) {
    PreparaBanco();
    CriaUsuario({7111, "ADMIN ANTIGO", "TUFAB1", "ZORB1"});
    CriaUsuario({7112, "HASH ANTIGO", "TUFAB2", HashSenhaUsuario(QStringLiteral("zorb1"))});
    CriaUsuario({7113, "TROCADA", "TUFAB3", HashSenhaUsuario(QStringLiteral("ZORB2"))});

    EXPECT_GE(RetiraSenhaDeFabrica(), 2);

    EXPECT_TRUE(SenhaADefinirGuardada(Coluna(7111, "USU_SENHA")));
    EXPECT_TRUE(SenhaADefinirGuardada(Coluna(7112, "USU_SENHA")));
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("ZORB2"), Coluna(7113, "USU_SENHA")));
    EXPECT_EQ(RetiraSenhaDeFabrica(), 0) << "the next upkeep finds nothing to do";
}

TEST(SenhasUsuario, LogSQLMascaraValoresDeSenha) {
    struct Caso {
        const char* linha;
        const char* mascarada;
    } casos[] = {
        {"update usuario set usu_senha=\"AB1\" where usu_id=7",
         "update usuario set usu_senha=\"***\" where usu_id=7"},
        {"UPDATE USUARIO SET USU_NOME='X',USU_SENHA = 'AB1',USU_ATIVO='S'",
         "UPDATE USUARIO SET USU_NOME='X',USU_SENHA = '***',USU_ATIVO='S'"},
        {"update CONFIG set email_senha_nfe='segredo',smtp_nfe='h'",
         "update CONFIG set email_senha_nfe='***',smtp_nfe='h'"},
        {"INSERT INTO USUARIO(USU_ID,USU_NOME,USU_SENHA,USU_ATIVO)VALUES(7,'A, B','AB1','S')",
         "INSERT INTO USUARIO(USU_ID,USU_NOME,USU_SENHA,USU_ATIVO)VALUES(7,'A, B','***','S')"},
        {"select usu_id from usuario where usu_login='ANA'",
         "select usu_id from usuario where usu_login='ANA'"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MascaraSenhasSQL(QString::fromUtf8(c.linha)), QString::fromUtf8(c.mascarada)) << c.linha;

    DadosUsuario dados;
    dados.nome = QStringLiteral("ANA");
    dados.login = QStringLiteral("TUANA");
    dados.senha = QStringLiteral("AB1");
    for (const QString& comando :
         {ComandoInsereUsuario(dados, 7200), ComandoAlteraUsuario(dados, 7200, UsuarioLido{})}) {
        EXPECT_FALSE(comando.contains(QStringLiteral("'AB1'")) ||
                     comando.contains(QStringLiteral("\"AB1\"")));
        EXPECT_TRUE(MascaraSenhasSQL(comando).contains(QStringLiteral("USU_SENHA='***'")) ||
                    MascaraSenhasSQL(comando).contains(QStringLiteral(",'***',")))
            << comando.toStdString();
    }
    // Left empty on a change, the stored password stays.
    dados.senha.clear();
    EXPECT_FALSE(ComandoAlteraUsuario(dados, 7200, UsuarioLido{}).contains(QStringLiteral("USU_SENHA")));
}

} // namespace
