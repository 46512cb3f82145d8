#pragma once
// Sheets that pair goods that left with the purchase that brought them in: the extemporaneous ICMS credit
// of a period's exits (an .xlsx workbook), the last purchase and unit cost of every active product, and
// the recoverable ICMS of interstate exits of goods bought under substitution (HTML tables named .xls).
#include <QDate>
#include <QStringList>

#include <vector>

// "Crédito Extemporâneo de ICMS": asks the period and the file. Stores the ICMS categories of the
// period's exit notes before reading them.
void PlanCreditoExtemporaneo();
// Its rows: one per exit item of category 8 (20 cells, the last a note on deferral), an empty row and the
// totals row.
std::vector<QStringList> LinhasCreditoExtemporaneo(QDate inicio, QDate fim);
// Writes the workbook `arquivo` (".xlsx" is the writer's, added when missing); its path, or empty after
// the failure was told.
QString GravaPlanCreditoExtemporaneo(QDate inicio, QDate fim, const QString& arquivo);

// "Listagem Última Compra": asks the file, then whether the reduced version (code and cost) is wanted.
void PlanUltimaCompra();
QStringList MontaPlanUltimaCompra(bool reduzida);

// "Cálculo Crédito ST Saídas Interestaduais": asks the period and the file.
void PlanCreditoStSaidasInter();
QStringList MontaPlanCreditoStSaidasInter(QDate inicio, QDate fim);
