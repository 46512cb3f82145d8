#include "stock/grade_estoque.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/zorbdbgrid.h"

#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>

void AbreGradeEstoque(TZorbDBGrid* grade, const QString& sql, const QList<QPair<QString, QString>>& titulos) {
    QAbstractItemModel* antigo = grade->model();
    TNQuery q(sql);
    auto* modelo = q.CriaModelo(grade).release();
    while (modelo->canFetchMore())
        modelo->fetchMore();
    grade->setModel(modelo);
    delete antigo;
    const QSqlRecord registro = modelo->record();
    for (int c = 0; c < registro.count(); ++c)
        grade->setColumnHidden(c, true);
    // Shown in the order of the titles.
    for (int i = 0; i < titulos.size(); ++i) {
        const int c = registro.indexOf(titulos[i].first);
        if (c < 0) continue;
        modelo->setHeaderData(c, Qt::Horizontal, titulos[i].second);
        grade->setColumnHidden(c, false);
        grade->horizontalHeader()->moveSection(grade->horizontalHeader()->visualIndex(c), i);
    }
    grade->resizeColumnsToContents();
}

QString CelulaLinhaEstoque(const TZorbDBGrid* grade, int linha, const QString& campo) {
    const auto* modelo = qobject_cast<const QSqlQueryModel*>(grade->model());
    if (!modelo || linha < 0 || linha >= modelo->rowCount()) return {};
    return TextoDoValor(modelo->record(linha).value(campo)).trimmed();
}

QString CelulaEstoque(const TZorbDBGrid* grade, const QString& campo) {
    return grade->currentIndex().isValid() ? CelulaLinhaEstoque(grade, grade->currentIndex().row(), campo)
                                           : QString();
}

int LinhasEstoque(const TZorbDBGrid* grade) {
    return grade->model() ? grade->model()->rowCount() : 0;
}
