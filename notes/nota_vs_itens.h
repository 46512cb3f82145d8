#pragma once
// A note's header totals against the sums of its items: stored values rounded to two decimals, small
// tax differences corrected by moving single cents between items, and one report line per difference
// that remains or was corrected. Every rounding and correction is written at once, statement by
// statement, outside any transaction of the caller.
#include "core/moeda.h"

#include <QString>
#include <QStringList>

namespace TdmoB {

// True when nothing was reported; otherwise the lines are appended to `stl` (never cleared).
bool Nota_VS_Itens(int not_id, QStringList& stl);

// Spreads `diferenca` (header − items, at most 0.20 in absolute value) over the items whose `campo`
// is above 0, one cent per item at most; what the items can't take stays.
void DistribuiDiferencaItens(int not_id, const QString& campo, Moeda diferenca);

} // namespace TdmoB
