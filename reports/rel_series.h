#pragma once
// The serial-number listings: the trace of one product serial, and the serials tied to one note (its
// packing list) or to one production batch. Ids come as typed on the serial screens. They only read.
#include <QString>
#include <QStringList>

// The trace of the serial typed (only its digits count): entry, exit, bound component and maker serials,
// the batch's missing components when asked, and the blank verification form.
void RelNumeroSerie(const QString& ns);
// `informacoesLote`: the answer to the batch question, asked only for a serial made by a batch. False
// (and a message) when the serial does not exist.
bool MontaNumeroSerie(const QString& ns, bool informacoesLote, QStringList& linhas);

// The serials of a note; `soRomaneio` gives the short form without asking. (The note screen's hook
// RelNumerosSerieNota runs it with the short form.)
void ListaNumerosSerieNota(const QString& id, bool soRomaneio);
// False (and its message) for an invalid or missing note.
bool MontaNumerosSerieNota(const QString& id, bool curto, QStringList& linhas);

void RelNumerosSerieLote(const QString& id);
bool MontaNumerosSerieLote(const QString& id, QStringList& linhas);
