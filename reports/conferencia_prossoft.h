#pragma once
// "Conferência Prossoft" of the notes report: one month's confirmed entry or exit notes compared, by
// number and accounting value, with the notes report of the outside accounting system pasted by the
// user; every difference and every note the accounting system has and this one lacks is told.
#include <QDate>
#include <QStringList>

// Asks the month, entries or exits, and the pasted text; then confers.
void ConferenciaProssoft();

// The conference itself: `es` "E" or "S", the month of `mes`, the pasted lines. False when it ended on a
// document number that is not a number (the message was shown).
bool ConfereNotasProssoft(QDate mes, const QString& es, QStringList linhas);
