#pragma once
// Creating a new, empty database file (the Qt driver can open databases but not create them).
#include <QString>

#include <cstdint>

// Creates `banco` (a local path, or "host:path" on a server) with 16 KB pages and the default character
// set WIN1252, owned by `usuario`. An existing local file is refused, never overwritten. False with the
// reason in `erro`.
bool CriaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro);

// The messages of a Firebird status vector, joined by " - ".
QString MensagemStatusFirebird(const std::intptr_t* status);
