#pragma once
// The lot screen's smaller listings: the check of confirmed lots whose products didn't leave by
// fiscal notes.
#include <QDate>
#include <QStringList>

// The check's lines for the confirmed, not cancelled lots dated in the period (end day included): the
// company band, the title, and for every lot of positive quantity whose units gone out by confirmed,
// not cancelled notes (exits less entries) differ from its quantity, the lot and its note items.
QStringList LinhasLotesQueNaoSairam(QDate inicio, QDate fim);
// Asks the period (today to today proposed) and shows the check; cancelling shows nothing.
void LotesQueNaoSairam();

// "Lotes Confirmados": the confirmed, not cancelled lots dated in the period, of one document / PCP
// number (0 for all).
QStringList LinhasLotesConfirmados(QDate inicio, QDate fim, qint64 documento);
// "Listagem de lotes sem um NCM": those of them with no line of the NCM codes (typed with or without
// points, parted by commas) nor of the equivalent material codes (none given excludes nothing more).
QStringList LinhasLotesSemNCM(QDate inicio, QDate fim, const QString& ncms, const QString& equivalentes);
// The two listings with their prompts; cancelling shows nothing.
void LotesConfirmados();
void LotesSemNCM();
