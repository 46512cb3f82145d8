#include "registries/frmdescsec.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/telas_familias_apoio.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

constexpr int TamanhoDescricao = 120;

// The key of the product on the screen; an unknown code gives -1, which matches no row.
int ChaveProduto(const QLineEdit& codigo) {
    return TdmoB::mat_pk(codigo.text().trimmed());
}

} // namespace

TfrmDescSec::TfrmDescSec(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDescSec"));
    resize(640, 460);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Descrições Secundárias"));

    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtCodigo->setMaximumWidth(130);
    edtDe = new QLineEdit(this);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setReadOnly(true);
    edtDe->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* caixa : {edtCodigo, edtDe})
        caixa->setStyleSheet(QStringLiteral("background-color: silver;"));
    cmdSelecionar = BotaoPapel(this, "cmdSelecionar", QStringLiteral("Selecionar Produto"), FiguraBusca,
                               QStyle::SP_FileDialogContentsView);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    cmdInserir = BotaoPapel(this, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdRemover =
        BotaoPapel(this, "cmdRemover", QStringLiteral("Remover"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdFechar =
        BotaoPapel(this, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    auto* produto = new QHBoxLayout;
    produto->addWidget(new QLabel(QStringLiteral("Produto"), this));
    produto->addWidget(edtCodigo);
    produto->addWidget(edtDe, 1);
    produto->addWidget(cmdSelecionar);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdRemover);
    botoes->addStretch();
    botoes->addWidget(cmdFechar);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 4, 8, 8);
    corpo->addLayout(produto);
    corpo->addWidget(grd, 1);
    corpo->addLayout(botoes);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);

    connect(cmdSelecionar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmDescSec::cmdSelecionarClick); });
    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmDescSec::cmdInserirClick); });
    connect(cmdRemover, &QPushButton::clicked, this, [this] { Protegido(&TfrmDescSec::cmdRemoverClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmDescSec::cmdFecharClick); });
}

TfrmDescSec::~TfrmDescSec() = default;

template <typename Metodo> void TfrmDescSec::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmDescSec::grade() {
    AbreNaGrade(*grd, modelo_,
                QStringLiteral("select MDE_ID,MAT_PK,MDE_DESCRICAO from materiais_descricoes where mat_pk=") +
                    QString::number(ChaveProduto(*edtCodigo)) + QStringLiteral(" order by mde_descricao"),
                {QStringLiteral("MDE_ID"), QStringLiteral("MAT_PK"), QStringLiteral("Descrição do Material")},
                this);
    grd->setColumnHidden(0, true);
    grd->setColumnHidden(1, true);
    grd->horizontalHeader()->setStretchLastSection(true);
    Bdfb->Posiciona_Ultimo(*grd);
}

int TfrmDescSec::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QStringList TfrmDescSec::Descricoes() const {
    QStringList textos;
    for (int i = 0; i < Linhas(); ++i)
        textos << modelo_->record(i).value(QStringLiteral("MDE_DESCRICAO")).toString();
    return textos;
}

int TfrmDescSec::LinhaAtual() const {
    return Linhas() > 0 ? grd->currentIndex().row() : -1;
}

void TfrmDescSec::PosicionaLinha(int linha) {
    if (linha >= 0 && linha < Linhas()) grd->setCurrentIndex(modelo_->index(linha, 2));
}

void TfrmDescSec::cmdSelecionarClick() {
    QString id;
    if (LocalizaMaterial(id, QStringLiteral("MAT_ATIVO=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    edtCodigo->setText(id);
    edtDe->setText(TdmoB::MATDESCRICAO(id));
    grade();
}

void TfrmDescSec::cmdInserirClick() {
    const int chave = ChaveProduto(*edtCodigo);
    // Without a product on the screen the text would belong to no product.
    if (chave < 0) {
        MostraMensagem(QStringLiteral("Selecione o Produto."));
        return;
    }
    QString texto;
    if (!PedeTexto(QStringLiteral("Digite a Descrição:"), texto)) return;
    texto = CortaTexto(texto, TamanhoDescricao);
    if (texto.isEmpty()) return;
    const QString produto = QString::number(chave);
    // The product locked and its descriptions looked at inside the write: two workstations typing the
    // same text never both insert it.
    EmTransacao([&](TransacaoBanco& t) {
        TdmoB::TravaProduto(t, chave);
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from materiais_descricoes where mat_pk=") +
                                produto + QStringLiteral(" and ") +
                                CampoIgualTexto(QStringLiteral("mde_descricao"), texto))
                .toInt() != 0)
            t.Recusa(QStringLiteral("Já cadastrada."));
        t.Executa(QStringLiteral("INSERT INTO MATERIAIS_DESCRICOES(MDE_ID,MAT_PK,MDE_DESCRICAO)VALUES(") +
                  SQLProximoId(QStringLiteral("MATERIAIS_DESCRICOES"), QStringLiteral("MDE_ID")) + u',' +
                  produto + u',' + TextoSQL(texto) + u')');
    });
    grade();
}

void TfrmDescSec::cmdRemoverClick() {
    const int linha = LinhaAtual();
    if (linha < 0) return;
    const int id = modelo_->record(linha).value(QStringLiteral("MDE_ID")).toInt();
    // The description the question is about: one changed while it is up is not deleted unseen.
    const RegistroLido lido(QStringLiteral("materiais_descricoes"), QStringLiteral("mde_id"),
                            QString::number(id));
    if (!lido.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        grade();
        return;
    }
    if (!PerguntaSN(QStringLiteral("Deseja apagar a descrição selecionada?"), FocoNao)) return;
    ReivindicaRegistroLido(lido, QStringLiteral("delete from materiais_descricoes"));
    grade();
}

void TfrmDescSec::cmdFecharClick() {
    reject();
}

void DescricoesSecundarias(const QString& mat_id, const QString& descricao) {
    AbreFormModal(
        [&]() -> std::unique_ptr<QDialog> {
            auto f = std::make_unique<TfrmDescSec>();
            f->edtCodigo->setText(mat_id.trimmed());
            f->edtDe->setText(descricao);
            f->grade();
            return f;
        },
        {});
}
