#pragma once
// The instance marker c:\tempzorb\<title>.instancia: while a copy with this title runs it holds that
// copy's process id and program name, one a line, so that a marker left by a copy that died can be told
// from one of a copy still running.
#include <QString>

// The mapped path, named after the application's title.
QString ArquivoMarcaInstancia();
// Every end of a session deletes it; a missing marker is no error.
void ApagaMarcaInstancia();

// What the marker says about the copy that wrote it.
enum class SituacaoMarca {
    Ausente,      // no marker, or one without text
    Viva,         // its process runs this program
    Abandonada,   // its process is gone (a crash, a kill): nobody holds it
    Desconhecida, // written by an older version, without the process: it may still run
};
SituacaoMarca LeSituacaoMarca();

// This process's marker text ("<id>\r\n<name>"), and writing it; nothing is written while c:\tempzorb
// doesn't exist yet.
QString ConteudoMarcaInstancia();
void GravaMarcaInstancia();

// Whether process `pid` is alive and runs the program `nome` (its name as the system keeps it, cut to
// 15 characters, is compared, so a number taken by another program counts as gone).
bool ProcessoRodando(qint64 pid, const QString& nome);
