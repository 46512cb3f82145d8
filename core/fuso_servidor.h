#pragma once
// The zone the database server runs in, as this installation knows it (KERNEL.K_FUSO_SERVIDOR). It is
// recorded only on the server's own machine, whatever address reaches the server there (a local path,
// localhost:, 127.0.0.1/3050:, the machine's own name): by zorb-criabase for the database it makes
// (TBdfb::ComandoFusoDoMotor) and by scripts/servidor-firebird, by the zone's name wherever it has one, so
// that daylight saving follows it; never by a workstation's start. A workstation only checks it at its start
// (ConfereFusoDoServidor). Fixed offsets ("UTC-04:00") that older records hold are read as such.
#include <QDateTime>
#include <QString>
#include <QStringList>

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
// reads `agoraUtc` and its own wall clock `paredeEstacao`. Agreeing within a few minutes: nothing. None
// recorded, or an unknown name: the server's zone can only be measured against this machine's clock, so
// with the two wall clocks agreeing it is told, and with them apart (this machine's clock or zone wrong, or
// only another zone: no workstation can tell) refused, naming the command that records it. Disagreeing while
// this machine's clock keeps step with the server's (apart by whole quarters of an hour, as zones are), the
// record is not the server's zone (a database made in another zone, a server restarted in another one) unless
// this machine's own zone or date is wrong, which no workstation can tell apart: refused, naming the command
// that mends the record. Out of step, this machine's clock is what is wrong: the company goes on dating by
// the record, and that is told.
ConferenciaFuso ConfereFusoGravado(const QString& gravado, const QDateTime& parede, const QDateTime& agoraUtc,
                                   const QDateTime& paredeEstacao);

// The zone recorded for the server; empty when none is, or the database has no such column yet.
QString FusoGravadoDoServidor(TBdfb& bd);
// This process's zone by its name, by its offset now ("UTC-03:00") when it has no valid name.
QString FusoDestaMaquina();
// The distance of a wall clock from a UTC one, in whole quarters of an hour (every zone's offset is one), so
// a few minutes of drift don't move it.
qint64 FusoMedido(const QDateTime& parede, const QDateTime& utc);

// Whether the host part of a connection ("localhost", "127.0.0.1/3050", this machine's name or one of its
// addresses) is this machine, whose clock a server there reads.
bool ServidorNestaMaquina(const QString& servidor);
// The zone of a server on this machine whose wall clock reads `parede` when this machine's UTC clock reads
// `agoraUtc`: the first valid name of `nomes` whose offset now is the one measured, else that offset
// ("UTC-04:00").
QString FusoMedidoNestaMaquina(const QDateTime& parede, const QDateTime& agoraUtc, const QStringList& nomes);
// The zone the process `pid` was started in (its TZ), when this user may read it; empty otherwise.
QString FusoDoProcessoServidor(qint64 pid);
