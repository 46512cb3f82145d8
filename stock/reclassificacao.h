#pragma once
// Reclassification: a quantity of one product turned into the same quantity of another within one stock
// place (RECLASS_MAT), by an exit of the origin and an entry of the destination at the origin's average
// cost, both ledger movements of type 15 with the reclassification's key as document. The routines tell
// the user why they refused and then answer false (or 0). The screen is TfrmReclass (stock/frmreclass.h).
#include "core/moeda.h"

#include <QString>

namespace Reclassificacao {

inline constexpr int FluxoReclassificacao = 15;
// Only to undo an exit whose entry could not be made.
inline constexpr int FluxoCancelReclassificacao = 16;

// The origin may be reclassified (a registered NCM and a positive average cost); `custo` gets the cost.
bool OrigemAceita(const QString& mat_id, Moeda& custo);

// Whether the quantity may hold fractions: both products take them (stock/quantidades.h).
bool Fracionavel(const QString& origem, const QString& destino);
// The typed fields: a quantity above 0 (whole unless `fracionavel`), a cost above 0 and a remark. `quant`
// gets the quantity.
bool ConfereDigitacao(const QString& quantidade, Moeda custo, const QString& obs, bool fracionavel,
                      Moeda& quant);

// The user's right to the place and the origin's balance there; on the normal place what is committed
// counts too, and a shortage covered only by commitments outside the lots is asked about (`usaReservados`
// tells the answer).
bool ConfereEstoque(int est_id, const QString& origem, Moeda quant, bool* usaReservados = nullptr);

// Records the reclassification and its two movements; the key, or 0 when nothing stayed recorded (an exit
// refused by the ledger, or a failed write, leaves neither the row nor a movement standing). On the normal
// place the balance less what is committed (only the lots' separated units, `usaReservados`) is read again
// under the product's lock and must still hold the quantity.
int Grava(int est_id, const QString& origem, const QString& destino, Moeda quant, Moeda custo,
          const QString& obs, bool usaReservados = false);

// Everything "Confirmar" does once the place is chosen: the checks above, then Grava.
int Confirma(int est_id, const QString& origem, const QString& destino, const QString& quantidade,
             Moeda custo, const QString& obs);

} // namespace Reclassificacao
