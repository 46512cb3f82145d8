#pragma once
// What the cancellation and the un-cancelling of a note write on the note row, its serial numbers and
// its receivables, after the authority (if any) has answered. Each joins the transaction the caller
// has open, so the cancellation commits them together.
#include "core/moeda.h"

#include <QChar>
#include <QString>
#include <QStringList>

// NOT_OBS as it fits the column.
constexpr int TamanhoObservacaoNota = 100;

// Marks the note cancelled: the observation, the server's now and the user. False when the note was
// already cancelled (another workstation got there first); nothing is then written.
bool CancelaNotaBD(int not_id, const QString& justificativa);

namespace NotaS {

// A serial number that entered with the note has left the stock since.
bool ChecaNSForaEstoque(int not_id);

// The note's receivables or payables after its cancellation: open and unpaid instalments summing to
// the total are cancelled; touched ones stay and one reversing row of the opposite sign is added.
// `sinal` is the sign the note's accounts carry, `tipo` 'R' or 'P', `legenda` the note type caption.
// What was done, in words.
QString EstornaContasCancelamento(int not_id, QChar tipo, QChar sinal, const QString& legenda);

// The account kind and sign the note's first CFOP gives for its operation type `ct`; false when the note
// (of total `total`) creates no accounts here.
bool ContasDaNota(int not_id, int ct, Moeda total, QChar& tipo, QChar& sinal);

// What the confirmation of the note did, undone inside the caller's transaction, for its cancellation and
// for its denial alike: its stock movement (none for a note in transit), its serial numbers and its
// accounts (EstornaContasCancelamento; an NFC-e's are the cash's). `legenda` the note type caption. What
// was undone, in words. A refused stock movement (told by the stock routine) undoes the whole operation.
QStringList DesfazConfirmacaoNota(int not_id, const QString& legenda);

// The note's accounts already paid or settled, in words (one per account); empty when none is.
QStringList ContasPagasDaNota(int not_id);

// The instalments again, after an un-cancelling.
void RecriaContasNota(int not_id, QChar tipo, QChar sinal, const QString& legenda);

// The accounts were touched: not all open and unpaid, or their absolute sum rounded to whole units
// (half to even) differs from the total rounded the same way.
bool ContasTocadas(int not_id, Moeda total);

} // namespace NotaS
