#include "shell/botoes_figura.h"

#include "shell/mdmo.h"

#include <QPushButton>

QIcon FiguraPapel(QWidget* w, int papel, QStyle::StandardPixmap reserva) {
    if (!dmo || papel < 0) return w->style()->standardIcon(reserva);
    const std::vector<QIcon>& figuras = dmo->imgL();
    if (papel < int(figuras.size()) && !figuras[papel].isNull()) return figuras[papel];
    return w->style()->standardIcon(reserva);
}

QPushButton* BotaoSemFigura(QWidget* pai, const char* nome, const QString& texto) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    botao->setAutoDefault(false);
    return botao;
}

QPushButton* BotaoPapel(QWidget* pai, const char* nome, const QString& texto, int papel,
                        QStyle::StandardPixmap reserva) {
    auto* botao = BotaoSemFigura(pai, nome, texto);
    botao->setIcon(FiguraPapel(pai, papel, reserva));
    return botao;
}
