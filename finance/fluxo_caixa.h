#pragma once
// The text listings of the accounts screen's "Relatórios" menu that sum open and paid accounts: the cash
// flow of every open or partial account of both kinds by due date, and the open and the paid totals of
// one kind per person. The lines are built here, in fixed-width columns, for the listing window.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace FluxoCaixa {

// Rights of the users screen these listings test.
constexpr int DireitoRelatorioCP = 38; // R_CP
constexpr int DireitoRelatorioCR = 42; // R_CR

// "Fluxo de Caixa": after the company header, every open or partial account by due date, receivables
// positive and payables negative, with a total per day and the grand total.
QStringList LinhasFluxoCaixa();

// "Totais em Aberto por Pessoa": what is open of kind `pr` per person, overdue, due `hoje` and future.
QStringList LinhasTotaisAbertos(QChar pr, QDate hoje, const QDateTime& impressao);

// "Totais Baixadas e Descontadas por Pessoa": the paid and the discounted values of kind `pr` per person,
// persons in code order or in name order.
QStringList LinhasTotaisBaixados(QChar pr, bool porCodigo, const QDateTime& impressao);

// The menu items: the right tested (MsgSemAcesso without it), the questions asked, the page shown.
// False when nothing was shown.
bool FluxodeCaixa();
bool TotaisEmAberto(QChar pr);
bool TotaisBaixados(QChar pr);

} // namespace FluxoCaixa
