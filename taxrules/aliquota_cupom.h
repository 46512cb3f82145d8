#pragma once
// The ICMS rate of a fiscal-printer coupon item by its tax code.
#include "core/moeda.h"

#include <QString>

// The rate is in the code's last four digits, in hundredths ("1700", "01T1700", "T18,00%": 17 and 18 %; a
// code of digits alone, "700", whatever its length);
// totalisers without a rate ("F1", "I1", "N1", "FF") have none, and a service's ("S05,00%", "01S0500")
// pays ISS, not ICMS: 0.
Moeda AliquotaIcmsCodigoCupom(const QString& codigo);
