#pragma once
#include <stdexcept>
// Block C of one note of the EFD-Contribuições file: whether the note goes in, and its C100 group (or
// C500 group for electricity) appended to the run's lists, feeding its collections and warnings.
#include "core/moeda.h"
#include "taxrules/piscofins_sem_itens.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct ExecucaoSpedContribuicoes;

// The condition on NOTAS (as n) of the month's notes that may go into block C.
QString NotasDoMesContribuicoes(const ExecucaoSpedContribuicoes& e);
// True when one of the CFOPs (a note's items', each once and ascending, or its header's) puts it in the book.
bool CfopsNoLivroContribuicoes(const QStringList& cfops, bool cumulativo);

// True when one of the note's CFOPs (its items', in ascending order, or the header's) puts it in the book
// of a company in the cumulative regime or not.
bool VerificaCfopNota(int not_id, bool cumulativo);
// The note's C100 group into the run's lists, telling on the screen what it found.
void GeraC100Contribuicoes(int not_id, ExecucaoSpedContribuicoes& e);
// The same from the simulated PIS/COFINS columns (the group's notes of April and May 2018).
void GeraC100ContribuicoesSimulado(int not_id, ExecucaoSpedContribuicoes& e);

// One C170 or C175 line of a note as block C writes it, with what the conference sheet shows beside it.
struct LinhaItemContribuicoes {
    QString cfop, cst;     // the line's CFOP and PIS CST as written
    QString uf;            // the note's other party's state
    bool semItens = false; // the one line of a note without items
    // VL_ITEM (C175: VL_OPR) and VL_ICMS (C175: its items'); the expenses, freight, insurance and returned
    // IPI, which the line doesn't write.
    Moeda valor, icms, despesa;
    Moeda base, pis, cofins;       // VL_BC_PIS, VL_PIS, VL_COFINS
    double aliqCofinsGuardada = 0; // the COFINS rate the item stores (0 for a note without items)
};
// The item lines of the notes of the run's month that block C takes, as it computes them, without a word
// on the screen; the run's credit CST comes from its revenue (ReceitasSpedContribuicoes first).
// A month whose file can't be written (an item the file stops at): the words the file's screen would show.
struct MesContribuicoesRecusado : std::runtime_error {
    using std::runtime_error::runtime_error;
};
std::vector<LinhaItemContribuicoes> LinhasItensSpedContribuicoes(ExecucaoSpedContribuicoes& e);

// The credit of the month's electricity bills as C501/C505 write it (the bill's value, the base without
// the ICMS where the rule of its entry says so, PIS and COFINS at the non-cumulative regime's rates, each
// bill's rounded), summed over the bills block C takes.
struct CreditoEnergiaContribuicoes {
    Moeda valor, base, pis, cofins;
};
CreditoEnergiaContribuicoes EnergiaDoMesContribuicoes(const ExecucaoSpedContribuicoes& e);

// The date a note's lines take: an entry's issue when it came before the entry, else the note's date.
QDate DataDocumentoContribuicoes(const QString& es, const QDateTime& dh, const QDateTime& emi, bool emiNula);

// An item's PIS or COFINS as its C170 writes them: a rate above the ceiling (the import rate of the
// document's date) at the ceiling, the value then taken from the cut base; rate and value to cents.
struct ContribuicaoLimitada {
    Moeda aliq, valor;
};
ContribuicaoLimitada PisLimitado(double aliq, double base, double valor, QDate dia);
ContribuicaoLimitada CofinsLimitado(double aliq, double base, double valor, QDate dia);

// PIS or COFINS of the one C170 line of a note without items: CST, base, rate and value.
struct ContribuicaoSemItem {
    QString cst;
    Moeda base, aliquota, valor;
};
ContribuicaoSemItem PisNotaSemItens(const NotaSemItensContribuicoes& nota);
ContribuicaoSemItem CofinsNotaSemItens(const NotaSemItensContribuicoes& nota);
