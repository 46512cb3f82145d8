#include "registries/telas_familias_apoio.h"

#include "core/consulta.h"
#include "core/zorbdbgrid.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlQueryModel>
