#pragma once
// The company's own poverty fund (the NF-e's vFCP) goes into the month's ICMS debits as a point of the rate;
// a state that has it paid apart takes it out again in the apportionment. Bahia (Portaria 133/2002, art. 1º,
// III, as Portaria 160/2019 gave it): an "estorno de débito" under BA030012 and the same value as a "débito
// especial", so E110 VL_ICMS_RECOLHER is the ICMS without the fund, DEB_ESP the fund and E116 has its "090".
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <optional>

// The two table 5.1.1 codes the fund is booked under.
struct CodigosFundoProprio {
    QString estorno, debitoEspecial;
};

// The codes for a company of `uf`: Bahia's only, and only when the installation file's
// `[EFD] CodAjE111FCPDEBESP` holds a code of the state's form that enters the special debits (its fourth
// digit 5): the state's code of the fund's special debit is not in the tables the program knows.
std::optional<CodigosFundoProprio> CodigosAjusteFundoProprio(const QString& uf);

// The complement of the program's two adjustments: a rebuild of the month finds them by it and replaces them.
extern const QString DescricaoAjusteFundoProprio;

// The statements that replace the program's adjustments of apportionment `apu_id` by the reversal and the
// special debit of `valor` (only the removal without codes or with no fund).
QStringList ComandosAjusteFundoProprio(int apu_id, const std::optional<CodigosFundoProprio>& codigos,
                                       Moeda valor);

// The part of apportionment `apu_id`'s special debits (DEB_ESP) that is the program's fund: its E116
// obligation is the fund's own code, "006" of table 5.4.
Moeda FundoProprioDosDebitosEspeciais(int apu_id);
