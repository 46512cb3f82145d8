#pragma once
// What the family, NCM, CST and secondary-description screens share: a query opened into a grid (and
// the buttons with the session's pictures).
#include "core/zorbdbgrid.h"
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
