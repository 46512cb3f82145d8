#pragma once
// The month's inventory rebuilt by the rule the monthly snapshot (TdmoB::Salva_Inventario_Mensal,
// stock/dmob_estoque.h) and the closing share (shell/inventario_fechamento.h).
#include "core/moeda.h"
#include "core/transacao_banco.h"
#include "shell/inventario_fechamento.h"

#include <QString>

#include <vector>

namespace TdmoB {

// Per-company switch: the customer group whose automatic snapshot keeps only the process stock.
using ::InterruptorInventarioSemProprio;

// The month's closing inventory rebuilt inside `t` (no commit of its own), as the closing writes it and
// as any authorised change to a closed month must redo it: every count of the month's own stock (a
// quantity typed) that differs from the ledger's balance of its last day is recorded as the adjustment it
// is (an internal movement of the normal stock dated that day, as the stock's adjustments are), then the
// lines the system took are taken again from the ledger for every holder (ComandosInventarioDoMes), the
// lines only valued take the ledger's quantity with their cost, the counts stay, and the month no longer
// waits for a start's snapshot. A line nobody counted never moves stock. A refused adjustment (the
// normal stock no longer holds what the count takes out) is told and undoes `t` (AbortaSilencioso).
void RefazInventarioDoMes(TransacaoBanco& t, int ano, int mes);

} // namespace TdmoB
