#pragma once
// The check of Sergipe's tax-anticipation statement ("Relatório Checagem DIA Sergipe"): the charges of
// the statement pasted by the user set beside the company's own notes to Sergipe, with the ICMS-ST of
// the sales from Bahia worked out again item by item with Sergipe's MVA and internal rate.
#include <QStringList>

class TPlanilha;

// The tree item: asks the statement's text, builds the sheet and shows it.
void PlanChecagemDIASergipe();

// The sheet of the pasted lines (tab-separated, as copied from the authority's page): title rows, the
// notes section and, when a note was worked out again, the items section.
void MontaPlanChecagemDIASergipe(const QStringList& linhas, TPlanilha& planilha);
