// The item editor's grid, its keys and the per-note dialogs it opens.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/transmissao.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/estoque_nota.h"
#include "notes/frmdestinatario.h"
#include "notes/frmmensagens.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmpagamentos.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
#include "notes/nota_vs_itens.h"
#include "notes/notas_estados.h"
#include "notes/pagamentos_nota.h"
#include "shell/autorizacao_administrador.h"
#include "stock/movimenta_estoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
};

const ColunaGrade Colunas[] = {
    {"MAT_ID", "Código"},
    {"MAT_DESCRICAO", "Descrição Produto"},
    {"MAT_NCM", "Ncm"},
    {"ITN_CFOP", "Cfop"},
    {"MAT_UNID", "UN"},
    {"ITN_QUANT", "Quant."},
    {"ITN_PRVEN", "Valor Unitario"},
    {"VT", "Valor  Total"},
    {"CST_ID", "S.T."},
    {"MAT_RBC_ICMS", "Red. BC %"},
    {"ITN_BC_ICMS", "B.C. ICMS"},
    {"ITN_ICMS", "ICMS %"},
    {"ITN_VICMS", "Valor ICMS"},
    {"ITN_MVA", "MVA"},
    {"MAT_RBC_ST", "Red. BC ST%"},
    {"ITN_BC_ST", "B.C. ST"},
    {"ITN_ICMS_ST", "ICMS ST%"},
    {"ITN_VICMS_ST", "Val. ICMS ST"},
    {"CST_IPI", "CST IPI"},
    {"ITN_BC_IPI", "B.C. IPI"},
    {"MAT_IPI", "IPI%"},
    {"ITN_VIPI", "Valor IPI"},
    {"PIS_CST", "CST PIS"},
    {"PIS_BC", "BC PIS"},
    {"PIS_ALIQ", "Aliq. PIS %"},
    {"PIS_VALOR", "Valor PIS"},
    {"COF_CST", "CST COFINS"},
    {"COF_BC", "BC COFINS"},
    {"COF_ALIQ", "Aliq. COFINS %"},
    {"COF_VALOR", "Valor COFINS"},
    {"ITN_IPC_QUANT", "Isensão P/C"},
    {"LOP_ID", "Lote P."},
    {"ITN_COMP", "Comp."},
    {"ITN_PM", "Indust."},
    {"ITN_RESERVADO", "Reservado"},
    {"FLU_ID", "N° Fluxo"},
    {"VT_MAIS_IPI", "Total com IPI"},
    {"ITN_DESPESA", "Despesa Ítem"},
    {"ITN_AICMS_DESTACADO", "%. ICMS Destacado"},
    {"ITN_VICMS_DESTACADO", "V. ICMS Destacado"},
    {"ITN_ST_PAGO", "ST Pago"},
    {"ITN_PDEVOL", "% Devolvido"},
    {"ITN_VIPIDEVOL", "Valor IPI Devolvido"},
};

// The display formats of the grid's number columns.
class FormatoItens : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant v = QIdentityProxyModel::data(indice, papel);
        if (papel != Qt::DisplayRole || v.isNull() || !v.isValid()) return v;
        static const QSet<QString> dinheiro{
            "VT",           "ITN_BC_ICMS", "ITN_VICMS",   "ITN_BC_ST",           "ITN_VICMS_ST",
            "ITN_BC_IPI",   "ITN_VIPI",    "PIS_BC",      "PIS_VALOR",           "COF_BC",
            "COF_VALOR",    "VT_MAIS_IPI", "ITN_DESPESA", "ITN_VICMS_DESTACADO", "ITN_ST_PAGO",
            "ITN_VIPIDEVOL"};
        const auto* fonte = static_cast<const QSqlQueryModel*>(sourceModel());
        const QString campo = fonte->record().fieldName(indice.column()).toUpper();
        const Moeda m = Moeda::DeDouble(v.toDouble());
        if (campo == QStringLiteral("ITN_PRVEN")) {
            // Four decimals at least, and every one the price keeps beyond them (up to ten).
            QString t = TextoPrecoUnitario(v.toDouble(), 4).replace(u'.', u',');
            const int inicio = t.startsWith(u'-') ? 1 : 0;
            for (int i = t.indexOf(u',') - 3; i > inicio; i -= 3)
                t.insert(i, u'.');
            return t;
        }
        if (campo == QStringLiteral("ITN_PDEVOL")) return FormataValorVirgula(m);
        if (dinheiro.contains(campo)) return FormataValorMilhar(m);
        return v;
    }
};

} // namespace

void TfrmNotaS_Itens::AbreItens(int not_id) {
    grd->setModel(nullptr);
    formato_.reset();
    q_ = TNQuery(QStringLiteral("select a.*,b.mat_ncm,b.mat_unid,a.itn_quant*a.itn_prven as vt,"
                                "a.itn_quant*a.itn_prven+coalesce(a.itn_vipi,0) as vt_mais_ipi from itemns a "
                                "left join materiais b on a.mat_id=b.mat_id where not_id=") +
                 QString::number(not_id) + QStringLiteral(" order by itn_id"))
             .CriaModelo();
    while (q_->canFetchMore())
        q_->fetchMore();
    formato_ = std::make_unique<FormatoItens>();
    formato_->setSourceModel(q_.get());
    grd->setModel(formato_.get());
    const QSqlRecord r = q_->record();
    for (int c = 0; c < r.count(); ++c)
        grd->setColumnHidden(c, true);
    int posicao = 0;
    for (const ColunaGrade& col : Colunas) {
        const int c = r.indexOf(QLatin1String(col.campo));
        if (c < 0) continue;
        grd->setColumnHidden(c, false);
        formato_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(col.titulo));
        q_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(col.titulo));
        QHeaderView* h = grd->horizontalHeader();
        h->moveSection(h->visualIndex(c), posicao++);
    }
    AplicaVisaoCampos(*this);
    // Widths from the titles and the first rows, so a long note opens at once.
    grd->horizontalHeader()->setResizeContentsPrecision(50);
    grd->resizeColumnsToContents();
    if (q_->rowCount() > 0) grd->setCurrentIndex(formato_->index(q_->rowCount() - 1, r.indexOf("MAT_ID")));
}

int TfrmNotaS_Itens::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

int TfrmNotaS_Itens::LinhaAtual() const {
    return grd->currentIndex().isValid() ? grd->currentIndex().row() : -1;
}

int TfrmNotaS_Itens::ColunaDoTitulo(const QString& titulo) const {
    for (const ColunaGrade& col : Colunas)
        if (QString::fromUtf8(col.titulo) == titulo) return q_->record().indexOf(QLatin1String(col.campo));
    return -1;
}

QString TfrmNotaS_Itens::TextoGrade(int linha, const QString& titulo) const {
    const int c = q_ ? ColunaDoTitulo(titulo) : -1;
    if (c < 0) return {};
    return grd->TextoCelula(formato_->index(linha, c));
}

QStringList TfrmNotaS_Itens::TitulosGrade() const {
    QStringList titulos;
    const QHeaderView* h = grd->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!grd->isColumnHidden(c)) titulos << grd->model()->headerData(c, Qt::Horizontal).toString();
    }
    return titulos;
}

bool TfrmNotaS_Itens::TeclaForm(int tecla, Qt::KeyboardModifiers modificadores, const QString& texto) {
    switch (tecla) {
    case Qt::Key_F12:
        TeclaF12();
        return true;
    case Qt::Key_F7:
        TeclaF7();
        return true;
    case Qt::Key_F8:
        return true;
    case Qt::Key_F5:
        BitBtn8Click();
        return true;
    default:
        break;
    }
    if (texto == QStringLiteral("T") || texto == QStringLiteral("t")) {
        Moeda quant;
        if (edtP->hasFocus() && !edtM->text().trimmed().isEmpty() && LeValorDigitado(edtQ->text(), quant) &&
            quant > Moeda(0)) {
            TeclaTotalProduto();
            return true;
        }
    }
    if (tecla == Qt::Key_L && (modificadores & Qt::ControlModifier) && !panItens->isHidden()) {
        LoteProducao();
        return true;
    }
    return false;
}

void TfrmNotaS_Itens::TeclaF12() {
    if (NotaEnviadaAAutoridade(Get_NotId())) return;
    const auto autorizacao =
        PedeAutorizacao(OperacaoGuardada::RecalcularImpostosDaNota, MotivoNota(Get_NotId()));
    if (!autorizacao) return;
    CalculaTotais(false, true, true);
    AbreItens(Get_NotId());
}

void TfrmNotaS_Itens::TeclaF7() {
    QStringList lista;
    TdmoB::Nota_VS_Itens(Get_NotId(), lista);
    if (!lista.isEmpty()) TdmoB::TelaRelatorioWeb(lista);
}

void TfrmNotaS_Itens::TeclaTotalProduto() {
    Moeda quant;
    if (!LeValorDigitado(edtQ->text(), quant) || quant <= Moeda(0)) return;
    Moeda total;
    if (!PedeCentavos(total, QStringLiteral("Digite o Valor dos Total do Produto:"),
                      QStringLiteral("Valor Inválido."), u'F', 0))
        return;
    // The unit price keeps ten decimals, so that quantity × price gives the total typed again (a price
    // cut to four once made 12.345,67 over 10.000 units 12.346,00).
    edtP->setText(PrecoDoTotal(total, quant).replace(u'.', u','));
    InsereItem();
}

void TfrmNotaS_Itens::LoteProducao() {
    Moeda lote;
    if (!PedeValor(lote, QStringLiteral("Informe o código do Lote de Produção:"),
                   QStringLiteral("Código do Lote de Produção Inválido."), u'I', 0))
        return;
    const QString lop = QString::number(lote.Bruto() / Moeda::Escala);
    // Only a lot the note's confirmation will take.
    const QString recusa = NotaS::RecusaLoteItem(lop.toInt(), {});
    if (!recusa.isEmpty()) {
        edtM->clear();
        MostraMensagem(recusa);
        return;
    }
    edtM->setText(Bdfb->SelectUmValor(QStringLiteral("select mat_id from lotep where lop_id=") + lop));
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns where lop_id=") + lop) !=
            QStringLiteral("0") &&
        !PerguntaSN(
            QStringLiteral("Este número de lote já foi inserido\rem outro ítem de nota fiscal.\rDeseja mesmo "
                           "assim utiliza-lo novamente?"),
            FocoNao)) {
        edtM->clear();
        return;
    }
    chbTiraIPI->setChecked(false);
    ProcuraProduto();
    edtQ->setText(Bdfb->SelectUmValor(QStringLiteral("select lop_quant from lotep where lop_id=") + lop));
    QuantidadeEnter();
    edtLote->setText(lop);
    edtP->setFocus();
    if (NOT_TIPO == QStringLiteral("T")) {
        Moeda preco;
        if (edtUF->text() == QStringLiteral("BA")) {
            LeValorDigitado(
                Bdfb->SelectUmValor(QStringLiteral("select lop_prven from lotep where lop_id=") + lop),
                preco);
            preco = preco * Moeda::DeBruto(7000);
        } else {
            preco = TdmoB::MAT_PRCOM(edtM->text());
        }
        edtP->setText(FormataMoedaCurta(preco));
    }
}

void TfrmNotaS_Itens::cmdPagClick() {
    Moeda total;
    if (!LeValorDigitado(edtVN->text(), total)) total = Moeda();
    NotaS::AbrePagamentosNota(Get_NotId(), total);
}

void TfrmNotaS_Itens::cmdTClick() {
    if (NOT_MODELO == 65) return;
    const int nota = Get_NotId();
    const bool alteracao = ModoAlteracao();
    AbreFormModal(QStringLiteral("TfrmTransporte"), {}, [&](QDialog& f) {
        if (auto* t = qobject_cast<TfrmTransporte*>(&f)) {
            t->Not_id = nota;
            t->cmdOk->setEnabled(alteracao);
        }
    });
}

void TfrmNotaS_Itens::cmdRefClick() {
    if (NOT_MODELO == 65) return;
    const int nota = Get_NotId();
    const int linhas = Linhas();
    const QString contribuicoes =
        QStringLiteral("select not_vpis||\"|\"||not_vcofins from notas where not_id=") +
        QString::number(nota);
    const QString antes = Bdfb->SelectUmValor(contribuicoes);
    AbreFormModal(QStringLiteral("TfrmNotasDocRef"), {}, [&](QDialog& f) {
        if (auto* r = qobject_cast<TfrmNotasDocRef*>(&f)) r->not_id_local = nota;
    });
    // a return filled from the note it gives back shows its items and totals, and one whose typed lines
    // take back the credit of the purchase it names shows the contributions so taken
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns where not_id=") +
                            QString::number(nota))
                .toInt() != linhas ||
        Bdfb->SelectUmValor(contribuicoes) != antes) {
        PreparaDaNota(nota);
        AbreItens(nota);
    }
}

void TfrmNotaS_Itens::cmdDestinatarioClick() {
    const int nota = Get_NotId();
    const QString onde = QStringLiteral(" from notas where not_id=") + QString::number(nota);
    const QString situacao = Bdfb->SelectUmValor(QStringLiteral("select not_situacao") + onde);
    // An NF-e confirmed and not sent, or rejected, takes the corrected registry before it is sent again.
    bool aCorrigir = situacao == NotaCodigos::SituacaoNota && NOT_MODELO != 65 &&
                     Bdfb->SelectUmValor(QStringLiteral("select not_status_xml") + onde) ==
                         QString::number(NotaCodigos::StatusNaoTransmitida);
    // One sent without an answer may be authorised with the recipient it went with: the authority is asked
    // first, and the copy stays while it can't tell or holds the note.
    if (aCorrigir) {
        QString motivo;
        switch (TModNotaTransmissao::ConsultaEnvioAnterior(nota, motivo)) {
        case TModNotaTransmissao::EnvioAnterior::NaoEnviada:
        case TModNotaTransmissao::EnvioAnterior::NaoConsta:
            break;
        case TModNotaTransmissao::EnvioAnterior::Resolvida:
            aCorrigir = false;
            MostraMensagem(QStringLiteral("Consultada pela chave de acesso, esta nota já está na SEFAZ (") +
                           motivo + QStringLiteral("): o destinatário fica como foi enviado."));
            break;
        case TModNotaTransmissao::EnvioAnterior::Desconhecida:
            aCorrigir = false;
            MostraMensagem(MsgEnvioSemRespostaDesconhecido(
                motivo,
                QStringLiteral("O destinatário não pode ser corrigido enquanto isso não se souber.")));
            break;
        }
    }
    const QChar tipo =
        situacao != QStringLiteral("O") && !aCorrigir ? u'1' : (NOT_MODELO == 65 ? u'3' : u'2');
    AbreFormModal(QStringLiteral("TfrmNotas_Dest"), {}, [&](QDialog& f) {
        if (auto* d = qobject_cast<TfrmNotas_Dest*>(&f)) {
            d->not_id = nota;
            d->tipo = tipo;
        }
    });
}

void TfrmNotaS_Itens::BitBtn8Click() {
    const int nota = Get_NotId();
    const bool consulta = !ModoAlteracao();
    AbreFormModal(QStringLiteral("TfrmLMN"), {}, [&](QDialog& f) {
        if (auto* m = qobject_cast<TfrmLMN*>(&f)) {
            m->NOT_ID = nota;
            if (consulta)
                for (QPushButton* b : {m->cmdI, m->cmdA, m->cmdR, m->cmdAd})
                    b->hide();
        }
    });
}
