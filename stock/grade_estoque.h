#pragma once
// Grid helpers of the stock screens.
#include <QList>
#include <QPair>
#include <QString>

class TZorbDBGrid;

// Opens `sql` in the grid, replacing its model, titles the columns named in `titulos` and hides the rest.
void AbreGradeEstoque(TZorbDBGrid* grade, const QString& sql, const QList<QPair<QString, QString>>& titulos);
// The current row's text of `campo`, trimmed; empty without one.
QString CelulaEstoque(const TZorbDBGrid* grade, const QString& campo);
// The same for row `linha`.
QString CelulaLinhaEstoque(const TZorbDBGrid* grade, int linha, const QString& campo);
int LinhasEstoque(const TZorbDBGrid* grade);
