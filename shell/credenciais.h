#pragma once
// The check of a typed login and password, one for the logon and for the administrators'
// authorizations. Wrong passwords slow the next ones down and, from the fifth within the lock's time,
// lock the login for a while on the workstation they were typed on (SENHA_ERRADA, written in a
// transaction of its own, so that an operation undone keeps it): no operator can keep the administrator
// out of his own workstation. The user's own right password is never counted as a wrong one, even at an
// authorization he can't give. An unknown login costs what a wrong password does, one derivation and the
// count's write: nothing tells a login that exists from one that doesn't.
#include <QString>

// Wrong passwords in a row that lock the login, and for how long.
inline constexpr int FalhasAteBloquear = 5;
inline constexpr int MinutosBloqueio = 15;

enum class ResultadoCredenciais {
    Aceitas,
    Recusadas,
    // Locked by the wrong passwords before: the password was not even looked at.
    Bloqueadas,
    // A user without a password yet (SenhaADefinir): he sets it now (the logon only).
    SenhaADefinir,
};

struct CredenciaisConferidas {
    ResultadoCredenciais resultado = ResultadoCredenciais::Recusadas;
    int id = 0;      // USUARIO.USU_ID, when accepted or to be set
    QString login;   // as stored, trimmed
    int minutos = 0; // Bloqueadas: the minutes the lock still lasts
};

// `login` and `senha` as typed (compared upper-cased and trimmed). Accepted for an active user with
// that password, and when `soAdministrador` only for an administrator. Throws ErroBanco when the
// database can't be read; a write that fails has been shown and throws AbortaSilencioso.
CredenciaisConferidas ConfereCredenciais(const QString& login, const QString& senha, bool soAdministrador);

// The words of a locked login, the same for any login.
QString MsgLoginBloqueado(int minutos);
