#pragma once
// The fiscal lock date: once a month has been apportioned (APURACAO), nothing fiscal dated in it or
// earlier may change. Read anew on every call, so an apportionment made or deleted on another
// workstation counts at once. Routines of the second data module (see stock/dmob_estoque.h).
#include "shell/autorizacao_administrador.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PeriodoFiscalLiberado;
class TransacaoBanco;

namespace TdmoB {

// 00:00 of the last day of the latest apportioned month, by year and month (never by key); 31/01/2000
// when there is none.
QDateTime DataBloqueioFiscal();

} // namespace TdmoB

// The refusal of a write dated in the closed month of `data`, naming it as the database's refusal does (a
// month only a closing holds, as MsgMesEmFechamento).
QString MsgPeriodoFiscalFechado(const QDate& data);
// The month of `data` held by a closing whose apportionment is not written yet: the refusal naming that
// closing and what finishes it when it was interrupted; empty when no closing holds it.
QString MsgMesEmFechamento(const QDate& data);
// The refusal of a closed month and the way to reopen it ("O período fiscal de MM/AAAA está fechado...").
QString MsgPeriodoFiscalFechadoReabre(const QDate& data);

// `data` lies in the closed period: before the lock day's end. `diasRecuo` moves the bound back that
// many days (the rent rows use 90).
bool PeriodoFiscalFechado(const QDateTime& data, int diasRecuo = 0);
// False, after telling the user, when `data` lies in the closed period.
bool PeriodoFiscalAberto(const QDateTime& data, int diasRecuo = 0);
// False, after telling the user, when note `not_id` is a confirmed note dated in the closed period (a quote
// states no fiscal fact): the check before a question whose answer the database would refuse.
bool NotaNoPeriodoAberto(int not_id);

// The closed month of `data` as "MM/AAAA", as the database's refusal names it.
QString MesAnoFiscal(const QDate& data);

// Every recorded reopening, the latest recorded first, one line each ("MM/AAAA reaberto em ... por ...
// (estação), autorizado por ...: motivo").
QStringList ReaberturasPeriodoFiscal();

// The one authorization of a closed month (note cancellation, import of the company's own XML, an earlier
// month's adjustment, deleting the latest apportionment), held for one operation: an administrator of the
// program types his own login and password (AdministradorDigitado). The lock is read once.
// While this lives the operation's transactions may write that month, and no other transaction may; the
// database records the reopening (operator, administrator, time, workstation, month, why) in the
// transaction of the operation's first write into the month, so an operation refused or killed leaves
// no record.
class AutorizacaoPeriodoFiscal {
public:
    AutorizacaoPeriodoFiscal();
    ~AutorizacaoPeriodoFiscal();
    // True when `data`'s month is open, or closed and an administrator authorized reopening it for
    // `motivo`; false, after telling the user, otherwise.
    bool Pede(const QDateTime& data, const QString& motivo);
    // Month `mes`/`ano`, known closed by the caller, reopened for `motivo` as Pede reopens it.
    bool Reabre(int ano, int mes, const QString& motivo);
    // Inside the operation's transaction `t`, after its writes and before its commit: when they wrote the
    // reopened month's facts (its reopening is recorded in `t`), the month's figures and the months after
    // it are redone in `t` by the routine installed below, or `t` is refused in words and nothing is
    // written. The user is told after the commit.
    void Conclui(TransacaoBanco& t);
    // Conclui for the authorization that reopens a month on the gateway now, whichever it is: a write deep
    // in an operation (a send's answer) that changed the month's facts.
    static void ConcluiAberta(TransacaoBanco& t);

    // The routine that redoes a closed month's apportionment in a transaction (taxbooks/apuracao.cpp
    // installs it).
    static void InstalaRefazMes(std::function<void(TransacaoBanco& t, int ano, int mes)> refaz);

private:
    std::unique_ptr<PeriodoFiscalLiberado> liberado_;
};
