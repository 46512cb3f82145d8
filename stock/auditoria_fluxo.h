#pragma once
// The audit of one note against the ledger rows that name it: which items match a movement, which
// movements cancel each other, which items have no movement and which movements have no item. The
// stock-flow audit listing of a period calls it for every confirmed note.
#include <QStringList>

namespace TdmoB {

// Appends the note's text block to `stl` (HTML listing lines ended by "<hr>"); nothing when every item
// and every movement pair up, also after movements that cancel out inside the ledger.
void AuditoriaFluxo(int not_id, QStringList& stl);

} // namespace TdmoB
