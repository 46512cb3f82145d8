#include "taxbooks/telas_livros.h"

#include "core/zorbdbgrid.h"

#include <QDateEdit>

QDateEdit* DataLivros(QWidget* pai, const char* nome) {
    auto* d = new QDateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

TZorbDBGrid* GradeLivros(QWidget* pai, const char* nome) {
    auto* g = new TZorbDBGrid(pai);
    g->setObjectName(QLatin1String(nome));
    return g;
}
