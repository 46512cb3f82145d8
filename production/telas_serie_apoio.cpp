#include "production/telas_serie_apoio.h"

#include <QLineEdit>
#include <QPushButton>

QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QLineEdit* CaixaNomeada(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (somenteLeitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}
