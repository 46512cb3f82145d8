#pragma once
// The stock ledger: the one writer of the balances (MATERIAIS_SALDO), of the movement ledger
// (FLUXO_NOVO) and of the average unit cost MATERIAIS.MAT_PRCOM, with the readers of balances, costs and
// the ledger's running balances.
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

class TransacaoBanco;

namespace TdmoB {

// Stock places with rules of their own.
inline constexpr int EstoqueNenhum = 0;
inline constexpr int EstoqueNormal = 1;
inline constexpr int EstoqueEmprestimo = 9;  // exits never refused: the balance may go negative
inline constexpr int EstoqueProibido = 10;   // no movement may ever reach it
inline constexpr int EstoqueAtivoFixo = 999; // out of every total, never costed
inline constexpr int EstoqueTerceiros = -1;

// The inventory adjustment of the product table moves as a transfer without document.
inline constexpr int FluxoTransferenciaInterna = 11;

// Per-company switch: the companies that hold third parties' goods in their normal stock.
inline const QString InterruptorTerceirosNoNormal = QStringLiteral("EstoqueTerceirosNoNormal");

// The exit code of the program stopped by a movement on place 10.
inline constexpr int CodigoSaidaEstoqueProibido = 10;

// Records one movement of one product: `quant` positive enters, negative leaves; `pr` is the unit value
// of an entry, which enters the average cost when `customedio`. `ndoc_num` and `p_id` negative: none.
// `tab_flu_id` non-empty names the caller's row (table, column for the new FLU_ID, key column, key
// value) that gets the ledger row's key. `dataForcada` "dd/mm/yyyy", empty for the server's now.
// A refused exit is only shown to the user; a failed batch throws AbortaSilencioso.
void Movimenta_Estoque(int est_id, const QString& mat_id, Moeda quant, Moeda pr, bool customedio,
                       int flu_tipo, int ndoc, int ndoc_num, int p_id, const QString& tab_flu_id,
                       const QString& cam_flu_id, const QString& pk_cam_flu_id, const QString& pk_val_flu_id,
                       const QString& dataForcada);
void Movimenta_Estoque(int est_id, const QString& mat_id, Moeda quant, Moeda pr, bool customedio,
                       int flu_tipo, int ndoc, int ndoc_num, int p_id, const QString& dataForcada);
// Locks the product's stock for the operation in `t`: every movement and every commitment of normal stock
// takes this lock before reading the balances it decides on, so they are the latest until it commits.
// Another workstation's committed change meanwhile starts the transaction over when nothing was written
// yet, otherwise the operation is undone and told (TransacaoBanco::Trava).
void TravaProduto(TransacaoBanco& t, int mat_pk);

// The same inside the caller's transaction, so that an operation of several movements commits whole:
// false when the exit was refused (the balance is short, also when another workstation took it since it
// was read), told, nothing written; a failure dooms the transaction and throws AbortaSilencioso. A
// missing cost of place 1 is asked after the commit.
bool Movimenta_Estoque(TransacaoBanco& t, int est_id, const QString& mat_id, Moeda quant, Moeda pr,
                       bool customedio, int flu_tipo, int ndoc, int ndoc_num, int p_id,
                       const QString& tab_flu_id, const QString& cam_flu_id, const QString& pk_cam_flu_id,
                       const QString& pk_val_flu_id, const QString& dataForcada);
bool Movimenta_Estoque(TransacaoBanco& t, int est_id, const QString& mat_id, Moeda quant, Moeda pr,
                       bool customedio, int flu_tipo, int ndoc, int ndoc_num, int p_id,
                       const QString& dataForcada);

// The movements of document `ndoc` of kind `flu_tipo` moved to the day `dia` (each keeps its time of day)
// inside `t`, as if booked on that day: their running balances, and those of the product's movements they
// pass over, follow. The database refuses a movement moved into or out of a closed month.
void RedataMovimentos(TransacaoBanco& t, int flu_tipo, int ndoc, QDate dia);

// The product's balance in one place; 0 without a row.
Moeda SaldoEstoque(int mat_pk, int est_id);
// The product's balance over every place but 999, by its code.
Moeda SaldoEstoque(const QString& mat_id);

// The code of the product keyed `mat_pk`; empty when there is none.
QString mat_id(int mat_pk);
// The trimmed description of the product keyed `mat_pk`; empty when there is none.
QString MATDESCRICAO(int mat_pk);
// The average unit cost of the product (code trimmed); 0 when empty or unknown.
Moeda MAT_PRCOM(const QString& mat_id);

// Running balances of the ledger, in the order of the movements' dates (FLU_DATA, then FLU_ID): a movement
// booked with an earlier date stands where its date puts it.
// The balance after the product's newest movement in the place; 0 without one.
Moeda fluxo_ultimo_saldo(int mat_pk, int est_id);
// The same among the movements dated before the day of `dt`.
Moeda fluxo_ultimo_saldo_antes_data(int mat_pk, int est_id, const QDateTime& dt);
// The balance just before the first movement on or after the day of `dt`; without one, `semFluxo`
// and 0.
Moeda fluxo_primeiro_saldo_depois_data(int mat_pk, int est_id, const QDateTime& dt, bool& semFluxo);

} // namespace TdmoB

// The new average unit cost after an entry of `quant` at `pr` into a total balance `total` held at
// average `custo`: (custo × total + pr × quant) / (total + quant), exact, rounded to four decimals
// (halves away from zero). With no positive balance before the entry (zero or negative) there is nothing
// to average with: the entry's own `pr` is the new average. The total after the entry must not be 0.
Moeda CustoMedioApos(Moeda custo, Moeda total, Moeda pr, Moeda quant);
