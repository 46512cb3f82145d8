// The logon of a running session, silent or through its dialog, and the password change dialog.
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/base_nova.h"
#include "shell/credenciais.h"
#include "shell/frmlogon.h"
#include "shell/frmmudasenha.h"
#include "shell/mdmo.h"
#include "shell/senhas_usuario.h"
#include "tests/shell/base_instalada.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Operates the form the opener would show, in place of the user.
class Usuario {
public:
    explicit Usuario(std::function<int(QDialog&)> acao)
        : anterior_(InstalaInterceptadorFormularios([this, acao](QDialog& formulario, const QString&) {
              ++formularios;
              return acao(formulario);
          })) {}
    ~Usuario() { InstalaInterceptadorFormularios(std::move(anterior_)); }
    int formularios = 0;

private:
    InterceptadorFormularios anterior_;
};

// Types into the logon dialog as a person would, the activation first, the password a character at a
// time, then "Seguir".
std::function<int(QDialog&)> Digita(const QString& login, const QString& senha,
                                    QString* loginMostrado = nullptr) {
    return [=](QDialog& formulario) {
        auto* logon = dynamic_cast<TfrmLogon*>(&formulario);
        EXPECT_NE(logon, nullptr);
        if (!logon) return 0;
        logon->FormActivate();
        if (loginMostrado) *loginMostrado = logon->edtL->text();
        if (!login.isNull()) logon->edtL->setText(login);
        for (const QChar c : senha) {
            // A dialog that closed by itself takes no more characters.
            if (logon->result() == QDialog::Accepted) return logon->result();
            logon->edtSenha->setText(logon->edtSenha->text() + c);
        }
        if (logon->result() != QDialog::Accepted) logon->cmdOKClick();
        return logon->result();
    };
}

const QString LogonInvalido = QStringLiteral("Logon Inválido.");

class Logon : public InicioTeste {
protected:
    void SetUp() override {
        InicioTeste::SetUp();
        ConfiguraServidor();
        ASSERT_TRUE(Inicia().Continua());
        ExecutaNaBase(QStringLiteral("delete from USUARIO where USU_ID>=9001"));
        ExecutaNaBase(QStringLiteral(
            "insert into "
            "USUARIO(USU_ID,USU_TIPO,USU_DH_ATUALIZA,USU_NOME,USU_LOGIN,USU_SENHA,USU_ATIVO,USU_ADM,"
            "USU_C_CLI,USU_IA_CLI) "
            "values(9001,0,current_timestamp,'MARIA','MARIA','ABCD','S','N','S',null)"));
        ExecutaNaBase(
            QStringLiteral("insert into USUARIO(USU_ID,USU_TIPO,USU_DH_ATUALIZA,USU_NOME,USU_LOGIN,USU_SENHA,"
                           "USU_ATIVO) values(9002,0,current_timestamp,'JOSE','JOSE','12345','N')"));
        ExecutaNaBase(
            QStringLiteral("insert into USUARIO(USU_ID,USU_TIPO,USU_DH_ATUALIZA,USU_NOME,USU_LOGIN,USU_SENHA,"
                           "USU_ATIVO) values(9003,0,current_timestamp,'ANA','ANA','ANA12',null)"));
        ExecutaNaBase(
            QStringLiteral("insert into USUARIO(USU_ID,USU_TIPO,USU_DH_ATUALIZA,USU_NOME,USU_LOGIN,USU_SENHA,"
                           "USU_ATIVO) values(9004,0,current_timestamp,'PEDRO','PEDRO','%1','S')")
                .arg(HashSenhaUsuario(QStringLiteral("PEDRO12345"))));
        IdUsuario = 0;
        UsuarioAtual.clear();
        Direitos = {};
    }
    void TearDown() override {
        ExecutaNaBase(QStringLiteral("delete from USUARIO where USU_ID>=9001"));
        for (const QString& comando :
             DefineSenhaTeste(LoginAdministradorInicial, SenhaAdministradorInicialTeste))
            ExecutaNaBase(comando);
        InicioTeste::TearDown();
    }
    static void Guarda(const QString& usu, const QString& senha) {
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), usu);
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), senha);
    }
    static QString Guardado(const char* nome) { return LeRegistro(ChaveRegistroZorb, QLatin1String(nome)); }
};

struct CasoLogon {
    const char* nome;
    QString usuGuardado;
    QString login; // null: the name shown is kept
    QString senha;
    int resultado;
    QString usuDepois;
};

} // namespace

TEST_F(Logon, PeloDialogoAceitaSoUsuarioAtivoComASenhaCerta) {
    const CasoLogon casos[] = {
        {"login guardado", "ADMIN", {}, "inic1", 1, "ADMIN"},
        {"senha de quatro", "ADMIN", "maria", "abcd", 9001, "MARIA"},
        {"brancos em volta ignorados", "", " Maria ", "abcd ", 9001, "MARIA"},
        {"ativo vazio entra", "ADMIN", "ANA", "ana12", 9003, "ANA"},
        // The fifth character confirmed by itself: a longer password could never be typed.
        {"senha de mais de cinco", "ADMIN", "PEDRO", "pedro12345", 9004, "PEDRO"},
        {"so o comeco da senha longa", "ADMIN", "PEDRO", "pedro", 0, "ADMIN"},
        {"senha errada", "ADMIN", {}, "inic2", 0, "ADMIN"},
        {"usuario desconhecido", "ADMIN", "NINGUEM", "inic1", 0, "ADMIN"},
        {"usuario inativo", "ADMIN", "JOSE", "12345", 0, "ADMIN"},
        {"aspas nao mudam a consulta", "ADMIN", "X' OR '1'='1", "inic1", 0, "ADMIN"},
    };
    for (const CasoLogon& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        Guarda(c.usuGuardado, {});
        IdUsuario = 0;
        if (c.resultado == 0) Roteiro().EsperaMensagem(LogonInvalido);
        QString mostrado;
        const Usuario usuario(Digita(c.login, c.senha, &mostrado));

        EXPECT_EQ(modulo->logon(), c.resultado);

        EXPECT_EQ(usuario.formularios, 1);
        EXPECT_EQ(mostrado, c.usuGuardado) << "o último login vem preenchido";
        EXPECT_EQ(IdUsuario, c.resultado);
        EXPECT_EQ(Guardado("USU"), c.usuDepois);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(Logon, SenhaGuardadaEntraSemDialogoComOLoginComoGuardado) {
    Guarda(QStringLiteral("ADMIN"), QStringLiteral("inic1"));
    const Usuario usuario([](QDialog&) { return 0; });

    EXPECT_EQ(modulo->logon(), 1);

    EXPECT_EQ(usuario.formularios, 0);
    EXPECT_EQ(IdUsuario, 1);
    EXPECT_EQ(UsuarioAtual, "ADMIN");
    for (QChar d : Direitos)
        EXPECT_EQ(d, 'S');
    EXPECT_EQ(Guardado("SENHA"), "inic1");
    EXPECT_TRUE(QDir(plataforma::PastaTemp()).exists());
}

TEST_F(Logon, SenhaGuardadaQueNaoConfereMaisPassaAPerguntar) {
    Guarda(QStringLiteral("ADMIN"), QStringLiteral("VELHA"));
    Roteiro().EsperaMensagem(LogonInvalido);
    {
        const Usuario usuario([](QDialog&) { return 0; });
        EXPECT_EQ(modulo->logon(), 0);
        EXPECT_EQ(usuario.formularios, 0);
    }
    // The main window asks again after a refusal: this time the dialog comes.
    const Usuario usuario(Digita({}, QStringLiteral("inic1")));
    EXPECT_EQ(modulo->logon(), 1);
    EXPECT_EQ(usuario.formularios, 1);
    // The program never writes the kept password.
    EXPECT_EQ(Guardado("SENHA"), "VELHA");
}

TEST_F(Logon, CancelarEncerraEApagaAMarca) {
    Guarda(QStringLiteral("ADMIN"), {});
    ASSERT_EQ(LeMarca("Zorb"), MarcaPropria());
    const Usuario usuario([](QDialog& formulario) {
        auto& logon = dynamic_cast<TfrmLogon&>(formulario);
        logon.FormActivate();
        logon.edtSenha->setText(QStringLiteral("ZOR"));
        logon.Button2Click();
        return logon.result();
    });

    EXPECT_EQ(modulo->logon(), -1);

    bool existe = true;
    LeMarca("Zorb", &existe);
    EXPECT_FALSE(existe);
    EXPECT_EQ(IdUsuario, 0);
}

TEST_F(Logon, DireitosVaziosContamComoRecusados) {
    Guarda(QStringLiteral("MARIA"), QStringLiteral("abcd"));

    ASSERT_EQ(modulo->logon(), 9001);

    EXPECT_EQ(Direitos[0], 'N');
    EXPECT_EQ(Direitos[1], 'S');
    EXPECT_EQ(Direitos[2], 'N');
    EXPECT_EQ(Direitos[74], 'N');
    EXPECT_TRUE(TemDireito(1));
    EXPECT_FALSE(TemDireito(2));
}

// Only "Seguir" (or Enter) confirms: the fifth character did, so no password longer than five could be
// typed.
TEST(TfrmLogon, CamposObrigatoriosESoSeguirConfirma) {
    TfrmLogon logon;
    int fechou = 0;
    QObject::connect(&logon, &QDialog::finished, [&fechou] { ++fechou; });

    Roteiro().EsperaMensagem(QStringLiteral("O preenchimento do campo Login é obrigatório ."));
    logon.cmdOKClick();
    logon.edtL->setText(QStringLiteral("ADMIN"));
    Roteiro().EsperaMensagem(QStringLiteral("O preenchimento do campo Senha é obrigatório ."));
    logon.cmdOKClick();
    EXPECT_EQ(fechou, 0);

    const QString longa = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    for (const QChar c : longa)
        logon.edtSenha->setText(logon.edtSenha->text() + c);
    EXPECT_EQ(fechou, 0);
    EXPECT_EQ(logon.edtSenha->text(), longa);
    logon.cmdOKClick();
    EXPECT_EQ(fechou, 1);
    EXPECT_EQ(logon.result(), QDialog::Accepted);

    // A new activation starts with an empty password.
    logon.FormActivate();
    EXPECT_TRUE(logon.edtSenha->text().isEmpty());
    EXPECT_EQ(logon.edtSenha->echoMode(), QLineEdit::Password);
}

namespace {

struct CasoMudaSenha {
    const char* nome;
    QString atual, nova, confirmacao;
    QString mensagem; // empty: accepted
    QString resultado;
};

// Types the three fields and confirms; a refused confirmation is then cancelled.
std::function<int(QDialog&)> DigitaMudanca(const CasoMudaSenha& c, int* tamanho = nullptr) {
    return [c, tamanho](QDialog& formulario) {
        auto& muda = dynamic_cast<TfrmMudaSenha&>(formulario);
        if (tamanho) *tamanho = muda.edtNS->maxLength();
        muda.edtSA->setText(c.atual);
        muda.edtNS->setText(c.nova);
        muda.edtCNS->setText(c.confirmacao);
        muda.cmdOKClick();
        if (muda.result() != QDialog::Accepted) muda.Button2Click();
        return muda.result();
    };
}

} // namespace

TEST(MudaSenha, ConfereASenhaAtualEAConfirmacao) {
    const CasoMudaSenha casos[] = {
        {"aceita", "ATUAL", "NOVA1", "NOVA1", {}, "NOVA1"},
        {"brancos ignorados", "ATUAL", "NOVA ", " NOVA", {}, "NOVA"},
        {"senha atual errada", "ATUAX", "NOVA1", "NOVA1", "A Senha Atual não Confere.", {}},
        {"confirmacao diferente", "ATUAL", "NOVA1", "NOVA2", "A Confirmação da Nova Senha não Confere.", {}},
        {"nova vazia", "ATUAL", "  ", "", "Digite a Nova Senha:", {}},
        {"mais longa que o campo", "ATUAL", "NOVA12", "NOVA1", {}, "NOVA1"},
    };
    for (const CasoMudaSenha& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        int tamanho = 0;
        const Usuario usuario(DigitaMudanca(c, &tamanho));

        const QString nova = MudaSenha(QStringLiteral("ATUAL   "), 5);

        EXPECT_EQ(nova, c.resultado);
        EXPECT_EQ(tamanho, 5);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST(MudaSenha, TamanhoForaDosLimitesNaoAbreODialogo) {
    const Usuario usuario(DigitaMudanca({"aceita", "A", "B", "B", {}, "B"}));
    EXPECT_EQ(MudaSenha(QStringLiteral("A"), 0), QString());
    EXPECT_EQ(MudaSenha(QStringLiteral("A"), 21), QString());
    EXPECT_EQ(usuario.formularios, 0);
    EXPECT_EQ(MudaSenha(QStringLiteral("A"), 20), QStringLiteral("B"));
}

namespace {

// The first logon of a user without a password: the logon dialog, then the new password typed twice
// (null: cancelled); `antes` runs before it is confirmed.
std::function<int(QDialog&)> PrimeiroLogon(const QString& nova, const QString& confirmacao,
                                           bool* semSenhaAtual, std::function<void()> antes = {}) {
    return [=](QDialog& formulario) {
        if (dynamic_cast<TfrmLogon*>(&formulario)) return Digita({}, QStringLiteral("ZORB1"))(formulario);
        auto* muda = dynamic_cast<TfrmMudaSenha*>(&formulario);
        EXPECT_NE(muda, nullptr);
        if (!muda) return 0;
        *semSenhaAtual = muda->edtSA->isHidden() && !muda->edtNS->isHidden();
        if (nova.isNull()) {
            muda->Button2Click();
            return muda->result();
        }
        muda->edtNS->setText(nova);
        muda->edtCNS->setText(confirmacao);
        if (antes) antes();
        muda->cmdOKClick();
        if (muda->result() != QDialog::Accepted) muda->Button2Click();
        return muda->result();
    };
}

QString SenhaGuardadaDoAdministrador() {
    return ValorNaBase(QStringLiteral("select usu_senha from usuario where usu_login='ADMIN'")).toString();
}

} // namespace

// A new database's administrator has no password: none typed opens it (the old ZORB1 neither) until the
// first logon sets one, asked twice; a kept password never sets it.
TEST_F(Logon, AdministradorDeBaseNovaEntraSoDepoisDeDefinirASenha) {
    ExecutaNaBase(
        QStringLiteral("update usuario set usu_senha='%1' where usu_login='ADMIN'").arg(SenhaADefinir));
    Guarda(QStringLiteral("ADMIN"), QStringLiteral("ZORB1"));
    Roteiro().EsperaMensagem(LogonInvalido);
    {
        const Usuario usuario([](QDialog&) { return 0; });
        EXPECT_EQ(modulo->logon(), 0);
        EXPECT_EQ(usuario.formularios, 0);
    }
    Guarda(QStringLiteral("ADMIN"), {});
    struct Caso {
        const char* nome;
        QString nova, confirmacao, mensagem;
        int resultado;
    };
    const Caso casos[] = {
        {"cancelada", {}, {}, {}, 0},
        {"confirmacao diferente", QStringLiteral("NOVA1"), QStringLiteral("NOVA2"),
         QStringLiteral("A Confirmação da Nova Senha não Confere."), 0},
        // Longer than five: the first password's fields took five.
        {"definida", QStringLiteral("NOVA1SEGURA"), QStringLiteral("NOVA1SEGURA "), {}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        IdUsuario = 0;
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        bool semSenhaAtual = false;
        const Usuario usuario(PrimeiroLogon(c.nova, c.confirmacao, &semSenhaAtual));

        EXPECT_EQ(modulo->logon(), c.resultado);

        EXPECT_EQ(usuario.formularios, 2);
        EXPECT_TRUE(semSenhaAtual);
        EXPECT_EQ(IdUsuario, c.resultado);
        EXPECT_EQ(SenhaADefinirGuardada(SenhaGuardadaDoAdministrador()), c.resultado == 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("NOVA1SEGURA"), SenhaGuardadaDoAdministrador()));

    // From now on the password set, and only it, opens.
    Roteiro().EsperaMensagem(LogonInvalido);
    {
        const Usuario usuario(Digita({}, QStringLiteral("ZORB1")));
        EXPECT_EQ(modulo->logon(), 0);
        EXPECT_EQ(usuario.formularios, 1);
    }
    const Usuario usuario(Digita({}, QStringLiteral("NOVA1SEGURA")));
    EXPECT_EQ(modulo->logon(), 1);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Two workstations at the first logon: the second to confirm doesn't replace the first one's password.
TEST_F(Logon, PrimeiraSenhaDefinidaAntesPorOutroNaoESubstituida) {
    ExecutaNaBase(
        QStringLiteral("update usuario set usu_senha='%1' where usu_login='ADMIN'").arg(SenhaADefinir));
    Guarda(QStringLiteral("ADMIN"), {});
    Roteiro().EsperaMensagem(QStringLiteral("A senha deste usuário foi definida em outra estação."));
    bool semSenhaAtual = false;
    const Usuario usuario(PrimeiroLogon(QStringLiteral("MINHA"), QStringLiteral("MINHA"), &semSenhaAtual, [] {
        for (const QString& comando : DefineSenhaTeste(LoginAdministradorInicial, QStringLiteral("OUTRA")))
            ExecutaNaBase(comando);
    }));

    EXPECT_EQ(modulo->logon(), 0);

    EXPECT_EQ(IdUsuario, 0);
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("OUTRA"), SenhaGuardadaDoAdministrador()));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Wrong passwords at the logon lock the login for a while, even for the right password, in words of
// their own; a login that doesn't exist and a wrong password are refused alike before.
TEST_F(Logon, SenhasErradasBloqueiamOLogonPorUmTempo) {
    for (int i = 1; i <= FalhasAteBloquear; ++i) {
        Roteiro().EsperaMensagem(LogonInvalido);
        const Usuario usuario(Digita(QStringLiteral("MARIA"), QStringLiteral("ERRO")));
        EXPECT_EQ(modulo->logon(), 0) << i;
    }
    Roteiro().EsperaMensagem(MsgLoginBloqueado(MinutosBloqueio));
    {
        const Usuario usuario(Digita(QStringLiteral("MARIA"), QStringLiteral("abcd")));
        EXPECT_EQ(modulo->logon(), 0);
    }
    EXPECT_EQ(IdUsuario, 0);
    // Another login is not locked by them.
    const Usuario usuario(Digita(QStringLiteral("ANA"), QStringLiteral("ana12")));
    EXPECT_EQ(modulo->logon(), 9003);
    EXPECT_FALSE(Roteiro().Pendentes());
}
