#pragma once
// The closed fiscal period as a statement reads it (the lock date of bloqueio_fiscal.h, on the engine's
// side).
#include <QString>

// A condition on `coluna` (a date or timestamp of the statement) that holds when it lies after the closed
// period, read by the statement itself from APURACAO as the database's guard reads it: a back-fill that
// names it in its select and its write leaves a month closed meanwhile alone.
QString PeriodoFiscalAbertoSQL(const QString& coluna);
