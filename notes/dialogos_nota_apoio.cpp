#include "notes/dialogos_nota_apoio.h"

#include "core/consulta.h"
#include "core/frmpedevalor.h"
#include "core/zorbdbgrid.h"
#include "shell/mdmo.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

QPushButton* BotaoDialogo(QWidget* pai, const char* nome, const QString& texto, int papel,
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

void AbreGradeConsulta(TZorbDBGrid* grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql) {
    auto novo = TNQuery(sql).CriaModelo(grade);
    while (novo->canFetchMore())
        novo->fetchMore();
    QItemSelectionModel* selecaoAntiga = grade->selectionModel();
    grade->setModel(novo.get());
    delete selecaoAntiga;
    modelo = std::move(novo);
    grade->horizontalHeader()->setStretchLastSection(true);
}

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

bool LeMoedaDigitada(const QString& texto, Moeda& valor) {
    QString limpo = texto.trimmed();
    if (limpo.contains(u',')) limpo.remove(u'.');
    double lido = 0;
    if (!LeNumeroDigitado(limpo.replace(u'.', u','), lido)) return false;
    valor = Moeda::DeDouble(lido);
    return true;
}

