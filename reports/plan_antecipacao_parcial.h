#pragma once
// The partial ICMS anticipation ("Antecipação Parcial"): each item of the period's purchases and
// transfers from other states with the ICMS of the entry set against the ICMS at the company's internal
// rate on the same value (with Bahia's base reduction of the product), and the sum of the positive
// differences, the amount paid in advance.
#include <QDate>

class TPlanilha;

// The tree item: asks the period (the previous month), builds the sheet and shows it.
void PlanAntecipacaoParcial();

// The sheet of the period, title rows and sum row included.
void MontaPlanAntecipacaoParcial(QDate inicio, QDate fim, TPlanilha& planilha);
