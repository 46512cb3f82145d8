#pragma once
// Orders of the company group's web order system (WebVesko) turned into production lots: the order is
// fetched from the system's servlet as an XML reply, and every manufactured item of it becomes a pending
// lot with the item's components as its lines, the whole order in one transaction.
#include <QList>
#include <QString>

// The servlet address of an order on `host`; in developer mode the saved reply c:\tempzorb\aa.xml.
QString EnderecoPedidoWeb(const QString& host, int pedido);
// A sale note or coupon already carries the order.
bool PedidoRepetido(int pedido);

// The lots of the reply's manufactured items, in the order's order; empty when the reply is incomplete,
// refused or brings no manufactured item (told). `endereco` is named in the refusal message.
QList<int> ImportaRespostaPedidoWeb(int pedido, const QString& resposta, const QString& endereco);
// Fetches the order from `endereco` and imports it.
QList<int> ImportaPedidoWebLotes(int pedido, const QString& endereco);

// The diagnostic query of the web routines, its reply shown.
void ConfereRotinasWebVesko();
