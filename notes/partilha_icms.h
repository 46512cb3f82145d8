#pragma once
// The interstate ICMS sharing of a note to an unregistered final consumer in another state: the poverty
// fund and the destination and origin shares of the rate difference, kept in the note's NOTAS_C101 row.

// ParteDestinoPartilha, the destination's dated share, lives with the other ICMS rates.
#include "taxrules/aliquotas_icms.h"

#include <QDateTime>
#include <QString>

// A note of `dh` to a recipient of state `uf` and registration `ie` (trimmed) shares its ICMS.
bool PartilhaSeAplica(const QDateTime& dh, const QString& ie, const QString& uf);

// Recomputes the note's row, or deletes it when the note does not qualify or every amount comes to 0; a
// note that does not exist is left alone. The old row is replaced in one transaction (the caller's when
// there is one).
void GravaNotasC101(int not_id);
