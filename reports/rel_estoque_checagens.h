#pragma once
// The stock checks of the stock-flow, note, product-table and purchase-order screens: the flow audit of
// a period's notes, balances that differ from the ledger's last running balance, ledger chains broken at
// a date and the products below their minimum. They only read.
#include "core/formularios.h"

#include <QDate>
#include <QStringList>

#include <functional>

// Note screen: asks the period and lists the flow audit of every confirmed note in it.
void RelAuditoriaFluxoNotas();
// The audit lines of the period's confirmed notes (cancelled ones included), in note order, appended
// between two lines with the workstation's date and time.
void MontaAuditoriaFluxoNotas(QDate inicio, QDate fim, QStringList& linhas);

// Stock-flow screen: products whose normal-stock balance differs from the ledger's last running balance.
void RelSaldoXFluxo();
void MontaSaldoXFluxo(QStringList& linhas);

// Stock-flow screen: asks a reference date and lists the products whose ledger chain breaks there.
void RelConsistenciaFluxo();
void MontaConsistenciaFluxo(QDate referencia, QStringList& linhas);

// Product table (false) and purchase-order screen (true): the products whose available quantity lies
// below their minimum. Silent: no order question, no refusal message, and no window when none is listed.
void RelEstoqueCritico(bool silencioso);
// The listing's lines in the order of the code or the description; returns how many products it listed.
int MontaEstoqueCritico(bool porDescricao, QStringList& linhas);

// The procedures are opened by name through the form opener: a dialog whose exec() runs the procedure.
FabricaFormulario FabricaRotinaRelatorio(std::function<void()> rotina);
