#pragma once
// The month's inventory as the ledger holds it: every good of the month's last day, each movement dated
// by its document (a note by its date, not by its confirmation; a cancelled note never was): the own stock
// of every place but the fixed assets and the other parties' place -1, the company's goods held by other
// parties and the other parties' goods held by the company, with their party. The start's snapshot, the
// closing of the month and the structure upkeep take it by this one rule.
#include <QDate>
#include <QString>
#include <QStringList>

// Per-company switch: the customer group that types its own stock; the system takes only its process stock,
// and its closing leaves the month's lines as they are.
inline const QString InterruptorInventarioSemProprio = QStringLiteral("InventarioSemEstoqueProprio");

// A select of MAT_ID, SALDO and CUSTO: every material whose balance at the last day of the month is above 0,
// at the average cost after its last movement before the next month.
QString SaldosDoRazaoSQL(int ano, int mes);
// The same at the end of any day `dia`: the month's is the one of its last day.
QString SaldosDoRazaoNoDiaSQL(QDate dia);

// A select of MAT_ID, P_ID, PROP (holder "1": the company's goods held by the party; "2": the party's
// goods held by the company), SALDO and CUSTO: the processes' stock by their own ledger and place -1's by
// the stock ledger's person, at the month's last day, one line per material, party and holder.
QString SaldosDeTerceirosDoRazaoSQL(int ano, int mes);

// The month's lines from the ledger, every holder: the lines the system took before go, and every good
// gets its line unless a line the users typed or valued stands for its material, holder and party. The
// group that types its own stock gets only holders 1 and 2. No commit: run in the caller's transaction.
QStringList ComandosInventarioDoMes(int ano, int mes);

// The closing's statements for the month, run in the transaction that closes it: the month's lines
// (ComandosInventarioDoMes), and the month no longer waits for a start's snapshot.
QStringList ComandosInventarioDoFechamento(int ano, int mes);

// The typed counts of the month's own stock that differ from the ledger's balance of its last day, one line
// each ("código: contado X, no estoque Y"), in code order; none for the group that types its own stock.
QStringList DiferencasDasContagens(int ano, int mes);

// Upkeep: every month closed before its inventory was taken (not saved by a start, and apportioned) gets it
// now by the closing's rule, each month in its own transaction and named in the log. Run by the upkeep,
// whose session may write every month. How many months were left without it (none: 0), for the next upkeep.
int InventariosDosMesesFechados();
