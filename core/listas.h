#pragma once
// Sorting string lists, alone or several in step (reports keep one list per column), and finding a
// row by two columns.
#include <QChar>
#include <QString>
#include <QStringList>

// Sorts ignoring case, with accented letters beside their plain ones ("Ábaco" next to "abacaxi"), the
// same on every machine. Entries equal ignoring case keep their order; 'D' sorts ascending and then
// reverses the list, anything else is ascending.
// A QStringList has no sorted mode: entries added later are not put in place nor refused as duplicates.
void OrdenaLista(QStringList& lista, QChar ordem);

// Sorts `chaves` as OrdenaLista does and carries the rows of the parallel lists along. Rows with exactly
// equal keys keep their earlier order, in both directions. A parallel list shorter than `chaves` throws
// std::out_of_range before anything changes; rows beyond the count of `chaves` are dropped.
void OrdenaListas2(QStringList& chaves, QStringList& lista1, QChar ordem);
void OrdenaListas3(QStringList& chaves, QStringList& lista1, QStringList& lista2, QChar ordem);
void OrdenaListas6(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QChar ordem);
void OrdenaListas7(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QStringList& lista6, QChar ordem);
void OrdenaListas8(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QStringList& lista6, QStringList& lista7,
                   QChar ordem);

// As OrdenaListas2 with numeric keys written the Brazilian way ("12,50", "-3", no thousands separator).
// Keys are rounded to six decimals and come back in plain form ("12,50" becomes "12,5"). A key that is
// not a number throws std::invalid_argument before anything changes.
void OrdenaListasNumero(QStringList& chaves, QStringList& lista1, QChar ordem);

// The first row holding `valor1` in `lista1` and `valor2` in `lista2`, both exactly, searched from the
// first row whose `lista1` entry matches `valor1` ignoring case; -1 when there is none, when a list is
// empty or when their lengths differ.
int IndiceParListas(const QStringList& lista1, const QStringList& lista2, const QString& valor1,
                    const QString& valor2);
