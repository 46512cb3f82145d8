#pragma once
// Goods receipts of invoiced purchase orders: each receipt adds to the item's received quantity and
// writes one row of the journal ORDCOMPRA_REC, a reversal takes back everything received for an item
// with a negative row; the order's state follows ("P" while something is open, "R" when all arrived,
// "F" when nothing is received). The item, its journal row and the state go in one transaction, so the
// item's total always equals the sum of its journal rows.
#include <QChar>

namespace PedidosCompra {

// "Informar Recebimento Total": every open quantity received under one note. The order's new state,
// or a null QChar when nothing changed.
QChar RecebimentoTotal(int oc_id);
// "Informar Recebimento Parcial" of item `oci_id`.
QChar RecebimentoParcial(int oc_id, int oci_id);
// "Remover Recebimento" of item `oci_id`.
QChar RemoveRecebimento(int oc_id, int oci_id);

} // namespace PedidosCompra
