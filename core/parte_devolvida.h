#pragma once
// The share of an item's figure that a return gives back: the returned note's own (notes/devolucao_nota.h)
// and the sharing of the sale a return names (taxrules/difal_devolucao.h) take it alike.
#include "core/moeda.h"

// The part of `valor` (an item's whole figure for `total` units) that returning `quantidade` more after
// `devolvida` gives back, in cents: what all the returns up to this one give, less what the earlier ones
// gave, so that returning every unit, in one return or in several, gives back exactly `valor`.
Moeda ParteDevolvida(Moeda valor, Moeda total, Moeda devolvida, Moeda quantidade);
