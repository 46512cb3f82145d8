#pragma once
// Reservation and separation of a lot's materials on its lines (ITEMLP): a reservation claims free
// quantity of the normal stock for the lot, a separation records that reserved units were picked. No
// stock moves here; the open lots' reserved and separated units are commitments of the normal stock
// (TdmoB::CarregaReservado). The lot screen's menus are in production/frmproducao1_reserva.cpp.
#include "core/moeda.h"
#include "core/quantidade_por_unidade.h"
#include "production/lotes_quantidade.h"

#include <QChar>
#include <QString>

class TransacaoBanco;

// "A" when every line of the lot is covered by its reservation and separation, "E" otherwise and for a
// lot without lines.
QChar SituacaoReservaLote(int lop_id);
// "S" every line separated, "P" some units separated, "N" none (or no lines).
QChar SituacaoSeparacaoLote(int lop_id);
// Stores the situation rule's answer in an open lot whose situation differs; a lot confirmed meanwhile
// is left alone.
void AtualizaSituacaoReservaLote(int lop_id);
// An open lot back to pending, after a reservation was removed.
void MarcaLotePendente(int lop_id);

// The quantity of a material committed in the normal stock, from the session's commitment table.
Moeda CompromissoEstoqueNormal(const QString& mat_id);

struct LinhaReservaLote {
    int lop_id = 0;
    int ilp_id = 0;
    QString mat_id;
    QuantidadePorUnidade ilp_quant;
};

enum class ResultadoReserva {
    Feita,     // the whole quantity reserved
    Parcial,   // short: what was available (possibly nothing) reserved, the user told
    Excessiva, // above the need: refused, the user told
};

// Writes `atribuicao` (columns of ITEMLP) on the line inside `t`, claiming the lot still open and the
// line's reserved and separated units as they were read: a lot confirmed, a line removed or its units
// changed on another workstation meanwhile is told, the operation undone and AbortaSilencioso thrown.
void ReivindicaLinhaLote(TransacaoBanco& t, const LinhaReservaLote& linha, Moeda reservado, Moeda separado,
                         const QString& atribuicao);

// Sets the line's whole reservation to `quantidade` (not an increment) within the free normal stock,
// inside `t`, the material locked first: free = balance of place 1 - committed + the line's own current
// reservation, both read under the lock. A short line keeps its reservation when nothing is free and gets
// the free part otherwise; the session's commitments are rebuilt and the shortage told once `t` commits.
ResultadoReserva ReservaLinhaLote(TransacaoBanco& t, Moeda lop_quant, const LinhaReservaLote& linha,
                                  Moeda quantidade);

// Moves `quantidade` units of the line from reserved to separated (at most the need) inside `t`,
// claiming the units shown (`reservado`, `separado`); refused with a message, once `t` commits, when the
// reservation is smaller. False when nothing was written.
bool SeparaLinhaLote(TransacaoBanco& t, Moeda lop_quant, const LinhaReservaLote& linha, Moeda reservado,
                     Moeda separado, Moeda quantidade);
