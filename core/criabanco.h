#pragma once
// Creating a new, empty database file (the Qt driver can open databases but not create them).
#include <QString>

#include <cstdint>

// Creates `banco` (a local path, or "host:path" on a server) with 16 KB pages and the default character
// set WIN1252, owned by `usuario`. An existing local file is refused, never overwritten. False with the
// reason in `erro`.
bool CriaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro);

// Turns the database's forced writes on or off (the engine waits for the disk at every commit when on). A
// database being built, which is deleted when the build fails, is written without waiting, then turned on
// before it is handed over. False with the reason in `erro`.
bool GravacaoForcadaFirebird(const QString& banco, const QString& usuario, const QString& senha, bool ligada,
                             QString& erro);

// The messages of a Firebird status vector, joined by " - ".
QString MensagemStatusFirebird(const std::intptr_t* status);
