#pragma once
// The test binary's database: one fresh embedded Firebird file in a temporary folder, created on first
// use, opened, handed to the global Bdfb, and deleted when the run ends (kept with ZORB_TESTES_MANTEM=1).
#include "core/bdfb.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

// Routines run once on the fresh database, in the order registered, before the first test uses it:
// the structure upkeep, for the binaries that need the schema. Register before the first use, e.g.
//     static const bool preparado = (RegistraPreparoBancoTeste([] { EstruturaBD(); }), true);
void RegistraPreparoBancoTeste(std::function<void()> preparo);

// Creates the database on the first call; then the gateway on it, which is also Bdfb (set again on
// every call, in case a test pointed Bdfb elsewhere).
TBdfb& BancoTeste();
// The database file; the connection reaches it through the server of ZORB_TESTES_SERVIDOR
// ("localhost/port", set by tests/support/com_servidor_firebird) when there is one, else embedded.
QString CaminhoBancoTeste();
QString ServidorBancoTeste();
QString ConexaoBancoTeste(const QString& caminho);
inline const QString UsuarioBancoTeste = QStringLiteral("SYSDBA");
inline const QString SenhaBancoTeste = QStringLiteral("masterkey");

// A further connection of its own to the same database; close it with FechaConexaoFirebird.
QSqlDatabase NovaConexaoTeste();

// While it lives, no further connection to the database of Bdfb can be opened: the main connection's
// database name points nowhere (the open connection goes on), and is put back at the end.
class SegundaConexaoRecusada {
public:
    SegundaConexaoRecusada();
    ~SegundaConexaoRecusada();
    SegundaConexaoRecusada(const SegundaConexaoRecusada&) = delete;
    SegundaConexaoRecusada& operator=(const SegundaConexaoRecusada&) = delete;

private:
    QString banco_;
};

// For checks that must not depend on the gateway under test: the statement as it stands (no quote
// conversion) in its own automatic transaction; an error fails the test.
void ExecutaTeste(const QString& comando);
// Every fiscal month open again: the apportionments, which close their month and all before it, deleted
// with their lines under the fixtures' own context. Done after every test (so a suite lays out its
// apportionments in each test, not once for the suite); a test that lays out months in turn calls it
// between them.
void AbreMesesFiscaisTeste();
// The first column of the first row; invalid without a row, and a failed test on an error.
QVariant ValorTeste(const QString& comando);
// Drops the table when it exists, then creates it: "create table <nome>(<colunas>)".
void RecriaTabelaTeste(const QString& nome, const QString& colunas);

// The SQL log for a test: IniciaLogSQLTeste creates the file anew with one empty line, as the session
// start does, and switches the gateway's log on; EncerraLogSQLTeste switches it off and deletes the file.
void IniciaLogSQLTeste(TBdfb& gateway);
void EncerraLogSQLTeste(TBdfb& gateway);
// The file's bytes, and its lines read back from Windows-1252 (split at CR LF).
QByteArray BytesLogSQLTeste();
QStringList LinhasLogSQLTeste();
