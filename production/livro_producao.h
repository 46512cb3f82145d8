#pragma once
// The text printouts of the lot screen's listings: the work order of one lot and the production book of
// a period, shown in the listing window.
#include <QDate>
#include <QString>
#include <QStringList>

// The work order's lines. `mostraSaldo`: the screen is on an open view ("Com Pendência" or
// "Reservados"), which adds each material's free balance of the normal stock. Empty for no such lot.
QStringList LinhasOrdemFabricacao(int lop_id, bool mostraSaldo);
// The production book's lines: the confirmed, not cancelled lots dated in the period.
QStringList LinhasLivroProducao(QDate inicio, QDate fim);

// The work order shown in the listing window; nothing for lot 0 or no such lot.
void OrdemFabricacao(int lop_id, bool mostraSaldo);
// Asks the period and shows the book; cancelling shows nothing.
void LivroProducao();
