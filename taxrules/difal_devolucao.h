#pragma once
// The return of a sale to a consumer of another state takes back the sharing that sale charged (the return
// "anula todos os efeitos" of the operation it gives back, Convênio ICMS 54/2000; the credit of E310 fields
// 06 and 16 is what the sale's C101 debited): its rates, fund and share of the year are those of the sale's
// day, on the returned share of the sale's base. The note's XML (ICMSUFDest), its sharing row and the sheet
// ask it.
#include <QDateTime>
#include <QString>

// The day whose rates the sharing of product `mat_id` of the entry `not_id` takes: the day of the first of
// the notes it refers to (by id or access key) that is an exit holding that product; `dia`, the entry's own,
// when it refers to none.
QDateTime DiaDaPartilhaDevolvida(int not_id, const QString& mat_id, const QDateTime& dia);
