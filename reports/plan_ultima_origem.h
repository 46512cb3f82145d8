#pragma once
// "Lista de Última Origem": for the product codes of a text file, the CST and date of each one's latest
// purchase or import line and, for goods imported directly, the import-duty rate of its latest closed
// import declaration, as a spreadsheet.
#include <QStringList>

class TPlanilha;

// Asks the text file (one code per line) and shows the sheet.
void PlanUltimaOrigem();

// The header and one row per line of the file (every line, an empty one too), in file order.
void MontaPlanUltimaOrigem(TPlanilha& planilha, const QStringList& codigos);
