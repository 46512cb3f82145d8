#pragma once
// ICMS categories of the items of an exit note of computer goods (ITEMNS.ITN_CATEGORIA_ICMS):
// "1" processing unit, "2" keyboard, "3" mouse, "4" monitor, "5" speakers sold with processing units,
// "9" notebook, "6" other own production, "7" taxed import, "8" anything else, "0" an item that no
// rule reached, null on a cancelled note. Routines of the second data module (see stock/dmob_estoque.h).
#include "core/moeda.h"

#include <QChar>
#include <QStringList>

#include <map>

namespace TdmoB {

// The category of every item of the note by its key, worked out without writing ("0" for an item no rule
// reaches); empty for a cancelled note or one that does not exist. What a sheet of a past month uses.
std::map<int, QChar> CategoriasIcmsItens(int not_id);

// Recomputes and stores the category of every item of the note; a note that does not exist is left
// alone.
void Preenche_Categoria_ICMS(int not_id);

// The values of an exit note summed into parts of equal CFOP, CST, own-production flag, credit code and
// category, one entry per part appended to every list (money as currency text). `cfop` is cleared
// first; for a note that is not an exit, or does not exist, every list stays as it was.
void acha_divisao_icms(int not_id, QStringList& cfop, QStringList& cst, QStringList& indus, QStringList& bc,
                       QStringList& vicms, QStringList& vp, QStringList& fsd, QStringList& vipi,
                       QStringList& vt, QStringList& aliq, QStringList& aliq_cr, QStringList& categoria);

// The effective load the presumed credit of the split's reduced-load codes ("xxx", "iii") leaves on a
// line taxed at `aliquota`, as a fraction of its value: 1 % (0,01) on the imported goods' 4 % interstate
// rate, 3,5 % (0,035) on any other. The ICMS listing and the ICMS audit file take it here.
Moeda CargaEfetivaCreditoPresumido(Moeda aliquota);

} // namespace TdmoB
