#pragma once
// The EFD-Contribuições asks about payroll relief only for a month whose CPRB it files (block P).
#include "taxrules/aliquotas_contribuicoes.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDate>

inline void RespondeDesoneracaoDoMes(bool sim, const QDate& diaDoMes) {
    const QDate fim(diaDoMes.year(), diaDoMes.month(), diaDoMes.daysInMonth());
    if (BlocoPCprbEscriturado(fim)) Roteiro().RespondeSN(sim, QStringLiteral("Gerar Desoneração da Folha?"));
}
