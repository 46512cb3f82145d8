#pragma once
// The embedded engine of a test binary, run from a root of its own under `pasta` (the engine's files
// linked, its configuration the machine's with the garbage collected by the statements themselves). The
// engine's background collector, left to lag on a busy machine, may still walk a table a test has just
// dropped and stop the engine ("pointer page vanished from DPM_next"). Without the installed engine's
// files the machine's configuration stays.
#include <QString>

void PreparaMotorTeste(const QString& pasta);
