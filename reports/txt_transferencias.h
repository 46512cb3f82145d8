#pragma once
// "Gerar Arquivo" of the transfer audit: the unit's transfer notes sent to or received from other units,
// in and twelve months around a period, as the fixed-layout file AT<tax id>.TXT that the inter-branch
// audit reads with the other branches' files.
#include <QDate>
#include <QStringList>

class CampoNaoCabe;

// Asks the period (the last 360 days) and the file, then writes it.
void TxtTransferencias();

// The file's lines: the 20-character period line, then one line per transfer note of another party.
// A figure wider than its field throws CampoNaoCabe naming the note: the audit would misread it.
QStringList MontaTxtTransferencias(QDate inicio, QDate fim);
