#pragma once
// The month's inventory as the ledger holds it: the own stock of every place but the fixed assets at the
// month's last day, each movement dated by its document (a note by its date, not by its confirmation). The
// start's snapshot, the closing of the month and the structure upkeep take it by this one rule.
#include <QString>
#include <QStringList>

// Per-company switch: the customer group that types its own stock; the system takes only its process stock,
// and its closing leaves the month's lines as they are.
inline const QString InterruptorInventarioSemProprio = QStringLiteral("InventarioSemEstoqueProprio");

// A select of MAT_ID, SALDO and CUSTO: every material whose balance at the last day of the month is above 0,
// at the average cost after its last movement before the next month.
QString SaldosDoRazaoSQL(int ano, int mes);

// The closing's statements for the month, run in the transaction that closes it: the lines the system took
// before go, every material with stock gets its line unless a counted (typed) line of its own stock stands,
// and the month no longer waits for a start's snapshot. Process stock (holders 1 and 2) is not dated by the
// ledger: only what was typed for it stays.
QStringList ComandosInventarioDoFechamento(int ano, int mes);

// The typed counts of the month's own stock that differ from the ledger's balance of its last day, one line
// each ("código: contado X, no estoque Y"), in code order; none for the group that types its own stock.
QStringList DiferencasDasContagens(int ano, int mes);

// Upkeep: every month closed before its inventory was taken (not saved by a start, and apportioned) gets it
// now by the closing's rule, each month in its own transaction and named in the log. Run by the upkeep,
// whose session may write every month. The months filled.
int InventariosDosMesesFechados();
