#pragma once
// The other component serials that go with a production lot (NS_LOTE): only the association, no
// situation or exit link changes. The note's item editor hands them to the note's serial entry later.
#include <QString>
#include <QStringList>

namespace SerieLoteOutros {

// Lines of the serial list (serial right-aligned in 15, two blanks, material) and of the count per
// material (count right-aligned in 5, a blank, material), in serial order.
void Linhas(int lop_id, QStringList& lbx, QStringList& lbxQ);

// Enter in "Nº Série Final": adds the range to the lot. `inicial` and `final` are reduced to digits
// in place (a blank final takes the initial); a refused range is told and gives false. Serials already
// in the lot or not registered are told and skipped; one listed for another lot is added only after
// "yes". The additions of one range are one transaction.
bool AdicionaIntervalo(int lop_id, QString& inicial, QString& final);

// "Remover Selecionado" by a list line (one removed on another workstation meanwhile is told); "Remover
// Todos".
void Remove(int lop_id, const QString& linha);
void RemoveTodos(int lop_id, const QStringList& linhas);

// "Lote: <id> - <product> - <description> - Qtd.: <quantity>".
QString TextoLote(int lop_id);

} // namespace SerieLoteOutros
