#pragma once
// The fiscal lock date: once a month has been apportioned (APURACAO), nothing fiscal dated in it or
// earlier may change. Read anew on every call, so an apportionment made or deleted on another
// workstation counts at once. Routines of the second data module (see stock/dmob_estoque.h).
#include <QDateTime>
#include <QString>

namespace TdmoB {

// 00:00 of the last day of the month of the latest apportionment (highest APU_ID); 31/01/2000 when
// there is none.
QDateTime DataBloqueioFiscal();

} // namespace TdmoB

inline const QString MsgPeriodoFiscalFechado = QStringLiteral("Período fiscal fechado e bloqueado.");

// `data` lies in the closed period: before the lock day's end. `diasRecuo` moves the bound back that
// many days (the rent rows use 90).
bool PeriodoFiscalFechado(const QDateTime& data, int diasRecuo = 0);
// False, after telling the user, when `data` lies in the closed period.
bool PeriodoFiscalAberto(const QDateTime& data, int diasRecuo = 0);
// The same, but a closed period may still be passed with the operator-authorisation code (note
// cancellation, import of the company's own XML); false when the code is wrong.
bool PeriodoFiscalAbertoOuAutorizado(const QDateTime& data);
