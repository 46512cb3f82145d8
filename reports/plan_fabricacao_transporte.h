#pragma once
// Two listing sheets: the own-manufactured products (MAT_BENEFICIO "S") sold in a period, by sale
// notes, fiscal-printer coupons and sale returns ("Relatório PM"), and the transfer entries with the
// carrier, driver and vehicle of the transfer and the user who confirmed them ("Relatório Transporte
// Vesko").
#include <QDate>

class TPlanilha;

// The tree items: period, sheet shown.
void PlanFabricacaoPropria();
void PlanTransporteVesko();

// The sheets of the period, title rows included.
void MontaPlanFabricacaoPropria(QDate inicio, QDate fim, TPlanilha& planilha);
void MontaPlanTransporteVesko(QDate inicio, QDate fim, TPlanilha& planilha);
