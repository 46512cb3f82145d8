#pragma once
// The federal contributions' rates: PIS and COFINS by the company's regime and on imported goods by date,
// and the social security contribution on revenue (CPRB) by activity and month. Rates are percent (4.5
// means 4,5 %).
#include "core/moeda.h"

#include <QDate>

#include <optional>

// The basic PIS and COFINS rates (%) of the company's regime: 0,65 and 3 cumulative, 1,65 and 7,6 not.
// Unchanged since February 2004, before any month these books cover.
Moeda AliquotaPisRegime(bool cumulativo);
Moeda AliquotaCofinsRegime(bool cumulativo);
// The PIS and COFINS rates (%) of the free-trade zone of Manaus the notes and the book write where the
// zone's operations call for them: 1 and 4,6.
// Only the non-cumulative regime takes credits.
Moeda AliquotaPisZonaFranca();
Moeda AliquotaCofinsZonaFranca();

// PIS- and COFINS-Importação on goods entering the country on `dia` (Lei 10.865/2004 art. 8, I and II):
// 1,65 and 7,6 until 30/04/2015, 2,1 and 9,65 from 01/05/2015 (MP 668/2015, Lei 13.137/2015).
Moeda AliquotaPisImportacao(QDate dia);
Moeda AliquotaCofinsImportacao(QDate dia);
// The extra point of COFINS-Importação on the goods of Lei 12.546/2011's annex (art. 8, § 21) on `dia`,
// which gives no credit: 1 until 2024, then 0,8, 0,6 and 0,4 in 2025 to 2027, none from 2028 (Lei
// 14.973/2024, § 21-A). Every figure here comes from the dated table with its act (tabela_aliquotas.h).
Moeda AdicionalCofinsImportacao(QDate dia);

// The CPRB rate of activity code `codigo` in the month of `dia`; none where the contribution doesn't
// exist for it (before December 2011, and from 2028 for everyone). "00000025": IT services (Lei
// 12.546/2011 art. 7). "00100040": the sale of the goods the company makes or sells (art. 8, the
// activity whose revenue is the gross revenue less the sales to resellers).
std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia);
