#pragma once
// Users of the program for the operations an administrator authorizes (shell/autorizacao_administrador.h)
// and the reopening of a closed month: an administrator's own login and password authorize them. Header
// only: the password's hash comes from the shell's library, which the binaries that use it link.
#include "core/dialogos.h"
#include "shell/autorizacao_administrador.h"
#include "shell/senhas_usuario.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// The password the tests give the first administrator (ADMIN) of a database zorb-criabase made, who has
// none until his first logon.
inline const QString SenhaAdministradorInicialTeste = QStringLiteral("INIC1");
// A password's hash as the program keeps it, derived once per password in a run: the derivation is slow by
// design, and the fixtures give the same users the same passwords in test after test.
inline QString HashSenhaTeste(const QString& senha) {
    static std::mutex m;
    static QHash<QString, QString> feitos;
    const std::lock_guard trava(m);
    auto feito = feitos.find(senha);
    if (feito == feitos.end()) feito = feitos.insert(senha, HashSenhaUsuario(senha));
    return *feito;
}

// The statement that gives the user `login` the password `senha`, and forgets his wrong ones.
inline QStringList DefineSenhaTeste(const QString& login, const QString& senha) {
    return {QStringLiteral("update usuario set usu_senha='%1' where usu_login='%2'")
                .arg(HashSenhaTeste(senha), login),
            QStringLiteral("delete from senha_errada where ser_login='%1'").arg(login)};
}

// A user `login` (up to 8 characters) with password `senha`, administrator or not, active or not; none of
// his wrong passwords counted.
inline void InsereUsuarioTeste(int id, const QString& login, const QString& senha, bool administrador,
                               bool ativo = true) {
    ExecutaTeste(QStringLiteral("delete from senha_errada where ser_login='%1'").arg(login));
    ExecutaTeste(
        QStringLiteral("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza,usu_login,"
                       "usu_senha,usu_ativo,usu_adm)values(%1,'%2',0,'2024-01-01','%2','%3','%4','%5')")
            .arg(id)
            .arg(login, HashSenhaTeste(senha), ativo ? QStringLiteral("S") : QStringLiteral("N"),
                 administrador ? QStringLiteral("S") : QStringLiteral("N")));
}

// The administrator of the tests that reopen a closed month.
inline const QString LoginAdministradorTeste = QStringLiteral("CHEFE");
inline const QString SenhaAdministradorTeste = QStringLiteral("S3GREDO");
inline void InsereAdministradorTeste() {
    InsereUsuarioTeste(8190, LoginAdministradorTeste, SenhaAdministradorTeste, true);
}

// The answer to an administrator's login or password asked by `pedido` (the prompts of
// shell/autorizacao_administrador.h); nullopt for any other dialog.
inline std::optional<RespostaDialogo> RespostaDeAdministrador(const PedidoDialogo& pedido,
                                                              const QString& login, const QString& senha) {
    RespostaDialogo r;
    r.confirmado = true;
    if (pedido.tipo == TipoDialogo::PedeTexto &&
        pedido.texto.startsWith(QLatin1String("Login do administrador")))
        r.texto = login;
    else if (pedido.tipo == TipoDialogo::PedeSenha &&
             pedido.texto.startsWith(QLatin1String("Senha do administrador")))
        r.texto = senha;
    else
        return std::nullopt;
    return r;
}

// The refusal of the closed month, then the login and the password typed.
inline void RespondeAdministrador(const QString& login = LoginAdministradorTeste,
                                  const QString& senha = SenhaAdministradorTeste) {
    Roteiro().EsperaMensagem(QStringLiteral("Só um administrador do sistema pode reabri-lo"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, login, QStringLiteral("Login do administrador"));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, senha, QStringLiteral("Senha do administrador"));
}

// A guarded operation's authorization asked of the roteiro: the test administrator's login, then his
// password (`certa`) or a wrong one, whose refusal is expected. The administrator is made first.
inline void AutorizaAdministrador(bool certa = true) {
    InsereAdministradorTeste();
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, LoginAdministradorTeste,
                            QStringLiteral("Login do administrador (autoriza: "));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha,
                            certa ? SenhaAdministradorTeste : QStringLiteral("ERRADA"),
                            QStringLiteral("Senha do administrador"));
    if (!certa) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
}

// Answers every guarded operation's authorization for its lifetime, with the test administrator's
// password (`certa`) or a wrong one; every other dialog, the refusal of a wrong password included, goes on
// to the provider it replaced. `operacoes` lists the operations asked, in order.
class AutorizacaoAutomatica : public ProvedorDialogos {
public:
    explicit AutorizacaoAutomatica(bool certa) : certa_(certa), anterior_(InstalaProvedorDialogos(nullptr)) {
        InsereAdministradorTeste();
        InstalaProvedorDialogos(std::shared_ptr<ProvedorDialogos>(this, [](ProvedorDialogos*) {}));
    }
    ~AutorizacaoAutomatica() override { InstalaProvedorDialogos(anterior_); }
    AutorizacaoAutomatica(const AutorizacaoAutomatica&) = delete;
    AutorizacaoAutomatica& operator=(const AutorizacaoAutomatica&) = delete;
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        static const QString login = QStringLiteral("Login do administrador (autoriza: ");
        if (pedido.tipo == TipoDialogo::PedeTexto && pedido.texto.startsWith(login))
            operacoes << pedido.texto.mid(login.size()).chopped(2);
        if (auto r = RespostaDeAdministrador(pedido, LoginAdministradorTeste,
                                             certa_ ? SenhaAdministradorTeste : QStringLiteral("ERRADA")))
            return *r;
        return anterior_->Mostra(pedido);
    }
    QStringList operacoes;

private:
    bool certa_;
    std::shared_ptr<ProvedorDialogos> anterior_;
};

// The records of the authorization of the operation named `operacao` whose reason names `motivo`.
inline int RegistrosAutorizacao(const QString& operacao, const QString& motivo) {
    return ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' and "
                                     "auo_motivo containing '%2'")
                          .arg(operacao, motivo))
        .toInt();
}
