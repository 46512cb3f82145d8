#pragma once
// Buttons that carry the session's pictures by role (Tdmo.imgL), with a standard picture of the style
// when the session has none (tests, a missing picture).
#include <QIcon>
#include <QString>
#include <QStyle>

class QPushButton;
class QWidget;

// Roles of the session's picture list.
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

QIcon FiguraPapel(QWidget* w, int papel, QStyle::StandardPixmap reserva);
// A named button that never becomes the default one, so Enter keeps moving between fields.
QPushButton* BotaoSemFigura(QWidget* pai, const char* nome, const QString& texto);
// The same with the picture of its role.
QPushButton* BotaoPapel(QWidget* pai, const char* nome, const QString& texto, int papel,
                        QStyle::StandardPixmap reserva);
