#include "registries/telas_familias_apoio.h"

#include "core/consulta.h"
#include "core/zorbdbgrid.h"
#include "shell/mdmo.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlQueryModel>

QPushButton* BotaoPapel(QWidget* pai, const char* nome, const QString& texto, int papel,
                        QStyle::StandardPixmap reserva) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    if (dmo && papel < int(dmo->imgL.size()) && !dmo->imgL[papel].isNull())
        botao->setIcon(dmo->imgL[papel]);
    else
        botao->setIcon(pai->style()->standardIcon(reserva));
    botao->setAutoDefault(false);
    return botao;
}

void AbreNaGrade(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql,
                 const QStringList& titulos, QObject* pai) {
    auto novo = TNQuery(sql).CriaModelo(pai);
    while (novo->canFetchMore())
        novo->fetchMore();
    for (int i = 0; i < titulos.size(); ++i)
        novo->setHeaderData(i, Qt::Horizontal, titulos[i]);
    QItemSelectionModel* selecaoAntiga = grade.selectionModel();
    grade.setModel(novo.get());
    delete selecaoAntiga;
    modelo = std::move(novo);
}
