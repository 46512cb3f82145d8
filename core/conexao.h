#pragma once
// Connections to the Firebird database: a local path opens the embedded engine, "host:path" (or
// "host/port:path") reaches a Firebird server.
#include <QSqlDatabase>
#include <QString>

// Opens `banco` as `usuario` with the UTF8 connection character set, under a connection name of its
// own. On failure the connection returned is not open and `erro` holds the engine's message; either
// way it is given back with FechaConexaoFirebird.
QSqlDatabase AbreConexaoFirebird(const QString& banco, const QString& usuario, const QString& senha,
                                 QString& erro);

// The structure level of the program (shell/estrutura_bd.h sets it), told to the database by every connection
// it opens: the session's ZORB_NIVEL_ESTRUTURA, with the workstation's name as ZORB_ESTACAO, which the
// upkeep of a newer program reads (MON$CONTEXT_VARIABLES) to find the workstations still on an older one.
// 0 tells nothing.
extern int NivelEstruturaDasConexoes;
// Tells the database, on `conexao` just opened, this program's level and workstation (above).
void IdentificaConexao(const QSqlDatabase& conexao);

// Closes the connection and forgets its name. Other copies of the handle (a gateway's) must be gone.
void FechaConexaoFirebird(QSqlDatabase& conexao);

// "host:path" gives the host and the path; a local path gives an empty host and the path unchanged.
// A drive letter ("c:\...") is a local path, not a host.
void SeparaServidorCaminho(const QString& banco, QString& servidor, QString& caminho);
