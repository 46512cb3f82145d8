#pragma once
// The means an NF-e sale is paid with, checked against its instalments before the note is numbered, and
// the part at sight they paid written off with the note's receivables.
#include "fiscaldocs/pagamento_nota.h"

#include <QString>
#include <QStringList>

namespace NotaS {

// The parts of an NF-e sale issued here, as its instalments fall from the note's date; false for a note
// that states no sale to be paid (an NFC-e, an entry, a shipment, a note not issued here).
bool PartesDaVendaNota(int not_id, PartesVenda& partes);

// What the recorded means make of the note's sale: they state it (or there is no sale to state), none
// was recorded for a part at sight, or they don't state it (`falha` says why, in words).
enum class PagamentosNota { Conferem, SemMeios, NaoConferem };
PagamentosNota ConferePagamentosNota(int not_id, QString* falha = nullptr);

// The payment dialog of the note, its total in "Valor Total".
void AbrePagamentosNota(int not_id, Moeda total);

// Before a number is spent: a sale with a part at sight and no means recorded asks them (the payment
// dialog opens); means that don't state the sale, then or already, are refused in words. True when the
// note may be numbered.
bool PagamentosAntesDaNumeracao(int not_id);

// The sale's part at sight was received with the note: every means recorded for it is received at once
// (cash, card, PIX ...) and they state the sale. `obs` gets the write-off's remark naming them.
bool ParteAVistaPagaNaNota(int not_id, QString& obs);

} // namespace NotaS
