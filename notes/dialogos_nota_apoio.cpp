#include "notes/dialogos_nota_apoio.h"

#include "core/consulta.h"
#include "core/frmpedevalor.h"
#include "core/transacao_banco.h"
#include "core/zorbdbgrid.h"
#include "notes/trava_orcamento.h"
#include "shell/mdmo.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

QVariant ValorLinhaAtual(const TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo) {
    if (!modelo) return {};
    const QModelIndex atual = grade->currentIndex();
    if (!atual.isValid() || atual.row() >= modelo->rowCount()) return {};
    return modelo->record(atual.row()).value(campo);
}

void MostraSoColuna(TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo,
                    const QString& titulo) {
    const QSqlRecord r = modelo->record();
    for (int c = 0; c < r.count(); ++c) {
        const bool essa = r.fieldName(c).compare(campo, Qt::CaseInsensitive) == 0;
        grade->setColumnHidden(c, !essa);
        if (essa) const_cast<QSqlQueryModel*>(modelo)->setHeaderData(c, Qt::Horizontal, titulo);
    }
}

void VaiParaUltima(TZorbDBGrid* grade, const QSqlQueryModel* modelo) {
    if (modelo && modelo->rowCount() > 0) grade->setCurrentIndex(modelo->index(modelo->rowCount() - 1, 0));
}

void VaiParaLinha(TZorbDBGrid* grade, const QSqlQueryModel* modelo, const QString& campo,
                  const QVariant& valor) {
    if (!modelo) return;
    for (int linha = 0; linha < modelo->rowCount(); ++linha)
        if (modelo->record(linha).value(campo).toString().trimmed() == valor.toString().trimmed()) {
            grade->setCurrentIndex(modelo->index(linha, 0));
            return;
        }
}

void ReivindicaAindaOrcamento(TransacaoBanco& t, int not_id) {
    if (t.Trava(QStringLiteral("update notas set not_situacao=not_situacao where not_id=") +
                QString::number(not_id) + QStringLiteral(" and coalesce(not_situacao,\"\")<>\"N\"")) > 0)
        return;
    RecusaOrcamentoPerdido(t, not_id, QStringLiteral("Esta é uma nota confirmada e não pode ser alterada."));
}
