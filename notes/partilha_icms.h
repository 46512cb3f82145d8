#pragma once
// The interstate ICMS sharing of a note to an unregistered final consumer in another state: the poverty
// fund and the destination and origin shares of the rate difference, kept in the note's NOTAS_C101 row.

// ParteDestinoPartilha, the destination's dated share, lives with the other ICMS rates.
#include "taxrules/aliquotas_icms.h"

#include "core/moeda.h"
#include "taxrules/difal.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Whether a note shares its ICMS is NotaComDifal's to say (taxrules/difal.h), as for its XML: this reads
// its figures from a row holding NOT_ES, NOT_MODELO, FIS_CFOP, CF_IE, NOT_UF and NOT_DH.
class TZorbQuery;
NotaDifal NotaDifalLida(const TZorbQuery& q);

// The poverty fund and the destination and origin shares, rounded to cents.
struct PartilhaIcms {
    Moeda fcp, destino, origem;
    bool operator==(const PartilhaIcms&) const = default;
};

// What the note's row should hold, worked out from the note and its items (nothing is written): none when
// the note does not qualify, every amount comes to 0 or the note does not exist.
std::optional<PartilhaIcms> PartilhaCalculada(int not_id);
// The note's stored row, none when it has none.
std::optional<PartilhaIcms> PartilhaGuardada(int not_id);
// Empty when `guardada` (the stored row as a file read it) is what the note gives; else the warning a
// file's log shows. Reads only: a file takes the stored row and writes nothing.
QString DiferencaPartilha(int not_id, const std::optional<PartilhaIcms>& guardada);

// The note's row written with the note (its confirmation): recomputed, or deleted when the note does not
// qualify or every amount comes to 0; a row already right is not written, and a note that does not exist
// is left alone. The old row is replaced in one transaction (the caller's when there is one).
void GravaNotasC101(int not_id);
