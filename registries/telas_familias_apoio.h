#pragma once
// What the family, NCM, CST and secondary-description screens share: a query opened into a grid (and
// the buttons with the session's pictures).
#include "shell/botoes_figura.h"
#include <QString>
#include <QStringList>

#include <QStyle>

#include <memory>

class QObject;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

// Opens `sql` (double-quoted literals) into a new model bound to `grade`, every row fetched, the
// columns titled in order; the old model is freed. Throws ErroBanco when the statement fails.
void AbreNaGrade(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql,
                 const QStringList& titulos, QObject* pai);
