#pragma once
// The self-update: a copy older than the database's version stamp is replaced, by the executable the
// server copy published in VADU or through the on-line updater, and the program ends either way.
#include <QDateTime>
#include <QString>

#include <functional>

// Asks how to update, does it, closes the main connection, deletes the instance marker and ends the
// program at once, whatever the choice (a cancelled one included: an outdated copy cannot be used).
void AtualizaSistema();

// The local-network update of `executavel`, the running program's file. VADU's executable is written
// beside it under a name no one can foresee and checked (not empty, the size read from the database,
// executable); only then the running file is kept as vadu_anterior_renomeado_<yyyy_mm_dd__hh_mm_ss of
// `agora`>_<random>.exe and the new one takes its name, so shortcuts still reach the program. Both are
// moved, never copied, and only to a name nothing holds. Any failure leaves the running file as it was,
// tells the user and gives false.
bool AtualizaPelaRedeLocal(const QString& executavel, const QDateTime& agora);

// The running program's file in the executable's folder.
QString ExecutavelEmUso();

// Stops the process once AtualizaSistema asked the application to end; tests replace it.
extern std::function<void()> InterrompeProcesso;
