#pragma once
// Internal requisitions (REQUISICAO): a quantity of one product asked out of a stock place. Open ("A")
// requisitions are confirmed, which takes the stock out (ledger type 7, the requisition's key as
// document), and confirmed ones cancelled, which returns it (type 8). The routines tell the user why they
// refused and then answer false. The screen is TfrmRequisicao (stock/frmrequisicao.h).
#include "core/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Requisicoes {

inline constexpr int DireitoRequisicao = 55;
inline constexpr int FluxoRequisicao = 7;
inline constexpr int FluxoCancelRequisicao = 8;

// Inserting and deleting ask the requisition right.
bool PodeInserir();
// A new open requisition of the signed-in user; its key, or 0 when the product is unknown.
int Insere(const QString& mat_id, Moeda quant, int est_id, const QString& obs);
// Asks first; only open requisitions go.
bool Apaga(int req_id);

// Asks the document number, checks the place's right and the balance against what is committed, marks
// the requisition confirmed and takes the stock out. A requisition no longer open is refused; an exit
// the ledger refuses leaves it open.
bool Confirma(int req_id);
// Asks first, checks the place's right, marks it cancelled and returns the stock (no balance check). A
// return the ledger could not record leaves it confirmed.
bool Cancela(int req_id);

// The "Listágem de Requisições Internas" lines: confirmed, uncancelled requisitions confirmed in the
// period, in time order.
QStringList LinhasListagem(QDate inicio, QDate fim);

} // namespace Requisicoes
