#pragma once
// Sale notes that may have been invoiced twice: confirmed sales of a period with the same customer,
// document, name and total, for the customers with a series-3 sale in it, each with the notes that
// refer back to it (by id or by access key). A spreadsheet; it only reads.
#include <QDate>

class TPlanilha;

// Tree item "Duplicidade Notas".
void PlanDuplicidadeNotas();
// The header, the column types and the rows of the period.
void PreencheDuplicidadeNotas(QDate inicio, QDate fim, TPlanilha& planilha);
