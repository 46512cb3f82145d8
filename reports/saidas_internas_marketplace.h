#pragma once
// The marketplace in-state exits of Bahia, carried between two companies of one group: the selling
// company writes its day-by-day, product-by-product exit quantities to a text file ("INICIO", lines
// "dd/mm/yyyy|product|quantity", "FIM"); the distribution centre reads it and prices each line with its
// own last purchase of the product, giving the ICMS credit of the entries behind those exits.
#include <QDate>
#include <QString>
#include <QStringList>

class TPlanilha;

// The fixed path of the file, on both sides.
extern const QString ArquivoSaidasInternasMarketplace;

// The writer's tree item: period (the previous month), the file written and "Arquivo criado:".
void ArqSaidasInternasMarketplace();
// The reader's tree item: the file read and the credit sheet shown.
void PlanSaidasInternasMarketplace();

// The file's lines for the period; empty when there were no exits.
QStringList MontaArqSaidasInternasMarketplace(QDate inicio, QDate fim);
// The credit sheet of the file's lines. False, with nothing added, for fewer than three lines (silently)
// or for a file without its markers or with a line that doesn't read ("Arquivo corrompido.").
bool MontaPlanSaidasInternasMarketplace(const QStringList& linhas, TPlanilha& planilha);
