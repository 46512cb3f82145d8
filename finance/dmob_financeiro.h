#pragma once
// What the notes ask of the accounts receivable and payable: a person's open receivables and whether
// the person may still be chosen. Routines of the second data module (see stock/dmob_estoque.h).
#include "core/moeda.h"

namespace TdmoB {

// The open receivables of a person: CPR_VALOR - CPR_VALOR_PAGO of the "R" accounts still open ("A") or
// partly paid ("P"); 0 when the finance module is not in use.
Moeda Total_CR_Cliente(int p_id);

// False, after "Esse cliente não pode ser selecionado pois está inativo.", for an inactive person.
bool Checa_Inativo(int p_id);

} // namespace TdmoB
