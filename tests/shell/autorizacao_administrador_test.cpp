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

#include "shell/credenciais.h"
#include "shell/estrutura_bd.h"
#include "shell/senhas_usuario.h"
#include "tests/support/segunda_estacao.h"

#include <QElapsedTimer>
#include <QSet>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

class AutorizacaoAdministrador : public ::testing::Test {
protected:
    void SetUp() override {
        usuarios_teste::PreparaBanco();
        ExecutaTeste(QStringLiteral("delete from autorizacao_operacao"));
        ExecutaTeste(QStringLiteral("delete from usuario where usu_id between 8190 and 8193"));
        ExecutaTeste(QStringLiteral("delete from tentativa_logon"));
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
        // One wrong password of each login per operation: none of them locked.
        ExecutaTeste(QStringLiteral("delete from tentativa_logon"));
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

// The company's clock moved by `segundos` from now on (the lock's time passing), put back on leaving.
class RelogioAdiantado {
public:
    RelogioAdiantado() : antes_(InstanteAtual) {
        InstanteAtual = [this] { return antes_().addSecs(segundos); };
    }
    ~RelogioAdiantado() { InstanteAtual = antes_; }
    RelogioAdiantado(const RelogioAdiantado&) = delete;
    RelogioAdiantado& operator=(const RelogioAdiantado&) = delete;
    qint64 segundos = 0;

private:
    std::function<QDateTime()> antes_;
};

// The login and the password typed for one operation, and the words of its refusal.
bool Tenta(const QString& login, const QString& senha, const QString& recusa) {
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, login, QStringLiteral("Login do administrador"));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, senha, QStringLiteral("Senha do administrador"));
    if (!recusa.isEmpty()) Roteiro().EsperaMensagem(recusa);
    const bool aceita = AutorizaOperacao(OperacaoGuardada::DescancelarNota);
    EXPECT_FALSE(Roteiro().Pendentes()) << login.toStdString();
    return aceita;
}

// Wrong passwords lock the login for a while, on every workstation, even for the right one; a login that
// doesn't exist is counted and locked alike, in the same words. The count outlives the operation that
// was undone.
TEST_F(AutorizacaoAdministrador, SenhasErradasBloqueiamOLoginPorUmTempoEmTodaEstacao) {
    for (const QString& login : {LoginAdministradorTeste, QStringLiteral("NINGUEM")}) {
        SCOPED_TRACE(login.toStdString());
        ExecutaTeste(QStringLiteral("delete from tentativa_logon"));
        const int registros = Registros();
        RelogioAdiantado relogio;
        {
            TransacaoBanco operacao;
            EXPECT_FALSE(Tenta(login, QStringLiteral("ERRADA"), MsgAdministradorInvalido));
            operacao.Condena();
        }
        EXPECT_EQ(
            ValorTeste(
                QStringLiteral("select tlo_falhas from tentativa_logon where tlo_login='%1'").arg(login))
                .toInt(),
            1);
        for (int i = 2; i <= FalhasAteBloquear; ++i)
            EXPECT_FALSE(Tenta(login, QStringLiteral("ERRADA"), MsgAdministradorInvalido)) << i;

        EXPECT_FALSE(Tenta(login, SenhaAdministradorTeste, MsgLoginBloqueado(MinutosBloqueio)));
        SegundaEstacao outra;
        outra.Faz(
            [&] { EXPECT_FALSE(Tenta(login, SenhaAdministradorTeste, MsgLoginBloqueado(MinutosBloqueio))); });
        relogio.segundos = 60 * MinutosBloqueio - 50;
        EXPECT_FALSE(Tenta(login, SenhaAdministradorTeste, MsgLoginBloqueado(1)));
        EXPECT_EQ(Registros(), registros);

        // The lock's time over: the right password opens again, a wrong one is one wrong password.
        relogio.segundos = 60 * MinutosBloqueio + 1;
        if (login == LoginAdministradorTeste) {
            EXPECT_TRUE(Tenta(login, SenhaAdministradorTeste, {}));
            EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from tentativa_logon")).toInt(), 0);
        } else {
            EXPECT_FALSE(Tenta(login, SenhaAdministradorTeste, MsgAdministradorInvalido));
            EXPECT_EQ(ValorTeste(QStringLiteral("select tlo_falhas from tentativa_logon")).toInt(), 1);
        }
    }
}

// Wrong passwords spread over more than the lock's time never add up to a lock.
TEST_F(AutorizacaoAdministrador, SenhasErradasEspacadasNaoBloqueiam) {
    RelogioAdiantado relogio;
    for (int i = 1; i <= FalhasAteBloquear + 1; ++i) {
        relogio.segundos = i * (60 * MinutosBloqueio + 1);
        EXPECT_FALSE(Tenta(LoginAdministradorTeste, QStringLiteral("ERRADA"), MsgAdministradorInvalido)) << i;
    }
    EXPECT_TRUE(Tenta(LoginAdministradorTeste, SenhaAdministradorTeste, {}));
}

// A login that doesn't exist took no hash and answered at once, telling it apart from a wrong password.
// Compared by the quickest of several rounds of each, each the first wrong password of its login, so a
// busy machine slows both alike.
TEST_F(AutorizacaoAdministrador, LoginDesconhecidoDemoraComoSenhaErrada) {
    qint64 desconhecido = std::numeric_limits<qint64>::max(), errada = desconhecido;
    constexpr int Rodadas = 5;
    for (int i = 0; i < Rodadas; ++i) {
        for (const bool existe : {false, true}) {
            ExecutaTeste(QStringLiteral("delete from tentativa_logon"));
            QElapsedTimer tempo;
            tempo.start();
            EXPECT_FALSE(Tenta(existe ? LoginAdministradorTeste : QStringLiteral("NINGUEM"),
                               QStringLiteral("ERRADA"), MsgAdministradorInvalido));
            (existe ? errada : desconhecido) = std::min(existe ? errada : desconhecido, tempo.nsecsElapsed());
        }
    }
    EXPECT_GE(desconhecido * 2, errada) << "quickest unknown login " << desconhecido << " ns, wrong password "
                                        << errada << " ns, in " << Rodadas << " rounds";
}

// A workstation asked to bring an older database up to date authorizes before the upkeep makes the table of
// wrong passwords: the password is checked as before, and a wrong one is no failure of the database.
TEST_F(AutorizacaoAdministrador, BaseAntigaSemTabelaDeTentativasAutorizaComoAntes) {
    ExecutaTeste(QStringLiteral("drop table tentativa_logon"));
    EXPECT_FALSE(Tenta(LoginAdministradorTeste, QStringLiteral("ERRADA"), MsgAdministradorInvalido));
    EXPECT_TRUE(Tenta(LoginAdministradorTeste, SenhaAdministradorTeste, {}));
    {
        const ModoDaExecucao comum(QString{});
        EstruturaBD();
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from tentativa_logon")).toInt(), 0);
}

// An administrator still without a password (a new database's) authorizes nothing, whatever is typed.
TEST_F(AutorizacaoAdministrador, AdministradorSemSenhaDefinidaNaoAutoriza) {
    ExecutaTeste(QStringLiteral("update usuario set usu_senha='%1' where usu_id=8190").arg(SenhaADefinir));
    for (const QString& senha : {QStringLiteral("ZORB1"), SenhaADefinir, SenhaAdministradorTeste})
        EXPECT_FALSE(Tenta(LoginAdministradorTeste, senha, MsgAdministradorInvalido)) << senha.toStdString();
    EXPECT_EQ(Registros(), 0);
}

} // namespace
