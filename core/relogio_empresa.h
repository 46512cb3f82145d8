#pragma once
// The company's calendar: "today" and "now" are the wall clock of the state that issues its notes
// (UFEmpresa), whatever zone this machine or the database server runs in. Every date and time the company
// stores or shows is read here; elapsed time is measured apart (QElapsedTimer, currentDateTimeUtc).
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The present instant (UTC). It follows the database server's instant, so that workstations whose clocks
// disagree by a few minutes, or run in other zones, still date alike, as notes always have
// (TBdfb::InstanteServidor, asked once a minute; a server's wall clock is read in the zone recorded for the
// installation, so no workstation's clock enters it); without an open session
// connection (before the logon, while the backup keeps it closed) this machine's UTC clock. A lost
// connection gives an invalid instant (the gateway has ended the program). Tests fix it.
extern std::function<QDateTime()> InstanteAtual;
// This machine's UTC wall clock, read where no server answers; tests move it as a jump of the machine's
// clock would.
extern QDateTime (*RelogioDaMaquinaUtc)();

// The instant on the wall clock of the state `uf`, by its zone's history (a 2018 summer time included).
QDateTime HoraNaUF(const QDateTime& instante, const QString& uf);
// The instant on the company's state's wall clock; an invalid one stays invalid.
QDateTime HoraDaEmpresa(const QDateTime& instante);
// A date-time the authority sent, ISO 8601 with its offset ("2024-03-06T09:00:00-03:00", "...Z"), as the
// instant on the company's wall clock; invalid when blank, malformed or without its offset (a reading
// without one is no instant).
QDateTime HoraDaEmpresaDoTexto(const QString& texto);
// The company's now and today.
QDateTime AgoraEmpresa();
QDate HojeEmpresa();

// A moment the engine stamped itself (an nbackup's rdb$timestamp), read on the database server machine's
// wall clock, as a real instant (UTC); invalid when it is, or without a connection to ask.
QDateTime InstanteDoMotor(const QDateTime& doMotor);
