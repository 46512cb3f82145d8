#pragma once
// A note's values split by CFOP and ICMS rate for the fiscal registers and the accounting export.
// Routines of the second data module (see stock/dmob_estoque.h).
#include "core/moeda.h"

#include <QString>
#include <QStringList>

namespace TdmoB {

// Clears the seventeen lists and fills them with one entry per part (money rounded to two decimals, as
// currency text). A note that does not exist leaves them empty.
void acha_divisao_impostos(int not_id, QStringList& stl_cfop, QStringList& stl_bc, QStringList& stl_vicms,
                           QStringList& stl_outras_icms, QStringList& stl_vp, QStringList& stl_fs,
                           QStringList& stl_vipi, QStringList& stl_bc_ipi, QStringList& stl_outras_ipi,
                           QStringList& stl_vpis, QStringList& stl_vcofins, QStringList& stl_vt,
                           QStringList& stl_aliq, QStringList& stl_cc, QStringList& stl_despesa,
                           QStringList& stl_bc_st, QStringList& stl_vicms_st);

// Puts the rounding remainder of the parts against the header's total on the last entry and returns it.
// A remainder of 0.06 or more, or one that would leave the last entry at 0 or less, is only reported:
// nothing changes and the result is 0.
Moeda AjustaDesdobramento(int not_id, QStringList& lista, Moeda total);

} // namespace TdmoB
