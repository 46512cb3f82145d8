#pragma once
// The closing of a new month's apportionment, in the order that lets no write into the month escape its
// figures whatever the isolation of the writer's transaction: the month's closing mark committed first (the
// database's guard refuses, from then on, every write into the month whose transaction sees it, and
// reads it as committed for the rest, after marking the writer's transaction), then every marked write
// of another workstation begun before that commit waited for, and only then the month's documents read
// (taxbooks/apuracao.cpp) in transactions started after the wait. The month's row and its figures commit
// together, taking the mark away: a closing that never ends leaves the month without a row.
#include <QString>

// How long a closing waits for the writes of other workstations into its month that began before it.
extern int PrazoEsperaEscritasMs;

// Whether this connection sees every workstation's transactions (the database's administrator); false,
// told, otherwise: the closing would not know which writes to wait for.
bool PodeFecharMes(const QString& doMes);
// The month's closing mark committed for this connection (one left by a closing whose connection is gone
// is taken over); false when the month is apportioned already or another workstation is closing it (told).
bool TomaMes(int ano, int mes);
// The statement that takes this connection's mark away, in the transaction of the month's row and figures.
QString TiraMarcaFechamento(int ano, int mes);
// After TomaMes: every write into a month another workstation's transaction began before it has ended.
// False, told with the workstations still writing, after PrazoEsperaEscritasMs.
bool EsperaEscritas(const QString& doMes);
// A closing that did not finish: its mark removed, the month open again, the user told.
void DesfazFechamento(int ano, int mes);
