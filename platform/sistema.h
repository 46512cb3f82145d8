#pragma once
// Machine, user and process facilities in place of the Windows calls.
#include <QByteArray>
#include <QString>

namespace plataforma {

// The short host name, upper-cased, at most 15 characters.
QString NomeComputador();

// The login name of the session's user.
QString NomeUsuario();

// True when a running process has this executable name (compared ignoring case).
bool ProcessoEmExecucao(const QString& exe);

// Starts `programa` with the arguments of `parametros` (a command-line text) in `pasta`; does not wait.
bool IniciaProcesso(const QString& programa, const QString& parametros, const QString& pasta);

// Opens a file or address with the desktop's program.
bool AbreNoDesktop(const QString& caminhoOuEndereco);

// True when there is a display to show a file on (not under the offscreen platform of the tests and
// the unattended monthly run).
bool HaTela();

// Makes the file readable and writable by its owner only (0600), creating it empty when missing, so
// that a file about to hold a password never exists open to others. A link at the name is never
// followed (its target keeps its permissions). False when that failed, errno telling why.
bool ArquivoSoDoDono(const QString& caminho);

// The whole file as it is, opened without following a link at its name (nor hanging on a pipe): true with
// its bytes, or with none when there is no file; false when it can't be read, errno telling why (ELOOP for
// a link, EISDIR for a folder, ENODEV for a pipe or device).
bool LeArquivoSemLink(const QString& caminho, QByteArray& bytes);

// Bytes kept in memory for the run (memfd), which the settings reader reads by name (Caminho(), through
// /proc/self/fd): no folder, full or read-only, can refuse them. Every copy is told apart from any earlier
// one, though it may get the same descriptor number. Valida() false when there was no memory for it.
class ArquivoEmMemoria {
public:
    explicit ArquivoEmMemoria(const QByteArray& bytes);
    ~ArquivoEmMemoria();
    ArquivoEmMemoria(const ArquivoEmMemoria&) = delete;
    ArquivoEmMemoria& operator=(const ArquivoEmMemoria&) = delete;
    bool Valida() const { return fd_ >= 0; }
    QString Caminho() const;

private:
    int fd_ = -1;
};

// Why a file operation failed, told to the user in Portuguese: the one reading of errno for every
// writer ("Não há espaço no disco.", "A pasta não permite gravação." ...).
QString CausaErroArquivo(int erro);

// A file that grows past the process's size limit makes write() fail (EFBIG) instead of killing the
// program with SIGXFSZ, so the writer removes its temporary and tells why. Called once at start-up.
void IgnoraLimiteTamanhoArquivo();

// The embedded Firebird engine keeps its lock files in /tmp/firebird, which the server package leaves
// to its own group (0770): another user's engine can't open any database there. Unless FIREBIRD_LOCK is
// set already, a user who can't use that folder gets a folder of their own (0700), set in FIREBIRD_LOCK
// for this process and the tools it starts. An embedded database is opened by one process only, so
// separate lock folders never share a file. Returns the folder in force (empty: the engine's default).
QString PreparaTravasFirebird();

// Gives freed memory back to the system.
void DevolveMemoria();

// Names the system's time zone in TZ when nothing does, before the first date conversion. Without it the C
// library checks /etc/localtime on every local-time conversion, and every timestamp read is one.
void FixaFusoHorario();

// $ZORB_DESENVOLVEDOR=1 switches the developer-only items on.
bool ModoDesenvolvedor();

} // namespace plataforma
