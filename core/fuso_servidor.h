#pragma once
// The zone the database server runs in, as this installation knows it (KERNEL.K_FUSO_SERVIDOR): which
// engines share this machine's clock, and what a workstation says when the recorded zone can't be trusted.
// The recording itself is TBdfb::RegistraFusoDoMotor (core/bdfb.h).
#include <QDateTime>
#include <QString>

class TBdfb;

// Whether the engine shares this machine's clock: run by this process, or a server reached through the
// loopback address or this machine's own name (the server copy's "localhost:").
bool MotorNoRelogioDestaMaquina(const TBdfb& bd);

// Through a server on another machine: empty when the recorded zone agrees with the server's wall clock
// measured against this machine's (within a few minutes); else what is wrong, in words, naming the command
// that records the zone. Empty for an engine on this machine's clock.
QString AvisoFusoDoServidor(TBdfb& bd);

// What AvisoFusoDoServidor says of the zone `gravado` for a server whose wall clock reads `parede` when this
// machine's UTC clock reads `agoraUtc`: empty when they agree within a few minutes.
QString AvisoFusoGravado(const QString& gravado, const QDateTime& parede, const QDateTime& agoraUtc);
