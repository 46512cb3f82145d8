#pragma once
// Operating-system services for the rest of the program: per-user settings, computer and user names,
// running and starting programs, memory and a blocking pause. An operation kept from operators asks an
// administrator's own credentials (shell/autorizacao_administrador.h).
// The modal form opener is in core/formularios.h.
#include "core/moeda.h"
#include "core/relogio_empresa.h"

#include <QDate>
#include <QString>

// The key of the system's own settings.
inline const QString ChaveRegistroZorb = QStringLiteral("\\Software\\ZORB");

// Settings of the user, in place of HKEY_CURRENT_USER: `chave` is a registry key such as
// ChaveRegistroZorb. A value never written reads as empty.
QString LeRegistro(const QString& chave, const QString& nome);
// The file keeps the logon user, the cash box and the certificate passwords: it is rewritten whole through
// the safe writers, for its owner only (0600), never through a link at its name. A failure is told with
// its cause (the value then was not kept) and gives false.
bool GravaRegistro(const QString& chave, const QString& nome, const QString& valor);

// Short host name in upper case (at most 15 characters): identifies the workstation in record locks.
QString NomeComputador();
// The login name of the session's user.
QString UsuarioWindows();

// True when a running process has this executable name, ignoring case; a Windows name ending in ".exe"
// also finds the program without it.
bool ProcessoEmExecucao(const QString& exe);
// True in developer mode (ZORB_DESENVOLVEDOR=1), which stands in for the development environment.
bool IDEEmExecucao();

// Starts `programa` with `parametros` (a command-line text, begun with a blank by the callers) in the
// executable's folder, without waiting; false when it could not be started. `modo_janela` is ignored:
// the window system here has no show mode to pass to a started program.
bool ExecutaPrograma(const QString& programa, const QString& parametros, int modo_janela);

// Gives freed memory back to the system, then lets pending events (timers included) run.
void LiberaMemoria();

// Blocks for `segundos` (0.5 is half a second) without processing events; nothing for 0 or less.
void Espera(Moeda segundos);
// How long Espera(segundos) blocks, in microseconds: nothing for 0 or less, a day at most.
long long MicrossegundosDaEspera(Moeda segundos);
// How many waits of more than 0 were made so far: a test tells one pause from many without a clock.
unsigned long long EsperasFeitas();
