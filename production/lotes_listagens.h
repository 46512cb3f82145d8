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
