// Positioning of the list screens' grids after their query is reopened.
#include "core/bdfb.h"

#include "core/zorbdbgrid.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// Updates stay off while the query runs again, so the screen doesn't flicker through the rows.
class SemAtualizar {
public:
    explicit SemAtualizar(TZorbDBGrid& grade) : grade_(grade) { grade_.setUpdatesEnabled(false); }
    ~SemAtualizar() { grade_.setUpdatesEnabled(true); }

private:
    TZorbDBGrid& grade_;
};

// Every row fetched, so the last one is known.
QSqlQueryModel* Reabre(TZorbDBGrid& grade, const QSqlDatabase& conexao) {
    auto* modelo = qobject_cast<QSqlQueryModel*>(grade.model());
    if (!modelo) return nullptr;
    modelo->setQuery(modelo->query().lastQuery(), conexao);
    while (modelo->canFetchMore())
        modelo->fetchMore();
    return modelo;
}

QString TextoDaLinha(const QSqlQueryModel& modelo, int linha, const QString& campo) {
    return TextoDoValor(modelo.record(linha).value(campo));
}

} // namespace

void TBdfb::Posiciona_Ultimo(TZorbDBGrid& q) {
    SemAtualizar pausa(q);
    QSqlQueryModel* modelo = Reabre(q, FDCon);
    if (modelo && modelo->rowCount() > 0) q.setCurrentIndex(modelo->index(modelo->rowCount() - 1, 0));
}

bool TBdfb::Posiciona_Registro(TZorbDBGrid& q, const QString& campo, const QString& VALOR, QChar Asce_Desc) {
    SemAtualizar pausa(q);
    QSqlQueryModel* modelo = Reabre(q, FDCon);
    if (!modelo || modelo->rowCount() == 0) return false;
    const int linhas = modelo->rowCount();
    int linha = Asce_Desc == u'A' ? linhas - 1 : 0;
    const int passo = Asce_Desc == u'A' ? -1 : 1;
    while (TextoDaLinha(*modelo, linha, campo) != VALOR && linha + passo >= 0 && linha + passo < linhas)
        linha += passo;
    q.setCurrentIndex(modelo->index(linha, 0));
    return TextoDaLinha(*modelo, linha, campo) == VALOR;
}
