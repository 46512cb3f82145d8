#pragma once
// The difference of rates the company owes its own state on the month's entries from another state for its
// use, consumption or fixed assets (taxrules/difal.h): worked out item by item when the month is apportioned
// and booked as a debit adjustment of register E111 of its own, so the month's E110 (VL_TOT_AJ_DEBITOS,
// VL_ICMS_RECOLHER), its obligation (E116) and the apportionment's summary carry it.
#include "core/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The difference owed on the company's confirmed entries of `inicio` to `fim` whose items' CFOP owes it, each
// item on its value (goods, expenses, freight and IPI) at the company's state's rule of the entry's day; zero
// for a state whose rule is not entered.
Moeda DifalAdquirenteDoPeriodo(QDate inicio, QDate fim);

// The table 5.1.1 code of other debits the difference goes under for a company of `uf`: the installation
// file's `[EFD] CodAjE111DIFAL` when it holds a code of the state's form that enters the other debits (its
// fourth digit 0), otherwise the list's code of other debits not specified elsewhere (BA009999).
QString CodigoAjusteDifalAdquirente(const QString& uf);

// The complement of the program's own adjustment: a rebuild of the month finds its row by it and replaces it.
extern const QString DescricaoAjusteDifalAdquirente;

// The statements that replace the program's adjustment of apportionment `apu_id` by one of `valor` under
// `codigo` (only the removal when zero).
QStringList ComandosAjusteDifalAdquirente(int apu_id, const QString& codigo, Moeda valor);
