#pragma once
// The federal contributions' rates: PIS and COFINS by the company's regime and on imported goods by date,
// and the social security contribution on revenue (CPRB) by activity and month. Rates are percent (4.5
// means 4,5 %).
#include "core/moeda.h"

#include <QDate>

#include <optional>
#include <utility>

// The basic PIS and COFINS rates (%) of the company's regime on `dia`: 0,65 and 3 cumulative, 1,65 and 7,6
// not, unchanged since February 2004; 0 from 01/01/2027, when the CBS replaces both (EC 132/2023, art.
// 126), which this system doesn't compute. Always asked with the date the law ties the rate to: the
// document's, or a month's last day for the month's summary.
Moeda AliquotaPisRegime(bool cumulativo, QDate dia);
Moeda AliquotaCofinsRegime(bool cumulativo, QDate dia);
// The PIS and COFINS rates (%) of the free-trade zone of Manaus the notes and the book write where the
// zone's operations call for them: 1 and 4,6, and 0 from 2027 as above.
// Only the non-cumulative regime takes credits.
Moeda AliquotaPisZonaFranca(QDate dia);
Moeda AliquotaCofinsZonaFranca(QDate dia);

// PIS- and COFINS-Importação on goods entering the country on `dia` (Lei 10.865/2004 art. 8, I and II):
// 1,65 and 7,6 until 30/04/2015, 2,1 and 9,65 from 01/05/2015 (MP 668/2015, Lei 13.137/2015), none from
// 2027 (EC 132/2023, art. 126).
Moeda AliquotaPisImportacao(QDate dia);
Moeda AliquotaCofinsImportacao(QDate dia);
// The extra points of COFINS-Importação on the goods of Lei 10.865/2004's art. 8, § 21 on `dia`, which
// give no credit: 1,5 from December 2011, 1 from August 2012, with the gaps its acts left (from July to
// 8 August 2017, 2021 to March 2022, January to March 2024), then 0,8 and 0,6 in 2025 and 2026 (Lei
// 14.973/2024, § 21-A), none from 2027 with the COFINS-Importação itself. Every figure here comes from
// the dated table with its act (tabela_aliquotas.h).
Moeda AdicionalCofinsImportacao(QDate dia);

// The CPRB rate of activity code `codigo` in the month of `dia`; none where the contribution doesn't
// exist for it (before December 2011, and from 2028 for everyone). "00000025": IT services (Lei
// 12.546/2011 art. 7). "00100040": the sale of the goods the company makes or sells (art. 8, the
// activity whose revenue is the gross revenue less the sales to resellers). A maker of goods of the annex
// (art. 8) by the goods' NCM ("85444900"), which takes its position's rate where the annex names the
// whole position (85.44 from August 2012 until August 2018).
std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia);
// The PIS and COFINS rates (%) a paying source of nature `natureza` (F600 field 02) withholds on `dia`
// from what it pays: 0,65 and 3 a federal body or entity (01, 02) and a private company on the services of
// Lei 10.833/2003 art. 30 (03), 0,1 and 0,5 a maker of machines and vehicles (05); none for a cooperative
// (04), any other (99) or from 2027.
std::optional<std::pair<Moeda, Moeda>> AliquotasRetencaoFonte(const QString& natureza, QDate dia);
// The 1300/1700 of `mes` state a lucro real company's withholdings on cumulative revenue under codes 51 to
// 59: from 01/2014.
bool CodigosRetencaoCumulativaLucroReal(QDate mes);
// The EFD-Contribuições' C500 of a document of `dia` carries the electronic document's key (field 15): from
// 01/01/2020.
bool C500ContribuicoesComChave(QDate dia);
// The EFD-Contribuições of a period ending on `fim` opens and closes block P, with data or without: from
// 03/2012 until 12/2024 (Nota Técnica EFD-Contribuições 009/2024).
bool BlocoPNoLeiauteContribuicoes(QDate fim);
// The EFD-Contribuições of a period ending on `fim` carries the block P this program works out.
bool BlocoPCprbEscriturado(QDate fim);
// The rate of a good Lei 12.546/2011, art. 8º-A, takes at 1 % or 1,5 % instead of the general one, by its
// NCM, in the month of `dia` (the groups of Lei 13.161/2015 from December 2015, of Lei 13.670/2018 from
// September 2018), with the share of Lei 14.973/2024; none for any other good or where the contribution
// doesn't exist.
std::optional<Moeda> AliquotaCprbReduzida(const QString& ncm, QDate dia);
