#pragma once
// The federal contributions' rates: PIS and COFINS by the company's regime, and the social security
// contribution on revenue (CPRB) of IT services by month. Rates are percent (4.5 means 4,5 %).
#include "core/moeda.h"

#include <QDate>

#include <optional>

// The basic PIS and COFINS rates (%) of the company's regime: 0,65 and 3 cumulative, 1,65 and 7,6 not.
// Unchanged since February 2004, before any month these books cover.
Moeda AliquotaPisRegime(bool cumulativo);
Moeda AliquotaCofinsRegime(bool cumulativo);

// The CPRB rate of activity code `codigo` ("00000025" IT services, "00100040" the manufacture the
// books declared before June 2013) in the month of `dia`; none where the contribution doesn't exist
// for it (from 2028 for everyone).
std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia);
