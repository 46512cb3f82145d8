#pragma once
// What the per-note dialogs share: buttons with the data module's pictures, grids over a query read
// whole, the current row's values, and money typed or shown the Brazilian way.
#include "core/frmpedevalor.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"

#include <QString>
#include <QStyle>
#include <QVariant>

#include <memory>

class QPushButton;
class QSqlQueryModel;
class TransacaoBanco;
class QWidget;
class TZorbDBGrid;

// Column `campo` of the grid's current row; invalid without a row.
QVariant ValorLinhaAtual(const TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo);
// Shows only `campo`, with the caption `titulo`.
void MostraSoColuna(TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo,
                    const QString& titulo);
// Puts the grid on the last row, or on the row whose `campo` holds `valor`.
void VaiParaUltima(TZorbDBGrid* grade, const QSqlQueryModel* modelo);
void VaiParaLinha(TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo,
                  const QVariant& valor);

// Claims in `t`, before a dialog writes what belongs to the note (payments, transport, consumer,
// messages), that it is still a quote: one confirmed or deleted by another workstation meanwhile keeps
// what it went with; the operation is undone and the user told why.
void ReivindicaAindaOrcamento(TransacaoBanco& t, int not_id);
