#pragma once
// The fiscal lock date: once a month has been apportioned (APURACAO), nothing fiscal dated in it or
// earlier may change. Read anew on every call, so an apportionment made or deleted on another
// workstation counts at once. Routines of the second data module (see stock/dmob_estoque.h).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class PeriodoFiscalLiberado;
class TransacaoBanco;

namespace TdmoB {

// 00:00 of the last day of the latest apportioned month, by year and month (never by key); 31/01/2000
// when there is none.
QDateTime DataBloqueioFiscal();

} // namespace TdmoB

inline const QString MsgPeriodoFiscalFechado = QStringLiteral("Período fiscal fechado e bloqueado.");

// `data` lies in the closed period: before the lock day's end. `diasRecuo` moves the bound back that
// many days (the rent rows use 90).
bool PeriodoFiscalFechado(const QDateTime& data, int diasRecuo = 0);
// False, after telling the user, when `data` lies in the closed period.
bool PeriodoFiscalAberto(const QDateTime& data, int diasRecuo = 0);
// False, after telling the user, when note `not_id` is a confirmed note dated in the closed period (a quote
// states no fiscal fact): the check before a question whose answer the database would refuse.
bool NotaNoPeriodoAberto(int not_id);
// The same, but a closed period may still be passed with the operator-authorisation code (note
// cancellation, import of the company's own XML); false when the code is wrong.
bool PeriodoFiscalAbertoOuAutorizado(const QDateTime& data);

// The closed month of `data` as "MM/AAAA", as the database's refusal names it.
QString MesAnoFiscal(const QDate& data);

// An authorized reopening of month `mes`/`ano` recorded in `t` (written with the operation or not at all):
// the user, the company's time, the workstation and `motivo`.
void RegistraReabertura(TransacaoBanco& t, int ano, int mes, const QString& motivo);
// Every recorded reopening, the latest recorded first, one line each ("MM/AAAA reaberto em ... por ...
// (estação): motivo").
QStringList ReaberturasPeriodoFiscal();

// The operator's authorization of a closed month (note cancellation, import of the company's own XML),
// held for one operation.
class AutorizacaoPeriodoFiscal {
public:
    AutorizacaoPeriodoFiscal();
    ~AutorizacaoPeriodoFiscal();
    // As PeriodoFiscalAbertoOuAutorizado. A closed month passed with the code is recorded as reopened
    // (`motivo`) and, while this lives, the operation's transactions may write it; no other transaction
    // may.
    bool Pede(const QDateTime& data, const QString& motivo);
    // Month `mes`/`ano`, already authorized by the caller, recorded as reopened (`motivo`) and held as Pede
    // holds it; false when the record could not be written.
    bool Reabre(int ano, int mes, const QString& motivo);

private:
    std::unique_ptr<PeriodoFiscalLiberado> liberado_;
};
