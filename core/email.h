#pragma once
// The mail sender: one HTML e-mail with up to two attached files over SMTP (libcurl), encrypted with
// STARTTLS whenever the server offers it, and the user told the outcome. The company's own account is
// in CONFIG; a company without one sends through the maker's shared mailboxes.
#include "core/fabricante.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ContaEmail {
    QString servidor;
    int porta = 587;
    QString usuario; // also the sender address
    QString senha;
};

// CONFIG's mail columns as read.
struct ConfigEmail {
    QString smtp_porta;
    QString email_nfe;
    QString smtp_nfe;
    QString email_senha_nfe;
};

// Port: the configured one when it is a whole number, else `porta` when positive, else 587.
// Account: the company's (email_nfe set: server smtp_nfe, password email_senha_nfe); else the one given
// when `usuario` is set; else the maker's mailbox "nfe" + `sorteio` (0 to 9) of its mail domain.
ContaEmail ContaDoEnvio(const ConfigEmail& config, int porta, const QString& host, const QString& usuario,
                        const QString& senha, const DadosFabricante& fabricante, int sorteio);

enum class ResultadoSmtp {
    Enviado,
    SemConexao, // no server, or the login refused: nothing to repeat
    Falhou,     // the server refused the mail
};

// A login's password never crosses the network in clear: with a user or password the mail goes only
// over TLS (implicit or STARTTLS), except to a server on this machine's loopback address.
bool SmtpExigeTLS(const ContaEmail& conta);

// An attachment as read by the reader of regular files: what is mailed is these bytes, never what a
// name holds when the library would open it.
struct AnexoEmail {
    QString nome; // the file's name, as the recipient sees it
    QByteArray bytes;
};
// The attachment at `caminho`; false with the cause (a link, a pipe, a file over LimiteLeituraAnexo...).
bool LeAnexoEmail(const QString& caminho, AnexoEmail& anexo, QString& causa);

// One attempt, without dialogs. `destinatarios` are addresses ("Nome <a@b>" also does); the body goes as
// a text/html part and each file as an inline base64 part with the content id <123456789>.
ResultadoSmtp EnviaSmtp(const ContaEmail& conta, const QStringList& destinatarios, const QString& assunto,
                        const QString& corpoHtml, const QList<AnexoEmail>& anexos, QString* erro = nullptr);

// The send through `conta`: each non-blank attachment must be a regular file that can be read ("Anexo
// "…" não pôde ser lido: " and why); a
// refused mail is sent again after 3, 5, 7 and 9 s, waited through `espera`; then `msgSucesso`, or
// `msgFalha` for 10 s, when not blank. `destinatarios` separated by commas. True when the mail went out.
bool EnviaEmailConta(const ContaEmail& conta, const QString& destinatarios, const QString& assunto,
                     const QString& corpoHtml, const QString& anexo1, const QString& anexo2,
                     const QString& msgSucesso, const QString& msgFalha,
                     const std::function<void(int segundos)>& espera);

// The same through the account of CONFIG (or the one given, or the maker's), the waits blocking the
// program. No error leaves it.
void EnviaEmail(const QString& destinatarios, const QString& assunto, const QString& corpoHtml,
                const QString& anexo1, const QString& anexo2, const QString& msgSucesso,
                const QString& msgFalha, int porta = 0, const QString& host = {}, const QString& usuario = {},
                const QString& senha = {});
