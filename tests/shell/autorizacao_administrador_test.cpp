// Every operation kept from operators opens only with an active administrator's own login and password,
// and each authorization given is recorded: who asked, who authorized, when, where, which operation, why.
// (They were a code any operator could work out from a challenge and the date, or a fixed word.)
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/autorizacao_administrador.h"
#include "tests/shell/usuarios_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class AutorizacaoAdministrador : public ::testing::Test {
protected:
    void SetUp() override {
        usuarios_teste::PreparaBanco();
        ExecutaTeste(QStringLiteral("delete from autorizacao_operacao"));
        ExecutaTeste(QStringLiteral("delete from usuario where usu_id between 8190 and 8193"));
        InsereAdministradorTeste();
        InsereUsuarioTeste(8191, QStringLiteral("CAIXA"), QStringLiteral("C41XA"), false);
        InsereUsuarioTeste(8192, QStringLiteral("ANTIGO"), QStringLiteral("V3LHO"), true, false);
        idAntes_ = IdUsuario;
        usuarioAntes_ = UsuarioAtual;
        IdUsuario = 8191;
        UsuarioAtual = QStringLiteral("CAIXA");
    }
    void TearDown() override {
        IdUsuario = idAntes_;
        UsuarioAtual = usuarioAntes_;
        ExecutaTeste(QStringLiteral("delete from autorizacao_operacao"));
        ExecutaTeste(QStringLiteral("delete from usuario where usu_id between 8190 and 8193"));
    }
    static int Registros() {
        return ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao")).toInt();
    }

private:
    int idAntes_ = 0;
    QString usuarioAntes_;
};

// The login (naming the operation) and the password typed; the refusal expected when they are not an
// active administrator's.
void Digita(OperacaoGuardada operacao, const QString& login, const QString& senha, bool aceita) {
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, login,
                            QStringLiteral("Login do administrador (autoriza: ") + NomeOperacao(operacao));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, senha, QStringLiteral("Senha do administrador"));
    if (!aceita) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
}

TEST_F(AutorizacaoAdministrador, CadaOperacaoSoComUmAdministradorAtivoERegistrada) {
    struct Caso {
        const char* nome;
        QString login, senha;
        bool aceita;
    };
    const Caso casos[] = {
        {"senha errada", LoginAdministradorTeste, QStringLiteral("ERRADA"), false},
        {"administrador inativo", QStringLiteral("ANTIGO"), QStringLiteral("V3LHO"), false},
        {"usuário que não é administrador", QStringLiteral("CAIXA"), QStringLiteral("C41XA"), false},
        {"login que não existe", QStringLiteral("NINGUEM"), SenhaAdministradorTeste, false},
        {"senha vazia", LoginAdministradorTeste, QString(), false},
        {"administrador", LoginAdministradorTeste.toLower(), SenhaAdministradorTeste.toLower(), true},
    };
    ASSERT_EQ(OperacoesGuardadas().size(), 43u);
    int esperados = 0;
    for (const OperacaoGuardada operacao : OperacoesGuardadas()) {
        const QString nome = NomeOperacao(operacao);
        for (const Caso& c : casos) {
            // The operation's own write follows the authorization, as at every call.
            bool feito = false;
            Digita(operacao, c.login, c.senha, c.aceita);
            if (AutorizaOperacao(operacao, QStringLiteral("Nota NOT_ID 77"))) feito = true;
            EXPECT_EQ(feito, c.aceita) << nome.toStdString() << ": " << c.nome;
            EXPECT_FALSE(Roteiro().Pendentes()) << nome.toStdString() << ": " << c.nome;
            if (c.aceita) ++esperados;
            ASSERT_EQ(Registros(), esperados) << nome.toStdString() << ": " << c.nome;
        }
        // The record of the one accepted: the operator, the administrator, the workstation, the operation
        // and what it was given for, at the company's time.
        const QString ultima =
            QStringLiteral("select %1 from autorizacao_operacao order by auo_id desc rows 1");
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("auo_operacao"))).toString(), nome);
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("usu_id_adm"))).toInt(), 8190);
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("auo_administrador"))).toString(),
                  LoginAdministradorTeste);
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("usu_id"))).toInt(), 8191);
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("auo_usuario"))).toString(), QStringLiteral("CAIXA"));
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("auo_maquina"))).toString(),
                  NomeComputador().left(15));
        EXPECT_EQ(ValorTeste(ultima.arg(QStringLiteral("auo_motivo"))).toString(),
                  QStringLiteral("Nota NOT_ID 77"));
        EXPECT_LE(
            std::abs(ValorTeste(ultima.arg(QStringLiteral("auo_dh"))).toDateTime().secsTo(AgoraEmpresa())),
            60);
    }
}

TEST_F(AutorizacaoAdministrador, OperacoesComNomesProprios) {
    QSet<QString> nomes;
    for (const OperacaoGuardada operacao : OperacoesGuardadas()) {
        const QString nome = NomeOperacao(operacao);
        EXPECT_FALSE(nome.isEmpty());
        EXPECT_LE(nome.size(), 80) << nome.toStdString() << " fits AUO_OPERACAO";
        EXPECT_FALSE(nomes.contains(nome)) << nome.toStdString();
        nomes.insert(nome);
    }
}

TEST_F(AutorizacaoAdministrador, LoginCanceladoNaoPedeSenhaNemRegistra) {
    Roteiro().Cancela(TipoDialogo::PedeTexto, QStringLiteral("Login do administrador"));
    EXPECT_FALSE(AutorizaOperacao(OperacaoGuardada::DescancelarNota));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Registros(), 0);
}

// Recorded in the operation's transaction: an operation undone leaves no record of its authorization.
TEST_F(AutorizacaoAdministrador, OperacaoDesfeitaNaoDeixaRegistro) {
    {
        TransacaoBanco operacao;
        Digita(OperacaoGuardada::ForcarTransmissao, LoginAdministradorTeste, SenhaAdministradorTeste, true);
        ASSERT_TRUE(AutorizaOperacao(OperacaoGuardada::ForcarTransmissao));
        operacao.Condena();
    }
    EXPECT_EQ(Registros(), 0);
    {
        TransacaoBanco operacao;
        Digita(OperacaoGuardada::ForcarTransmissao, LoginAdministradorTeste, SenhaAdministradorTeste, true);
        ASSERT_TRUE(AutorizaOperacao(OperacaoGuardada::ForcarTransmissao));
        operacao.Confirma();
    }
    EXPECT_EQ(Registros(), 1);
}

} // namespace
