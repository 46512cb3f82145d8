#pragma once
// The sharing of the ICMS difference with the destination state on sales to final consumers of other
// states ("Partilha do ICMS para a UF de destino"): every item of the period's notes to unregistered
// recipients with the poverty fund and the destination share worked out, then the stored per-note
// amounts (NOTAS_C101) totalled and summed by state. Notes still without their sharing row get it first.
#include <QDate>

class TPlanilha;

// The tree item: asks the period (the previous month), builds the sheet and shows it.
void PlanPartilhaIcms();

// Fills the missing sharing rows of the period's notes and writes the sheet, title rows included.
void MontaPlanPartilhaIcms(QDate inicio, QDate fim, TPlanilha& planilha);
