#pragma once
// Unit prices keep the ten decimals the NF-e layout gives vUnCom: small parts are sold at 0,0123456, and
// 5.000 of them are 61,73, not the 61,50 of a price cut to four decimals. The item's price column is a
// double, so the price is read back from it at ten decimals and multiplied on decimals, never in binary.
#include "core/moeda.h"

#include <QString>

#include <optional>

class TCampo;

constexpr int CasasPrecoUnitario = 10;

// The value of `quant` units at the stored unit price, to four decimals with ties to even, as Moeda's own
// product: 5.000 × 0,0123456 is 61,728 (61,73 in cents); with four-decimal prices it is quant × price.
Moeda ValorDoItem(Moeda quant, double preco);
// The item's value as its note states it: a received document's own vProd where the item kept one (its
// ITN_VPROD, null elsewhere), else `quant` × `preco` as above.
Moeda ValorDoItem(Moeda quant, double preco, const std::optional<Moeda>& doDocumento);
// The ITN_VPROD column as that value: none when null.
std::optional<Moeda> ValorDoDocumento(const TCampo& itnVprod);
// The unit price of an item total over a quantity, to ten decimals, half away from zero, as decimal-point
// text: 12.345,67 over 10.000 units is "1.234567", whose value is 12.345,67 again.
QString PrecoDoTotal(Moeda total, Moeda quant);
// The stored price as decimal-point text with its own decimals, at least `minimo` and at most ten.
QString TextoPrecoUnitario(double preco, int minimo = 0);
