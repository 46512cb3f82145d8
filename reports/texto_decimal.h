#pragma once
// The plain text of a value with up to four decimals, as the tax sheets write totals and quantities.
#include "core/moeda.h"

#include <QString>

// Decimal comma, no thousands separator, trailing zeros dropped: 24; 2,5; 0,1234.
QString TextoQuatroCasas(Moeda valor);
