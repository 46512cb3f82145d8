#pragma once
// Exempt revenue of a note by SPED revenue nature (NOTAS_REC_ISENTA), from the exempt quantities of
// its items, for the EFD-Contribuições file. Routines of the second data module (see
// stock/dmob_estoque.h).
#include <QStringList>

namespace TdmoB {

// The SQL condition on an item (columns of alias `a`) that may give the note exempt revenue: computer units
// exempt, or a situation of its goods out of the contribution (04 to 09).
QString ItemComReceitaIsentaSQL(const QString& a);

// Rebuilds the note's rows; rows that already add up to the note's exempt revenue are left alone. True
// when rows were deleted or written.
bool preenche_receita_isenta(int not_id);

// The kit searches over the exempt units, sorted by price (dearest last): `tipos` holds each unit's kind
// ("CPU", "AIO", "TEC", "MOU", "KIT", "MON"), `precos` its unit price as currency text. Each finds one
// more kit within its price cap, recodes its units with the nature ("401", "403", "404") and answers
// true, or answers false when there is none.
bool ClassificaKitReceita3(QStringList& tipos, QStringList& precos); // processing unit, kit, monitor
bool ClassificaKitReceita4(QStringList& tipos,
                           QStringList& precos); // all-in-one; unit, mouse, keyboard, monitor
bool ClassificaKitReceita2b(QStringList& tipos, QStringList& precos); // processing unit, kit
bool ClassificaKitReceita2(QStringList& tipos, QStringList& precos);  // processing unit, mouse, keyboard
bool ClassificaKitReceita1(QStringList& tipos, QStringList& precos);  // processing unit alone

} // namespace TdmoB
