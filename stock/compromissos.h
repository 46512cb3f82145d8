#pragma once
// What the normal stock has promised: per-product readers of lots, sales quotes, reservations and
// transfers, the commitment figure of the stored procedure SALDO_LINHA_MONTAGEM_10, the pre-check of an
// exit from one place and the choice of a product's structure version. The session table of every
// product at once is TdmoB::CarregaReservado (stock/dmob_estoque.h).
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace TdmoB {

// Sales-quote operations that take nothing out of the normal stock (future delivery, consignment,
// repair and demonstration returns, rental and the like), as an SQL list.
extern const QString OperacoesSemCompromisso;

// The quantity reserved plus separated for open lots (situation "A" or "E"), exact.
Moeda separado(const QString& mat_id);
// Only the separated quantity of open lots, exact.
Moeda SO_separado(const QString& mat_id);
// Only the reserved quantity of open lots, exact.
Moeda reservaLote(const QString& mat_id);
// Units of reserved items of open sales quotes on place 1 (the operations above left out).
Moeda Vendido(const QString& mat_id);
// The quantity held by reservations, exact.
Moeda Reserva(const QString& mat_id);
// The quantity of open internal transfers out of the normal stock, exact.
Moeda ReservaTI(const QString& mat_id);
// Everything committed out of the normal stock, from the stored procedure, fractions kept; 0 when it
// answers nothing.
Moeda SaldoLinhaMontagem(const QString& mat_id);

// One line of a shortage list, "     code-description -> Faltam n" and its line break; with `pedido`,
// the quantity asked and what is free come before what is missing.
QString LinhaFaltaEstoque(const QString& codigo, Moeda falta, std::optional<Moeda> pedido = {});

// True when every product of `stlMat` can leave place `est_id` in the quantity at the same position of
// `strQuant` (regional number text); otherwise one message listing the shortages, and false. On place 1
// the lots' reserved and separated units count as gone already.
bool Checa_Saldo_Saida(int est_id, const QStringList& stlMat, const QStringList& strQuant);

// A product without structure: nothing can be produced of it.
extern const QString MsgSemEstrutura;

// The structure version to produce the product with: the only one, or the user's choice among several;
// empty when there is none (told) or the choice is cancelled.
QString EscolheVersaoEstruturaPM(const QString& mat_id);

} // namespace TdmoB
