#include "notes/frmdevolucao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/numerosdatas.h"
#include "core/valor_digitado.h"
#include "notes/devolucao_nota.h"
#include "notes/notas_estados.h"
#include "shell/botoes_figura.h"
#include "stock/quantidades.h"
#include "taxrules/cfop.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

QTableWidgetItem* Celula(const QString& texto, bool editavel = false) {
    auto* c = new QTableWidgetItem(texto);
    if (!editavel) c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    return c;
}

} // namespace

TfrmDevolucaoItens::TfrmDevolucaoItens(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDevolucaoItens"));
    setWindowTitle(QStringLiteral("Ítens da nota devolvida"));
    resize(1000, 480);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Ítens da nota devolvida"));
    labNota = new QLabel(this);
    labNota->setObjectName(QStringLiteral("labNota"));
    labNota->setWordWrap(true);
    grd = new QTableWidget(0, 7, this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                    QStringLiteral("Quant. na Nota"), QStringLiteral("Já Devolvida"),
                                    QStringLiteral("Resta Devolver"), QStringLiteral("Quant. Devolvida"),
                                    QStringLiteral("Valor Unitário")});
    grd->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grd->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::AllEditTriggers);
    cmdConfirmar = BotaoPapel(this, "cmdConfirmar", QStringLiteral("Confirmar Devolução"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(this, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdConfirmar);
    botoes->addWidget(cmdCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(6, 0, 6, 0);
    corpo->addWidget(labNota);
    corpo->addWidget(grd, 1);
    corpo->addLayout(botoes);
    tudo->addLayout(corpo, 1);
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { cmdConfirmarClick(); }); });
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDevolucaoItens::Prepara(int devolucao, const NotaDevolvida& nota) {
    devolucao_ = devolucao;
    devolvida_ = nota.notId;
    labNota->setText(QStringLiteral("Nota devolvida: modelo ") + nota.modelo + QStringLiteral(", série ") +
                     nota.serie + QStringLiteral(", número ") + nota.numero + QStringLiteral(", de ") +
                     FormataData(nota.dia) +
                     (nota.pessoa.isEmpty() ? QString() : QStringLiteral(", de ") + nota.pessoa) +
                     QStringLiteral(". Informe a quantidade devolvida de cada ítem."));
    grd->setRowCount(0);
    itens_.clear();
    for (const ItemDevolvivel& i : nota.itens) {
        const int linha = grd->rowCount();
        grd->insertRow(linha);
        itens_ << i.itnId;
        grd->setItem(linha, ColCodigo, Celula(i.matId));
        grd->setItem(linha, ColDescricao, Celula(i.descricao));
        grd->setItem(linha, ColQuantidade, Celula(QuantidadeTexto(i.quantidade)));
        grd->setItem(linha, ColDevolvida, Celula(QuantidadeTexto(i.devolvida)));
        grd->setItem(linha, ColRestante, Celula(QuantidadeTexto(i.Restante())));
        grd->setItem(linha, ColDevolver, Celula(QStringLiteral("0"), i.Restante() > Moeda()));
        grd->setItem(linha, ColPreco, Celula(FormataValor4Virgula(Moeda::DeDouble(i.preco))));
    }
}

void TfrmDevolucaoItens::cmdConfirmarClick() {
    std::map<int, Moeda> quantidades;
    for (int linha = 0; linha < grd->rowCount(); ++linha) {
        const QString texto = grd->item(linha, ColDevolver)->text().trimmed();
        Moeda q;
        if (!texto.isEmpty() && (!LeValorDigitado(texto, q, 4) || q < Moeda())) {
            MostraMensagem(QStringLiteral("Quantidade devolvida inválida no ítem ") +
                           grd->item(linha, ColCodigo)->text() + QStringLiteral(": ") + texto + u'.');
            grd->setCurrentCell(linha, ColDevolver);
            return;
        }
        quantidades[itens_[linha]] = q;
    }
    PreencheDevolucao(devolucao_, devolvida_, quantidades);
    accept();
}

bool DevolucaoEmOrcamento(int devolucao) {
    TNQuery q(QStringLiteral("select fis_cfop,not_situacao from notas where not_id=") +
              QString::number(devolucao));
    return !q.Eof() && TCfopClass::Eh_Cfop_Devolucao_Armazenado(q.Fields(0).AsInteger()) &&
           q.Fields(1).AsString().trimmed() == NotaCodigos::SituacaoOrcamento;
}

void OfereceItensDevolvidos(int devolucao, int devolvida) {
    if (devolvida <= 0 || !DevolucaoEmOrcamento(devolucao)) return;
    const NotaDevolvida nota = LeNotaDevolvida(devolucao, devolvida);
    if (!nota.recusa.isEmpty()) return MostraMensagem(nota.recusa);
    AbreFormModal([devolucao, &nota]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TfrmDevolucaoItens>();
        f->Prepara(devolucao, nota);
        return f;
    });
}
