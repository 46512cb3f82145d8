#pragma once
// Users of the program for the reopening of a closed month: an administrator's own login and password
// authorize it (taxrules/bloqueio_fiscal.h). Header only: the password's hash comes from the shell's
// library, which the binaries that use it link.
#include "core/dialogos.h"
#include "shell/senhas_usuario.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QString>

// A user `login` (up to 8 characters) with password `senha`, administrator or not, active or not.
inline void InsereUsuarioTeste(int id, const QString& login, const QString& senha, bool administrador,
                               bool ativo = true) {
    ExecutaTeste(
        QStringLiteral("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza,usu_login,"
                       "usu_senha,usu_ativo,usu_adm)values(%1,'%2',0,'2024-01-01','%2','%3','%4','%5')")
            .arg(id)
            .arg(login, HashSenhaUsuario(senha), ativo ? QStringLiteral("S") : QStringLiteral("N"),
                 administrador ? QStringLiteral("S") : QStringLiteral("N")));
}

// The administrator of the tests that reopen a closed month.
inline const QString LoginAdministradorTeste = QStringLiteral("CHEFE");
inline const QString SenhaAdministradorTeste = QStringLiteral("S3GREDO");
inline void InsereAdministradorTeste() {
    InsereUsuarioTeste(8190, LoginAdministradorTeste, SenhaAdministradorTeste, true);
}

// The refusal of the closed month, then the login and the password typed.
inline void RespondeAdministrador(const QString& login = LoginAdministradorTeste,
                                  const QString& senha = SenhaAdministradorTeste) {
    Roteiro().EsperaMensagem(QStringLiteral("Só um administrador do sistema pode reabri-lo"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, login, QStringLiteral("Login do administrador"));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, senha, QStringLiteral("Senha do administrador"));
}
