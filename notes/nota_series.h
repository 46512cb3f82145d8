#pragma once
// Serial numbers of a note: whether the serials linked to it match its serial-controlled items unit by
// unit, and the list menu item that opens their definition.
#include "notes/notas_lista.h"

#include <QChar>
#include <functional>

// The serial packing list of one note, without asking. The listings come later in the building order:
// until one is installed, the note's serials are shown in the definition screen for consultation.
extern std::function<void(int not_id)> RelNumerosSerieNota;

namespace NotaS {

// 'E' compares the serials linked to the note's entry, any other letter those of its exit. True when
// every unit of every serial-controlled item has exactly one serial. On an exit, component and product
// serials of a product no longer on the note are unlinked (each with its message) and stay unlinked.
bool ConfereNumerosSerieNota(int not_id, QChar es);

// "Definição de Números de Série / Expedição / Romaneio" on the list's current note (0: an empty list),
// `tipo` the kind of list the screen shows.
void DefinirNmerosdeSrie1Click(int not_id, TipoListaNotas tipo);

} // namespace NotaS
