#pragma once
// PIS and COFINS of a note's items: situation code, base, rate and value of each tax, written into the
// item's columns (PIS_CST ... COF_VALOR), or from the simulated exempt units into their _SIMULADO twins.
// Only the items are written; the note's totals are summed by the callers. Routines of the second data
// module.
#include "core/moeda.h"

#include <QDate>
#include <QSet>

// Since 1 May 2023 (MP 1.159/2023, then Lei 14.592/2023: art. 3º, § 2º, III of Leis 10.637 and 10.833) the
// ICMS charged on an acquisition, of goods or of freight alike, is no part of the PIS/COFINS credit base
// (the dated table of the contributions, tabela_aliquotas.h).
bool IcmsForaDaBaseCredito(QDate data);
// The ICMS charged on a sale is no part of the seller's PIS/COFINS base (STF, RE 574.706, thesis 69) for the
// notes of `data` on, as this system takes it since the thesis's effects were settled in May 2021.
bool IcmsForaDaBaseVenda(QDate data);

namespace TdmoB {

// The company's "Regime de Apuração" is Lucro Real (CONFIG.REAL_PRESUMIDO "R"); any other value is
// Lucro Presumido.
bool EmpresaLucroReal();

// The company's PIS and COFINS follow the cumulative regime on `dia`: one named by the switch
// RegraPisCofinsCumulativo, or one whose regime kept for the year of `dia` is the cumulative
// (shell/regime_contribuicoes.h), whatever today's "Regime de Apuração" says. Its purchases give no credit
// (Lei 10.637/2002 art. 8º, Lei 10.833/2003 art. 10).
bool PisCofinsCumulativo(QDate dia);

// The basic PIS and COFINS rates in percent (CST "01"): the cumulative 0,65 and 3 when the company is
// cumulative on `dia` (Lei 9.718/1998 arts. 4º and 8º), else 1,65 and 7,6; those of the document's day
// `dia` (none from 2027).
struct AliquotasPisCofins {
    Moeda pis, cofins;
};
AliquotasPisCofins AliquotasBasicasPisCofins(QDate dia);

// Rewrites the PIS/COFINS columns of every item of the note, save those of an import. An entry's follow
// the company's own rules, also when it came from the supplier's XML: the supplier's PIS/COFINS are its
// debit, not our credit. An issued note with CFOP 5922/6922 items may ask, per item, for an ICMS value to
// take from the base.
void Define_Pis_Cof_NF(int not_id);
// The same for the items `itens` of the note alone (a back-fill of the empty ones): the others keep theirs
// and still count in the shares of the note's freight and insurance.
void Define_Pis_Cof_NF_Itens(int not_id, const QSet<int>& itens);
// The same from ITN_IPC_QUANT_SIMULADO into the simulated columns; never asks anything.
void Define_Pis_Cof_NF_simulado(int not_id);

} // namespace TdmoB
