#pragma once
// The months after a changed apportionment: each brings forward the balances the month before it carries,
// so a change of an earlier month reaches every later one in the change's own transaction.
#include <QStringList>

class TransacaoBanco;

// Inside `t`, under the apportionment's turn (taken by the caller): each month after `mes`/`ano`, in order,
// brings forward again the ICMS and IPI balances the month before it carries, and its own balances are
// worked out again with its adjustments. The walk stops at a month whose balances brought forward already
// stand, or whose previous month has no row (its balances were typed). The later months' rows are the
// apportionment's own consequence of the change the caller was authorized to make: written as a closing
// writes its own corrections. The months rewritten, "MM/AAAA", in order.
QStringList RefazSaldosSeguintes(TransacaoBanco& t, int ano, int mes);
// The months after `doMes` that now bring forward its new balances, in words.
QString MsgSeguintesRefeitas(const QString& doMes, const QStringList& seguintes);

// Inside `t`, after a change of the closed month `mes`/`ano`'s documents: its closing inventory and that of
// every month apportioned after it taken again from the ledger as `t` sees it (each movement is dated by its
// document, so a later month's balance moves with it), typed counts kept (TdmoB::RefazInventarioDoMes).
// The one place a change of a closed month redoes the inventories.
void RefazInventarios(TransacaoBanco& t, int ano, int mes);
