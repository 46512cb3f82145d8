#pragma once
// Check of the state registration (inscrição estadual) by the published check-digit rules of
// each state: length, fixed prefixes and check digits.
#include <QString>

// True when `ie` is a valid registration of the state `uf`.
// "ISENTO" passes for every state. Separators (points, hyphens, slashes, blanks) are ignored;
// a letter makes the registration invalid, except the "P" that opens a rural registration of SP.
// For "EX" (abroad) only "ISENTO" passes: a foreign party has no state registration.
bool InscricaoEstadualValida(const QString& ie, const QString& uf);
