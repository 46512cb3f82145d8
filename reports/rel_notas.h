#pragma once
// The notes report of "Notas de Entrada" / "Notas de Saída": the selection of the notes by the form's
// options, one row per note (or per CFOP-and-rate part of a note with several CFOPs) with its totals,
// and the summary per CFOP. The form (reports/rel_notas_form.h) gathers its controls into
// OpcoesRelNotas and calls these; they only read the database.
#include "core/moeda.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TPlanilha;

// The captions of the kind list, in its order: the 11 entry kinds, then the 15 exit kinds.
const QStringList& TiposNotaEntrada();
const QStringList& TiposNotaSaida();
// The two exit kinds that act on the rows' CFOPs instead of the notes' operation codes.
inline const QString TipoVendaProducao = QStringLiteral("Saída - Venda de Produção");
inline const QString TipoRevenda = QStringLiteral("Saída - Revenda");

struct OpcoesRelNotas;
// A row whose CFOP text ("5.101") the unticked sale kinds leave out.
bool ExcluiTextoCfopRelNotas(const OpcoesRelNotas& o, const QString& textoCfop);

struct OpcoesRelNotas {
    QDate d1, d2; // invalid: no period set
    bool canceladas = false;
    int p_id = 0; // 0: every person
    QString pessoa;
    bool entradas = false, saidas = false;
    QList<QPair<QString, bool>> tipos; // the kind list: caption, ticked
    bool transportadora = false;
    bool di = false;
    bool conhecimentos = false; // the period's transport documents (CT-e) among the entries
    QString filtroCfop;
    bool automatico = false;

    bool TemPeriodo() const { return d1.isValid() && d2.isValid(); }
    // The kind is in the list and unticked.
    bool Desmarcado(const QString& tipo) const;
    bool AlgumDesmarcado() const;
    // The number typed in "Filtro de Um CFOP"; 0 when empty or no whole number.
    int CfopFiltro() const;
};

// The condition over NOTAS (alias a) of the options, and the description lines of the chosen kinds
// appended to `descricao`. The period must be set.
QString CondicaoRelNotas(const OpcoesRelNotas& o, QStringList& descricao);

// The nine sums of the report and of the summary.
struct TotaisNotas {
    Moeda vp, fsd, bc, vicms, vipi, vicmsSt, vtotal, vpis, vcofins;
};

// The heading and column types of the notes spreadsheet, and the heading line of the listing.
QStringList CabecalhoPlanilhaNotas(const OpcoesRelNotas& o);
QStringList TiposPlanilhaNotas(const OpcoesRelNotas& o);
QString CabecalhoListagemNotas(const OpcoesRelNotas& o);

// One row per note or part, the period's CT-e with the entries when asked, then the totals row, into the
// spreadsheet when `planilha` is given, into `lista` otherwise. `totais` is reset first. Nothing is written
// without a period.
void MontaRelatorioNotas(const OpcoesRelNotas& o, QStringList& lista, TPlanilha* planilha,
                         TotaisNotas& totais);

// Asks "Deseja inserir o resumo por CFOP?" (not in an automatic run) and writes the summary per CFOP.
// In the listing `totais` gets the sums of the key lines; the spreadsheet sums by formulas and leaves
// them 0. False when nothing was written.
bool MontaListaNotasResumoCfop(const OpcoesRelNotas& o, QStringList& lista, TPlanilha* planilha,
                               TotaisNotas& totais);
// The last line of the listing after the summary.
QString LinhaTotalResumoCfop(const TotaisNotas& t);

// The period of an automatic run: the month `modo` months before `servidor`.
void PeriodoAutomaticoNotas(int modo, const QDateTime& servidor, QDate& d1, QDate& d2);
// The spreadsheet name of an automatic run, without extension.
QString ArquivoAutomaticoNotas(const QString& cnpj, QDate d1);
