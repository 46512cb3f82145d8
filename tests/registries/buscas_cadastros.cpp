#include "tests/registries/buscas_cadastros.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/frmlocalizamat.h"
#include "core/frmtopo.h"
#include "core/zorbdbgrid.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// The keys of column `campo` of the grid's model, fetched whole; the row of `chave`, -1 when absent.
int LinhaDaChave(TZorbDBGrid& grade, const QString& campo, const QString& chave, QStringList& chaves) {
    QAbstractItemModel* modelo = grade.model();
    while (modelo->canFetchMore(QModelIndex()))
        modelo->fetchMore(QModelIndex());
    int coluna = 0;
    if (auto* consulta = qobject_cast<QSqlQueryModel*>(modelo))
        coluna = qMax(0, consulta->record().indexOf(campo));
    int achada = -1;
    for (int linha = 0; linha < modelo->rowCount(); ++linha) {
        const QString texto = grade.TextoCelula(modelo->index(linha, coluna)).trimmed();
        chaves << texto;
        if (texto == chave) achada = linha;
    }
    return achada;
}

template <class Busca>
int Responde(Busca& busca, const QString& campo, const QString& chave, BuscaVista& vista) {
    const int linha = LinhaDaChave(*busca.grd, campo, chave, vista.chaves);
    if (chave.isEmpty()) return busca.cmdCancelar->click(), int(QDialog::Rejected);
    EXPECT_GE(linha, 0) << "key not offered: " << chave.toStdString();
    if (linha < 0) return busca.cmdCancelar->click(), int(QDialog::Rejected);
    busca.grd->setCurrentIndex(busca.grd->model()->index(linha, 0));
    busca.Seguir();
    return int(QDialog::Accepted);
}

} // namespace

BuscasRoteiro::BuscasRoteiro() {
    InstalaInterceptadorFormularios([this](QDialog& f, const QString& nome) -> int {
        BuscaVista vista;
        vista.classe = QString::fromLatin1(f.metaObject()->className());
        if (fila_.empty()) {
            ADD_FAILURE() << "unexpected form " << vista.classe.toStdString();
            return int(QDialog::Rejected);
        }
        const QString chave = fila_.front();
        fila_.pop_front();
        int resultado = int(QDialog::Rejected);
        if (auto* b = qobject_cast<TfrmLocaliza2*>(&f)) {
            vista.titulo = b->lab->text();
            vista.cadastro = !b->cmdCadastro->isHidden();
            resultado = Responde(*b, b->campo, chave, vista);
        } else if (auto* c = qobject_cast<TfrmLocalizaCli*>(&f)) {
            vista.titulo = c->frmTopo->labTopo->text();
            vista.cadastro = !c->cmdCadastro->isHidden();
            c->FormActivate();
            resultado = Responde(*c, QStringLiteral("P_ID"), chave, vista);
        } else if (auto* m = qobject_cast<TfrmLocalizaMat*>(&f)) {
            vista.titulo = m->lab->text();
            vista.cadastro = !m->cmdCadastro->isHidden();
            resultado = Responde(*m, QStringLiteral("MAT_ID"), chave, vista);
        } else {
            ADD_FAILURE() << "not a search: " << vista.classe.toStdString() << " " << nome.toStdString();
        }
        vistas_.push_back(vista);
        return resultado;
    });
}

BuscasRoteiro::~BuscasRoteiro() {
    InstalaInterceptadorFormularios({});
    EXPECT_TRUE(fila_.empty()) << "searches expected but not opened";
}
