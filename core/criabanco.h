#pragma once
// Creating a new, empty database file (the Qt driver can open databases but not create them).
#include <QString>

#include <cstdint>
#include <optional>

class QSqlDatabase;

// Creates `banco` (a local path, or "host:path" on a server) with 16 KB pages and the default character
// set WIN1252, owned by `usuario`. An existing local file is refused, never overwritten. With `marca`, the
// database carries it as its description from its first moment (MarcaCriacaoIncompleta). False with the
// reason in `erro`, in Portuguese.
bool CriaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro,
                       const QString& marca = {});

// What a database carries as its description while zorb-criabase makes it, until it is whole: its opening
// refuses it, and the next creation at its name drops it.
inline const QString MarcaCriacaoIncompleta = QStringLiteral("ZORB: criacao nao terminada");
// Sets the open database's description to `marca`, or clears it when empty. False with the reason.
bool MarcaBancoFirebird(QSqlDatabase& conexao, const QString& marca, QString& erro);
// Whether the open database carries MarcaCriacaoIncompleta.
bool MarcadoIncompleto(const QSqlDatabase& conexao);
// Whether the open database holds nothing at all: no object of its own, no description. A creation killed
// between the database's making and its mark leaves it so; dropping it loses nothing.
bool SemObjetoAlgum(const QSqlDatabase& conexao);
// Whether the open database was left by a creation that didn't finish: marked so, or without the table
// every whole one has (KERNEL).
bool CriacaoIncompleta(const QSqlDatabase& conexao);
// Said on opening such a database.
QString MsgBancoIncompleto(const QString& banco);
// Drops `banco`: only when no one else is attached. False with the reason.
bool ApagaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro);
// Whether the open database's forced writes are on; nothing when they can't be read.
std::optional<bool> GravacaoForcadaLigada(const QSqlDatabase& conexao);

// Turns the database's forced writes on or off (the engine waits for the disk at every commit when on). A
// database being built, which is deleted when the build fails, is written without waiting, then turned on
// before it is handed over. False with the reason in `erro`.
bool GravacaoForcadaFirebird(const QString& banco, const QString& usuario, const QString& senha, bool ligada,
                             QString& erro);

// The messages of a Firebird status vector, joined by " - ".
QString MensagemStatusFirebird(const std::intptr_t* status);
