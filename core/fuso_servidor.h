#pragma once
// The zone the database server runs in, as this installation knows it (KERNEL.K_FUSO_SERVIDOR). It is
// recorded only on the server's own machine: by zorb-criabase for the database it makes with the embedded
// engine (TBdfb::ComandoFusoDoMotor) and by scripts/servidor-firebird, by the zone's name wherever it has
// one, so that daylight saving follows it; never by a workstation's start, however it names the server's
// host. A workstation only checks it at its start (ConfereFusoDoServidor). Fixed offsets ("UTC-04:00") that
// older records hold are read as such.
#include <QDateTime>
#include <QString>

class TBdfb;

// The command that records the server's zone, named wherever a workstation says the record must be mended.
inline const QString ComandoRegistraFuso = QStringLiteral("scripts/servidor-firebird");

// What a workstation's start makes of the recorded zone.
struct ConferenciaFuso {
    // Empty when the recorded zone agrees with the server's clock; else what is wrong, in words.
    QString mensagem;
    // Nothing may be dated: the program ends until the record is mended.
    bool recusa = false;
};

// Through a server: the recorded zone against the server's wall clock and this machine's UTC clock. Nothing
// for the embedded engine, which reads this machine's clock in its own zone.
ConferenciaFuso ConfereFusoDoServidor(TBdfb& bd);

// The same for the zone `gravado` of a server whose wall clock reads `parede` when this machine's UTC clock
// reads `agoraUtc`. Agreeing within a few minutes: nothing. None recorded, or an unknown name: told (the
// server's zone is then measured against this machine's clock). Disagreeing while this machine's clock keeps
// step with the server's (apart by whole quarters of an hour, as zones are), the record is not the server's
// zone (a database made in another zone, a server restarted in another one) unless this machine's own zone
// or date is wrong, which no workstation can tell apart: refused, naming the command that mends the record.
// Out of step, this machine's clock is what is wrong: the company goes on dating by the record, and that is
// told.
ConferenciaFuso ConfereFusoGravado(const QString& gravado, const QDateTime& parede,
                                   const QDateTime& agoraUtc);

// The zone recorded for the server; empty when none is, or the database has no such column yet.
QString FusoGravadoDoServidor(TBdfb& bd);
// This process's zone by its name, by its offset now ("UTC-03:00") when it has no valid name.
QString FusoDestaMaquina();
// The distance of a wall clock from a UTC one, in whole quarters of an hour (every zone's offset is one), so
// a few minutes of drift don't move it.
qint64 FusoMedido(const QDateTime& parede, const QDateTime& utc);
