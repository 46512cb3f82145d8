#pragma once
// Sheets that pair goods that left with the purchase that brought them in, saved as HTML tables named
// .xls: the extemporaneous ICMS credit of a period's exits, the last purchase and unit cost of every
// active product, and the recoverable ICMS of interstate exits of goods bought under substitution.
#include <QDate>
#include <QStringList>

// "Apuração ICMS Crédito Extemporâneo": asks the period and the file. Stores the ICMS categories of the
// period's exit notes before reading them.
void PlanCreditoExtemporaneo();
QStringList MontaPlanCreditoExtemporaneo(QDate inicio, QDate fim);

// "Listagem Última Compra": asks the file, then whether the reduced version (code and cost) is wanted.
void PlanUltimaCompra();
QStringList MontaPlanUltimaCompra(bool reduzida);

// "Cálculo Crédito ST Saídas Interestaduais": asks the period and the file.
void PlanCreditoStSaidasInter();
QStringList MontaPlanCreditoStSaidasInter(QDate inicio, QDate fim);
