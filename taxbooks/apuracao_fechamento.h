#pragma once
// The closing of a new month's apportionment, in the order that lets no write into the month escape its
// figures whatever the isolation of the writer's transaction: the month's row committed first (the
// database's guard refuses, from then on, every write into the month whose transaction sees it, and
// reads it as committed for the rest, after marking the writer's transaction), then every marked write
// of another workstation begun before that commit waited for, and only then the month's documents read
// (taxbooks/apuracao.cpp) in transactions started after the wait.
#include "core/moeda.h"

#include <QString>

// How long a closing waits for the writes of other workstations into its month that began before it.
extern int PrazoEsperaEscritasMs;

// Whether this connection sees every workstation's transactions (the database's administrator); false,
// told, otherwise: the closing would not know which writes to wait for.
bool PodeFecharMes(const QString& doMes);
// The month's row committed, with the balances brought forward and zero figures; its key, 0 when another
// workstation has the month already (told).
int TomaMes(int ano, int mes, Moeda saldoIcms, Moeda saldoIpi);
// After TomaMes: every write into a month another workstation's transaction began before it has ended.
// False, told with the workstations still writing, after PrazoEsperaEscritasMs.
bool EsperaEscritas(const QString& doMes);
// A closing that did not finish: its row removed (not a reopening), the month open again, the user told.
void DesfazFechamento(int id, int ano, int mes);
