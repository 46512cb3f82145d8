#include "registries/telas_familias_apoio.h"

#include "core/consulta.h"
#include "core/zorbdbgrid.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlQueryModel>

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
