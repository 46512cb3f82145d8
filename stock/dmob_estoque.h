#pragma once
// The stock routines of the second data module. TdmoB is one object whose routines live in the folders
// of the subsystems they serve: here it is a namespace that each folder opens again, so a call reads
// TdmoB::SaldoEstoque(pk) wherever it is made.
// The movement ledger and its readers: stock/movimenta_estoque.h; the per-product commitments and the
// exit pre-check: stock/compromissos.h.
#include "core/moeda.h"

#include <QString>

namespace TdmoB {

// Rebuilds Reservado and QtdReservado (core/varglobal.h) from the open commitments of stock: open
// production batches (situation "A" or "E") and dismantling batches, sales quotes of stock place 1,
// purchases on the way, reservations and open internal transfers out of the normal stock. One entry per
// product code (trimmed, case ignored), each product's exact sum. Nothing committed: QtdReservado 0
// and one empty entry.
void CarregaReservado();
// What one product has committed (MAT_QUANT as CarregaReservado sums it), read
// now: within a transaction that holds the product's lock (TravaProduto) no other workstation changes it.
// A failed read throws, as any statement.
Moeda ReservadoDoProduto(const QString& mat_id);

// MATERIAIS.MAT_PK of the product coded `mat_id`; -1 when there is none.
int mat_pk(const QString& mat_id);
// The trimmed description of the product coded `mat_id` (trimmed); empty when there is none.
QString MATDESCRICAO(const QString& mat_id);
// The trimmed name of stock place `est_id`; empty for an unknown place.
QString NomeEstoque(int est_id);
// The product's balance over every stock place but 999 (the ones held apart); 0 when it has none.
Moeda SaldoEstoque(int mat_pk);

// The monthly inventory snapshot, at every start: when CONFIG.MES_INVENTARIO is before the server's
// current month, the previous month's INVENTARIO lines (own stock of every place but 999 at the average
// cost, holder "0"; process stock, holders "1" and "2") are written and MES_INVENTARIO moves to the
// current month, in one transaction. CONFIG.DH_INVENTARIO_SENDO_SALVO marks a save in progress for every
// workstation; a fresh mark of another one ends the program, an old one is an interrupted run redone.
void Salva_Inventario_Mensal();

} // namespace TdmoB

// Hands the stock routines that lower folders call through core's hooks to them (the product search's
// reserved quantities); called once at start-up.
void InstalaServicosEstoque();
