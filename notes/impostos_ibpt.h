#pragma once
// The approximate federal and state taxes in the price of a consumer sale, from the IBPT tax-burden
// table, written as a message line of the note.
#include "core/moeda.h"

#include <QString>

namespace NotaS {

// Adds the line to a sale ("V" or "VC"); any other kind needs nothing. False, with nothing written, when
// an NCM is missing from the table and the operator declined its update.
bool CalculaImpostosIBPT(int not_id);

} // namespace NotaS
