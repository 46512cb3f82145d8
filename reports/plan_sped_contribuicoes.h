#pragma once
// The EFD-Contribuições conference sheet ("Sped Contribuições - Conferência"): a month's PIS and COFINS
// per CFOP and CST from notes, coupons, service and transport documents and other credits, laid out in
// blocks with totals per CST, as an HTML table file (.html). Interactive from the tree; unattended
// (previous month, or the one before) from the monthly run and F5/F6 of the fiscal-files screen, which
// save it in the automatic-files folder and upload it.
//
// One company keeps its purchases and purchase returns off the sheet (they still count per CST): the
// switch ConferenciaSemCompras of [Interruptores] in ZORB_INSTALACAO.INI.
#include "core/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One row of the working table: CFOP label ("5102", "6102 MANAUS", "5102 CUPOM", "SERVIÇOS TOMADOS",
// or "xxx" once a block took it), CST and the six amounts.
struct LinhaConfSpedContrib {
    QString cfop;
    QString cst;
    Moeda valor, icms, despesa, base, pis, cofins;

    bool Zerada() const;
};

// The month's single sums beside the table.
struct SomasConfSpedContrib {
    Moeda aluguel;                   // SPED_F100 "ALUGUEL" base
    Moeda aluguelPis, aluguelCofins; // as the file's F100 lines state them
    // The electricity bills' value, base, PIS and COFINS as the file's C501/C505 credit them.
    Moeda energia, energiaBase, energiaPis, energiaCofins;
    Moeda cfop5927; // notes 5927, value and expense
    // The month's revenue, returns of sales and sales to resellers as the EFD-Contribuições file totals
    // them for 0111 and block M (ReceitasSpedContribuicoes): the sheet restates them, it doesn't sum them.
    Moeda receitas, devolucoes, revendaVendas;
    Moeda revendaDevolucoes; // the returns from resellers block P takes out
    // The CST of the month's credits, by its revenue, as the EFD-Contribuições file writes them.
    QString cstCredito = QStringLiteral("50");
    bool cumulativo = false; // the company's regime: no credits
    QDate fim;               // the month's last day, whose rates the month's credits take
};

// Mode 0 asks the month and the file; 1 is last month and 2 the month before, saved in
// c:\tempzorb\Arquivos_Automaticos and uploaded without a word. Any other mode behaves as 0. Modes 1
// and 2 answer what went wrong (PlanSpedContribuicoesAutomatica); mode 0 has told the user itself.
QString PlanSpedContribuicoes(int modo);
// Modes 1 and 2: what went wrong (the sheet not read or not written), "" when it was written; its upload
// is tried either way it was written, and its answer not looked at.
QString PlanSpedContribuicoesAutomatica(int modo);

// The first day of the month the unattended modes cover on `hoje` (mode 1 last month, 2 the one before).
QDate MesConferenciaSpedContrib(int modo, QDate hoje);
// "Sped_Contrib_<cnpj>_<yyyy>_<mm>.html".
QString NomeArquivoConferenciaSpedContrib(const QString& cnpj, QDate mes);

// The rows and sums of the month, normalised and sorted (everything but the layout). The notes' rows are
// the EFD-Contribuições file's own C170 and C175 lines of the month (LinhasItensSpedContribuicoes).
void LeConferenciaSpedContrib(QDate mes, std::vector<LinhaConfSpedContrib>& tabela,
                              SomasConfSpedContrib& somas);
// Zero rows out, imports for assets and consumption as CST 98, CST 49 revenue split into its taxed and
// exempt parts; then sorted by label, ties in collection order.
void NormalizaConferenciaSpedContrib(std::vector<LinhaConfSpedContrib>& tabela);
// The sheet's lines. The table is changed in place (taken rows marked, "Outros" and "Despesas" rows
// appended). `semCompras`: the purchase blocks take their rows without showing them.
QStringList MontaConferenciaSpedContrib(std::vector<LinhaConfSpedContrib>& tabela,
                                        const SomasConfSpedContrib& somas, bool semCompras);

// The revenue labels: every CFOP the EFD-Contribuições file counts as revenue (sales and exports), also
// with " MANAUS", the coupons' "5102 CUPOM" and "5403 CUPOM", and "SERVIÇOS PRESTADOS".
const QStringList& CfopsReceitaConfSpedContrib();

// The upload of an unattended sheet to the maker's server; its answer is not looked at. Tests replace it.
std::function<bool(const QString& arquivo)>& EnviaConferenciaSpedContrib();
