#pragma once
// Conference sheets of note items under ICMS tax substitution in interstate operations: the exits of a
// company in Bahia ("Saídas Interestaduais de Ítens com ST BA") with their stored ICMS and ST, and the
// entries of a company in Sergipe ("Entradas Interestaduais de Ítens com ST SE") with the ST owed worked
// out again from Sergipe's MVA and rates.
#include <QDate>

class TPlanilha;

// The tree items: period (the previous month), for Bahia the choice of items, and the sheet shown.
void PlanSaidasStBahia();
void PlanEntradasStSergipe();

// The sheets of the period, title rows included. `soComSt`: only the items whose NCM is under ST in Bahia.
void MontaPlanSaidasStBahia(QDate inicio, QDate fim, bool soComSt, TPlanilha& planilha);
void MontaPlanEntradasStSergipe(QDate inicio, QDate fim, TPlanilha& planilha);
