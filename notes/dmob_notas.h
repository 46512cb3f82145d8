#pragma once
// The note routines of the second data module (see stock/dmob_estoque.h for the convention).
#include <QString>
#include <QStringList>

namespace TdmoB {

// The note's distinct item CFOPs in order; the header's FIS_CFOP when it has no items. `stl` is cleared.
void CFOPs_NF(int id, QStringList& stl);
// The note's CFOP text: "5.102", or the first two joined ("5.101/5.102").
QString acha_texto_cfop_NF(int id);

} // namespace TdmoB
