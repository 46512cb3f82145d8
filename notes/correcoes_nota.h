#pragma once
// Corrections of one value or date of the note selected in the list, without opening it (commission,
// down payment, entry/exit date and time, issue date), and the merge of a supplier's note entered
// twice. Each routine checks, asks and writes; the screen only rebuilds its list on the note.
#include <QDateTime>

#include <optional>

namespace NotaS {

// "Definir Percentual Comissão" and "Definir Valor Comissão": P_COM_V of the note. True when written.
bool DefinirPercentual1Click(int not_id);
bool DefinirValor1Click(int not_id);
// "Redefinir Valor Entrada": NOT_ENTRADA of a quote through the down-payment dialog.
bool RedefinirValorEntrada1Click(int not_id);
// "Alterar Data e Hora de Entrada/Saída de Nota": the new NOT_DH, none when nothing was written.
std::optional<QDateTime> AlterarDatadeNotaLanada1Click(int not_id);
// "Alterar Data de Emissão de Nota de Entrada": NOT_DH_EMI of an entry.
bool AlterarDatadeEmissodeNotadeEntrada1Click(int not_id);

// "Unir Lançamento de NF": another entered note of the same supplier, number, day and situation is
// merged into `not_id` (totals summed, items moved, the other note cancelled) in one transaction.
bool UnirLanamentodeNF1Click(int not_id);

} // namespace NotaS
