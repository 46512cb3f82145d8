#pragma once
// "Gerar Relatório" of a closed import declaration: its calculation as a spreadsheet of live formulas,
// one row per addition and one per item, showing how each unit value of the entry note arises from the
// declaration's dollar values, the rate, the weights, the handling charge and the taxes. Reads the
// screen's header fields and the tables; writes nothing to the database.
#include <QDate>
#include <QString>

class TPlanilha;

namespace DI {

// The header as the screen shows it (decimal comma).
struct CabecalhoPlanilha {
    QString numero;
    QDate data;
    QString taxa, siscomex, peso, frete, seguro, capatazia;
};

// Fills `p` with the declaration's rows (nothing is saved).
void PreenchePlanilhaCalculo(int di_id, const CabecalhoPlanilha& cab, TPlanilha& p);
// Makes the spreadsheet and opens it.
void GeraPlanilhaCalculo(int di_id, const CabecalhoPlanilha& cab);

} // namespace DI
