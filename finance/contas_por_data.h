#pragma once
// The two by-date listings of the accounts screen's "Relatórios" menu: open and partial accounts with
// their open values, and partial, paid and discounted accounts with one line per write-off row. Each is
// a fixed-width text listing grouped by a date, for the listing window, or an HTML table saved for a
// spreadsheet program.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

namespace ContasPorData {

// Rights of the users screen these listings test.
constexpr int DireitoRelatorioCP = 38; // R_CP
constexpr int DireitoRelatorioCR = 42; // R_CR

// The date that stands for a period not set.
inline const QDate SemPeriodo = QDate(1899, 1, 1);

struct FiltroPorData {
    QChar pr = u'R';       // 'P' payables, 'R' receivables
    QChar listagem = u'A'; // 'A' open and partial, 'P' paid and discounted
    QChar agrupa = u'V';   // grouping and order date: 'L' launch, 'V' due, 'B' write-off
    int pessoa = 0;        // 0: every person
    QStringList centros;   // cost-centre codes; each selects itself and the centres below it
    QDate lancIni = SemPeriodo, lancFim = SemPeriodo;
    QDate vencIni = SemPeriodo, vencFim = SemPeriodo;
    QDate baixaIni = SemPeriodo, baixaFim = SemPeriodo;
};

inline const QString MsgSemPeriodo = QStringLiteral("É necessário definir algum periodo.");

// True when at least one of the three periods is set.
bool TemPeriodo(const FiltroPorData& filtro);

// The selection of both outputs, in the order of the grouping date and the person.
QString SQLSelecao(const FiltroPorData& filtro);

// The text listing: company header, groups with their totals, grand total.
QStringList LinhasRelatorio(const FiltroPorData& filtro);
// The HTML table of the spreadsheet file (no totals).
QStringList LinhasRelatorioHtml(const FiltroPorData& filtro);

// The actions of "Confirmar": the right (MsgSemAcesso without it), the file asked (table output), the
// period tested, then the listing window or the file written. False when nothing was produced.
bool RelatorioPorData(const FiltroPorData& filtro);
bool RelatorioPorDataHtml(const FiltroPorData& filtro);

} // namespace ContasPorData
