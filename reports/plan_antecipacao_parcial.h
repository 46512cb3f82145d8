#pragma once
// The partial ICMS anticipation ("Antecipação Parcial"): each item of the period's purchases and
// transfers from other states with the ICMS of the entry set against the ICMS at the company's internal
// rate, by the rules of the company's state (Bahia's base reduction of the product; Sergipe's base of the
// origin's ICMS plus its margin and the credit's limit), and the sum of the positive differences, the
// amount paid in advance.
#include <QDate>
#include <QString>

class TPlanilha;

// The tree item: asks the period (the previous month), builds the sheet and shows it.
void PlanAntecipacaoParcial();

// Why the sheet of a period from `inicio` can't be made for the company's state, in words: a state whose
// rules the program doesn't know, or a Sergipe period before the rules it knows (an invalid day asks only
// the state); empty when it can.
QString RecusaAntecipacaoParcial(QDate inicio);

// The sheet of the period, title rows and sum row included, for a period RecusaAntecipacaoParcial takes.
void MontaPlanAntecipacaoParcial(QDate inicio, QDate fim, TPlanilha& planilha);
