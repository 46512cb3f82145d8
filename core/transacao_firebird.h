#pragma once
// Statements in a transaction of their own, through the Firebird client itself.
//
// Firebird checks some work (a new foreign key or unique index against the rows) only at commit, and
// Qt's driver forgets a transaction whose commit failed: left open, it keeps its tables locked for
// everything after it. Here a failed commit is rolled back.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <ibase.h>

// The client library's handle of the attachment under Qt's connection; false when it is not open.
bool BaseFirebird(const QSqlDatabase& conexao, isc_db_handle& base);

// Whether the statement changes the structure (create, alter, drop): the readings kept prepared hold
// their tables, so that they are let go of first.
bool MudaEstrutura(const QString& comando);

// -1 when every statement ran and the transaction committed. Otherwise the transaction is rolled back,
// `erro` holds the database's message and the result is the position of the statement at fault (0 when
// the transaction could not start, the last one when the commit failed). `semEspera`: a row another
// transaction holds is a refusal at once instead of a wait for it to end.
qsizetype ExecutaTransacaoFirebird(const QSqlDatabase& conexao, const QStringList& comandos, QString& erro,
                                   bool semEspera = false);

// Commits the transaction that Qt's driver has open on `conexao` (transaction()). A failure leaves it
// open, so that rollback() still ends it on the server; the driver's own commit() would forget it.
bool ConfirmaTransacaoQt(QSqlDatabase& conexao, QSqlError& erro);
