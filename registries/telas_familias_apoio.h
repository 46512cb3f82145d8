#pragma once
// What the family, NCM, CST and secondary-description screens share: buttons with the session's
// pictures by role, and a query opened into a grid.
#include <QString>
#include <QStringList>
#include <QStyle>

#include <memory>

class QObject;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

// Roles of the session's picture list (Tdmo.imgL).
enum PapelFigura {
    FiguraBusca = 0,
    FiguraInsere = 1,
    FiguraAltera = 2,
    FiguraRemove = 3,
    FiguraFecha = 4,
    FiguraConfirma = 5,
    FiguraCancela = 6,
    FiguraListagem = 9
};

QPushButton* BotaoPapel(QWidget* pai, const char* nome, const QString& texto, int papel,
                        QStyle::StandardPixmap reserva);

// Opens `sql` (double-quoted literals) into a new model bound to `grade`, every row fetched, the
// columns titled in order; the old model is freed. Throws ErroBanco when the statement fails.
void AbreNaGrade(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql,
                 const QStringList& titulos, QObject* pai);
