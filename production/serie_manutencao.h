#pragma once
// Two repair tools of the serial-number screen: the manufacturer-serial validation (texts cleaned,
// duplicates shown and, when one row of a product is in stock and its twin has left, merged if the user
// agrees) and the bulk exit of the in-stock product serials of whole lots by one note.
#include <QString>
#include <QStringList>

#include <functional>

namespace SerieManutencao {

// "Validar": `legenda` gets the counters after every row ("changed/read", then "duplicates/read").
// A pair of the same product, one in stock and one left, is offered for merging (default no); each merge
// (history moved, the in-stock row deleted) is its own transaction and claims both rows in the situations
// and product it read. Other pairs are only shown. Shows the number of duplicates at the end and returns it.
int ValidaNSFabricante(const std::function<void(const QString&)>& legenda);

// The numbers of a line: digit runs closed by any other character once their value is positive.
QStringList NumerosDaLinha(const QString& linha);

// "Button2": each line "note lot lot ..." marks the in-stock product serials of those lots as left by
// the note. The whole run is one transaction: a line naming a note that does not exist is refused with
// its message and nothing of the run stays; `legenda` gets each lot as it is done. Returns the number
// of serials marked.
int SaidaLotesEmMassa(const QStringList& linhas, const std::function<void(const QString&)>& legenda = {});

} // namespace SerieManutencao
