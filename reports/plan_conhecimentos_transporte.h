#pragma once
// The received freight bills (CTC) of a period with their ICMS and PIS/COFINS values, with sum formulas
// under the value columns: the "Relatório" button of the freight-bill screen.
#include <QDate>

class TPlanilha;

// Asks its own period (the previous month), whatever the screen's filters, and shows the sheet.
void PlanConhecimentosTransporte();

// The sheet of the period, title rows and totals row included.
void MontaPlanConhecimentosTransporte(QDate inicio, QDate fim, TPlanilha& planilha);
