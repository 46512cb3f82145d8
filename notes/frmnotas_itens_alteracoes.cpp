#include "notes/frmnotas_itens_alteracoes.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/tab_notas.h"
#include "core/zorbdbgrid.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_itens_alteracoes.h"
#include "notes/notas_itens_entrada.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// The grid model's column of an item field, shown or hidden (the grid shows the item query through a
// formatting proxy that keeps its columns).
int ColunaCampo(const TfrmNotaS_Itens& f, const QString& campo) {
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(f.grd->model());
    const auto* q = qobject_cast<const QSqlQueryModel*>(proxy ? proxy->sourceModel() : f.grd->model());
    return q ? q->record().indexOf(campo) : -1;
}

int ChaveDaLinha(const TfrmNotaS_Itens& f, int linha) {
    const int c = ColunaCampo(f, QStringLiteral("ITN_ID"));
    if (c < 0 || linha < 0 || linha >= f.Linhas()) return 0;
    return f.grd->model()->index(linha, c).data(Qt::EditRole).toInt();
}

// Puts the grid's cursor on the item with key `itn_id`, when it is there.
void PosicionaItem(TfrmNotaS_Itens& f, int itn_id) {
    for (int l = 0; l < f.Linhas(); ++l)
        if (ChaveDaLinha(f, l) == itn_id) {
            const QModelIndex atual = f.grd->currentIndex();
            f.grd->setCurrentIndex(f.grd->model()->index(l, atual.isValid() ? atual.column() : 0));
            return;
        }
}

} // namespace

int ChaveItemSelecionado(const TfrmNotaS_Itens& f) {
    return ChaveDaLinha(f, f.LinhaAtual());
}

void RemoveItemSelecionado(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"), FocoNao)) return;
    const int nota = f.Get_NotId();
    try {
        RemoveItemNota(nota, item, f.CFOP_ARMAZENADO, [&f] { f.CalculaTotais(false, true, true); });
    } catch (...) {
        f.AbreItens(nota);
        throw;
    }
    f.AbreItens(nota);
}

void AlteraItemSelecionado(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    const int linha = f.LinhaAtual();
    const auto valor = [&f, linha](const char* campo) {
        const int c = ColunaCampo(f, QLatin1String(campo));
        return c < 0 ? QVariant() : f.grd->model()->index(linha, c).data(Qt::EditRole);
    };
    const auto moeda = [&valor](const char* campo) { return Moeda::DeDouble(valor(campo).toDouble()); };
    // The product looked up as if typed, then the line as the item held it.
    f.edtM->setText(valor("MAT_ID").toString().trimmed());
    f.ProcuraProduto();
    f.edtDm->setEditText(valor("MAT_DESCRICAO").toString());
    f.campo_inserindo_item_icms_cst = valor("CST_ID").toString();
    f.campo_inserindo_item_icms_rbc = moeda("MAT_RBC_ICMS");
    const Moeda ipi = moeda("MAT_IPI");
    f.edtAliqIPI->setText(FormataMoedaCurta(ipi));
    f.edtDespesaI->setText(FormataValorVirgula(moeda("ITN_DESPESA")));
    f.edtQ->setText(FormataMoedaCurta(moeda("ITN_QUANT")));
    const double preco = valor("ITN_PRVEN").toDouble();
    f.edtP->setText(FormataValor4Virgula(Moeda::DeDouble(preco)));
    f.edtLote->setText(valor("LOP_ID").isNull() ? QString() : valor("LOP_ID").toString());
    f.edtStPago->setText(FormataValorVirgula(moeda("ITN_ST_PAGO")));
    f.etiqueta_vesko = TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(item, QStringLiteral("§"));
    // Entry takes the IPI out of the price again.
    if (f.chbTiraIPI->isChecked())
        f.edtP->setText(QString::number(preco * (1 + ipi.ParaDouble() / 100)).replace(u'.', u','));
    if (AlteracaoZeraPisCofins(f.ContextoDaEntrada().ufParceiro, f.CFOP_ARMAZENADO)) {
        f.campo_inserindo_item_pis_valor = Moeda(0);
        f.campo_inserindo_item_cof_valor = Moeda(0);
    } else {
        f.campo_inserindo_item_pis_valor = moeda("PIS_VALOR");
        f.campo_inserindo_item_cof_valor = moeda("COF_VALOR");
    }
    f.edtP->setFocus();
    f.AtualizaTotalLinha();
    // The row stays until entry writes its replacement under the same key.
    f.ITN_ID_ALTERACAO_ITEM = item;
    f.edtQ->setFocus();
}

void MoveItemSelecionado(TfrmNotaS_Itens& f, bool paraCima) {
    if (!f.ModoAlteracao()) return;
    const int linha = f.LinhaAtual();
    const int a = ChaveDaLinha(f, linha);
    if (a == 0) return;
    const int vizinha = paraCima ? linha - 1 : linha + 1;
    const int b = (vizinha >= 0 && vizinha < f.Linhas()) ? ChaveDaLinha(f, vizinha) : a;
    if (b == 0) return;
    TrocaOrdemItens(a, b);
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, b);
}

void DetalheImpostosItem(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    const bool consulta = !f.ModoAlteracao();
    bool alterou = false;
    AbreFormModal(QStringLiteral("TfrmNotaS_Itens_it"), {}, [&](QDialog& d) {
        auto* it = qobject_cast<TfrmNotaS_Itens_it*>(&d);
        if (!it) return;
        it->CarregaItem(item);
        it->TEM_DIFERIMENTO = f.TEM_DIFERIMENTO;
        it->incid_imp = f.incid_imp;
        it->so_consulta = consulta;
        // Each stored change of the dialog is seen here, also after an authorisation unlocked it.
        auto totais = it->RecalculaTotais;
        it->RecalculaTotais = [totais, &alterou] {
            if (totais) totais();
            alterou = true;
        };
    });
    if (consulta && !alterou) return;
    f.CalculaTotais(false, false, true);
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, item);
}

void LigaGradeAlteracoes(TfrmNotaS_Itens& f) {
    TfrmNotaS_Itens* p = &f;
    QObject::connect(f.grd, &QAbstractItemView::doubleClicked, &f,
                     [p] { ExecutaProtegido([p] { DetalheImpostosItem(*p); }); });
    if (auto* menu = f.findChild<QMenu*>(QStringLiteral("popGrd"))) {
        menu->addSeparator();
        QAction* cima = menu->addAction(QStringLiteral("Mover Para Cima"));
        cima->setObjectName(QStringLiteral("MoverParaCima1"));
        QAction* baixo = menu->addAction(QStringLiteral("Mover Para Baixo"));
        baixo->setObjectName(QStringLiteral("MoverParaBaixo1"));
        QObject::connect(cima, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { MoveItemSelecionado(*p, true); }); });
        QObject::connect(baixo, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { MoveItemSelecionado(*p, false); }); });
    }
}

void LigaAlteracoesItens(TfrmNotaS_Itens& f) {
    TfrmNotaS_Itens* p = &f;
    QObject::connect(f.cmdA, &QPushButton::clicked, &f,
                     [p] { ExecutaProtegido([p] { AlteraItemSelecionado(*p); }); });
    QObject::connect(f.cmdRI, &QPushButton::clicked, &f,
                     [p] { ExecutaProtegido([p] { RemoveItemSelecionado(*p); }); });
}
