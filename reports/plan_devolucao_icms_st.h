#pragma once
// The ICMS-ST return sheet ("Relatório de Devolução de Icms ST"): the entry items of returned goods
// under substitution, from the states and of the NCMs it covers, each beside the exit it returns: the
// note its entry refers to, or, where it refers to none, the latest earlier exit of the same product to
// the same party; with that exit's ST per unit and for the quantity returned.
#include <QDate>

class TPlanilha;

// The tree item: the period (the last 60 days proposed) and the sheet shown.
void PlanDevolucaoIcmsSt();

// The sheet of the period, title and filter rows included.
void MontaPlanDevolucaoIcmsSt(QDate inicio, QDate fim, TPlanilha& planilha);
