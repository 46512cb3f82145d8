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

// Closes the connection and forgets its name. Other copies of the handle (a gateway's) must be gone.
void FechaConexaoFirebird(QSqlDatabase& conexao);

// "host:path" gives the host and the path; a local path gives an empty host and the path unchanged.
// A drive letter ("c:\...") is a local path, not a host.
void SeparaServidorCaminho(const QString& banco, QString& servidor, QString& caminho);
