#pragma once
// The printouts of the purchase-order screen: the printed form of one order and the list of the orders
// invoiced in a period, as fixed-width text lines after the company header.
#include <QDate>
#include <QStringList>

namespace PedidosCompra {

// "Ordem de Compra Atual": the lines of order `oc_id` (empty when it doesn't exist).
QStringList LinhasOrdemCompra(int oc_id);
// "Listagem de Faturadas": the invoiced, partly received and received orders billed from `inicio` to
// `fim`, both days included.
QStringList LinhasFaturadas(QDate inicio, QDate fim);

// The menu items: the listing shown in the listing window; the second asks the period first.
void MostraOrdemAtual(int oc_id);
void MostraListagemFaturadas();

} // namespace PedidosCompra
