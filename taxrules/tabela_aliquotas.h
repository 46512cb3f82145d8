#pragma once
// The dated rates as data: each row a figure of one state (or "BR" for the federal contributions) and one
// rule, in force from a day until the next row of the same state and rule, beside the act that set it.
// The ICMS rows are in aliquotas_icms_tabela.cpp, the contributions' in aliquotas_contribuicoes.cpp.
#include <QDate>
#include <QString>

#include <optional>
#include <span>

struct LinhaTabelaAliquotas {
    const char* uf;
    const char* regra;
    // An invalid date: in force before any period these books cover (the first row of a rule).
    QDate desde;
    // Percent (20.5 means 20,5 %); a negative figure ends the rule from `desde`.
    double taxa;
    // The law, decree or agreement and the day it took effect.
    const char* ato;
};

// Every row of the ICMS internal rates: the general rate, the FCP and the reduced lists of each state.
std::span<const LinhaTabelaAliquotas> TabelaAliquotasIcms();
// Every row of the federal contributions: PIS/COFINS by regime and on imports, the extra COFINS point,
// the CPRB and the share of it Lei 14.973/2024 leaves each year.
std::span<const LinhaTabelaAliquotas> TabelaAliquotasContribuicoes();

// The figure of `uf` and `regra` in force on `dia` (an invalid day takes the first row); none when the
// rule has no row by then or was ended.
std::optional<double> TaxaVigente(std::span<const LinhaTabelaAliquotas> tabela, const char* uf,
                                  const char* regra, QDate dia);
// The act of that figure; empty when there is none.
QString AtoVigente(std::span<const LinhaTabelaAliquotas> tabela, const char* uf, const char* regra,
                   QDate dia);
