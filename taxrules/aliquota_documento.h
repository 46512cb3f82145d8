#pragma once
// The ICMS rate of a document that stores only its base and value (a transport document typed by hand,
// a note without items): the rate with the fewest decimals, nearest to value / base, that gives the value
// back to the cent; when none does, value / base to two decimals. Rates are percent (20.5 means 20,5 %).
#include "core/moeda.h"

// 0 when the base or the value is not above 0.
Moeda AliquotaDosValores(Moeda base, Moeda valor);

// Whether `aliquota` on `base` gives `valor` within a cent of rounding.
bool AliquotaConfere(Moeda base, Moeda aliquota, Moeda valor);
