#include "finance/frmcentrocustos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza_apoio.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/centro_custos.h"
#include "registries/telas_familias_apoio.h"

#include <QAction>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

QLineEdit* Caixa(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* caixa = new QLineEdit(pai);
    caixa->setObjectName(QLatin1String(nome));
    if (somenteLeitura) {
        caixa->setReadOnly(true);
        caixa->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
        caixa->setFocusPolicy(Qt::NoFocus);
    } else {
        ForcaMaiusculas(caixa);
    }
    return caixa;
}

} // namespace

TfrmCentroCustos::TfrmCentroCustos(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCentroCustos"));
    setWindowTitle(QStringLiteral("Centros de Custos"));
    resize(620, 480);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    grd = new TZorbDBGrid(pan);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DefinirCdigo1 = PopupMenu1->addAction(QStringLiteral("Alterar Código do Centro de Custos"));
    DefinirCdigo1->setObjectName(QStringLiteral("DefinirCdigo1"));
    AlterarDescriodoCentrodeCustos1 =
        PopupMenu1->addAction(QStringLiteral("Alterar Descrição do Centro de Custos"));
    AlterarDescriodoCentrodeCustos1->setObjectName(QStringLiteral("AlterarDescriodoCentrodeCustos1"));

    mnu = new QMenu(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    InserirCentrodeCustosdePrimeiroNvel1 =
        mnu->addAction(QStringLiteral("Inserir Centro de Custos de Primeiro Nível"));
    InserirCentrodeCustosdePrimeiroNvel1->setObjectName(
        QStringLiteral("InserirCentrodeCustosdePrimeiroNvel1"));
    InserirCentrodeCustosDependente1 =
        mnu->addAction(QStringLiteral("Inserir Centro de Custos Dependente do Selecionado"));
    InserirCentrodeCustosDependente1->setObjectName(QStringLiteral("InserirCentrodeCustosDependente1"));

    Button1 =
        BotaoPapel(pan, "Button1", QStringLiteral("Inserir"), FiguraInsere, QStyle::SP_FileDialogNewFolder);
    Button2 = BotaoPapel(pan, "Button2", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    Button3 = BotaoPapel(pan, "Button3", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    botoes->addWidget(Button3);
    botoes->addStretch();
    auto* lista = new QVBoxLayout(pan);
    lista->setContentsMargins(8, 8, 8, 8);
    lista->addWidget(grd, 1);
    lista->addLayout(botoes);

    pan1 = new QWidget(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    edtC = Caixa(pan1, "edtC", false);
    edtCC = Caixa(pan1, "edtCC", false);
    edtCC->setMaxLength(100);
    edtPai = Caixa(pan1, "edtPai", true);
    edtPaiN = Caixa(pan1, "edtPaiN", true);
    edtC->setMaximumWidth(90);
    edtPai->setMaximumWidth(110);
    Button5 =
        BotaoPapel(pan1, "Button5", QStringLiteral("Confirmar"), FiguraConfirma, QStyle::SP_DialogOkButton);
    Button4 =
        BotaoPapel(pan1, "Button4", QStringLiteral("Cancelar"), FiguraCancela, QStyle::SP_DialogCancelButton);
    labPai = new QLabel(QStringLiteral("Centro de Custos Pai"), pan1);
    auto* linhaPai = new QHBoxLayout;
    linhaPai->addWidget(edtPai);
    linhaPai->addWidget(edtPaiN, 1);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), edtC);
    campos->addRow(QStringLiteral("Centro de Custo"), edtCC);
    campos->addRow(labPai, linhaPai);
    auto* botoesEntrada = new QHBoxLayout;
    botoesEntrada->addStretch();
    botoesEntrada->addWidget(Button5);
    botoesEntrada->addWidget(Button4);
    botoesEntrada->addStretch();
    auto* entrada = new QVBoxLayout(pan1);
    entrada->setContentsMargins(16, 16, 16, 16);
    entrada->addLayout(campos);
    entrada->addLayout(botoesEntrada);
    entrada->addStretch();
    pan1->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(pan, 1);
    tudo->addWidget(pan1, 1);

    connect(Button1, &QPushButton::clicked, this, [this] { Protegido(&TfrmCentroCustos::Button1Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Protegido(&TfrmCentroCustos::Button2Click); });
    connect(Button3, &QPushButton::clicked, this, [this] { Protegido(&TfrmCentroCustos::Button3Click); });
    connect(Button4, &QPushButton::clicked, this, [this] { Protegido(&TfrmCentroCustos::Button4Click); });
    connect(Button5, &QPushButton::clicked, this, [this] { Protegido(&TfrmCentroCustos::Button5Click); });
    connect(InserirCentrodeCustosdePrimeiroNvel1, &QAction::triggered, this,
            [this] { Protegido(&TfrmCentroCustos::InserirCentrodeCustosdePrimeiroNvel1Click); });
    connect(InserirCentrodeCustosDependente1, &QAction::triggered, this,
            [this] { Protegido(&TfrmCentroCustos::InserirCentrodeCustosDependente1Click); });
    connect(DefinirCdigo1, &QAction::triggered, this,
            [this] { Protegido(&TfrmCentroCustos::DefinirCdigo1Click); });
    connect(AlterarDescriodoCentrodeCustos1, &QAction::triggered, this,
            [this] { Protegido(&TfrmCentroCustos::AlterarDescriodoCentrodeCustos1Click); });
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(grd->viewport()->mapToGlobal(ponto)); });
}

TfrmCentroCustos::~TfrmCentroCustos() = default;

template <typename Metodo> void TfrmCentroCustos::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCentroCustos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CentraNaTela(this);
    Protegido(&TfrmCentroCustos::FormActivate);
}

void TfrmCentroCustos::keyPressEvent(QKeyEvent* evento) {
    // Escape is "Cancelar" while a centre is entered, else "Fechar".
    if (evento->key() == Qt::Key_Escape) {
        if (!pan1->isHidden())
            Button4Click();
        else
            Button3Click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmCentroCustos::FormActivate() {
    AtualizaLista();
}

void TfrmCentroCustos::AtualizaLista() {
    AbreNaGrade(*grd, modelo_,
                QStringLiteral("select CC_COD,CC_NOME,CC_ID from CENTRO_CUSTO order by CC_COD"),
                {QStringLiteral("Código"), QStringLiteral("Centro de Custo"), QStringLiteral("ID")}, this);
    grd->setColumnWidth(0, 110);
    grd->setColumnWidth(1, 380);
    grd->horizontalHeader()->setStretchLastSection(true);
    if (Linhas() > 0) Seleciona(0);
}

int TfrmCentroCustos::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

void TfrmCentroCustos::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmCentroCustos::IdSelecionado() const {
    const int linha = LinhaAtual(*grd);
    if (!modelo_ || linha < 0 || linha >= Linhas()) return 0;
    return modelo_->record(linha).value(QStringLiteral("CC_ID")).toInt();
}

QString TfrmCentroCustos::CodigoSelecionado() const {
    const int linha = LinhaAtual(*grd);
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(QStringLiteral("CC_COD")).toString().trimmed();
}

QString TfrmCentroCustos::NomeSelecionado() const {
    const int linha = LinhaAtual(*grd);
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(QStringLiteral("CC_NOME")).toString().trimmed();
}

void TfrmCentroCustos::MostraEntrada(const QString& codPai, const QString& nomePai) {
    edtC->clear();
    edtCC->clear();
    edtPai->setText(codPai);
    edtPaiN->setText(nomePai);
    const bool dependente = !codPai.isEmpty();
    labPai->setVisible(dependente);
    edtPai->setVisible(dependente);
    edtPaiN->setVisible(dependente);
    edtC->setMaxLength(CentroCustos::LarguraSegmento(codPai));
    pan->hide();
    pan1->show();
    edtC->setFocus();
}

void TfrmCentroCustos::MostraLista() {
    pan1->hide();
    pan->show();
    grd->setFocus();
}

void TfrmCentroCustos::Button1Click() {
    mnu->popup(QCursor::pos());
}

void TfrmCentroCustos::InserirCentrodeCustosdePrimeiroNvel1Click() {
    MostraEntrada({}, {});
}

void TfrmCentroCustos::InserirCentrodeCustosDependente1Click() {
    if (Linhas() == 0) return;
    const QString cod = CodigoSelecionado();
    // A third-level centre takes no dependants.
    if (cod.length() != CentroCustos::ComprimentoNivel1 && cod.length() != CentroCustos::ComprimentoNivel2)
        return;
    MostraEntrada(cod, NomeSelecionado());
}

void TfrmCentroCustos::Button5Click() {
    const CentroCustos::ResultadoInsercao r =
        CentroCustos::Insere(edtPai->text().trimmed(), edtC->text(), edtCC->text());
    if (!r.segmento.isEmpty()) edtC->setText(r.segmento);
    if (!r.gravado) {
        (r.foco == CentroCustos::FocoEntrada::Descricao ? edtCC : edtC)->setFocus();
        return;
    }
    AtualizaLista();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("CC_ID"), QString::number(r.cc_id), u'C');
    MostraLista();
}

void TfrmCentroCustos::Button4Click() {
    MostraLista();
}

void TfrmCentroCustos::Button3Click() {
    QDialog::reject();
}

void TfrmCentroCustos::AlterarDescriodoCentrodeCustos1Click() {
    if (Linhas() == 0) return;
    const int id = IdSelecionado();
    if (CentroCustos::Renomeia(id, NomeSelecionado()))
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("CC_ID"), QString::number(id), u'C');
}

void TfrmCentroCustos::DefinirCdigo1Click() {
    if (Linhas() == 0) return;
    const int id = IdSelecionado();
    if (CentroCustos::Recodifica(id, CodigoSelecionado()))
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("CC_ID"), QString::number(id), u'C');
}

void TfrmCentroCustos::Button2Click() {
    if (Linhas() == 0) return;
    if (CentroCustos::Apaga(IdSelecionado(), CodigoSelecionado())) AtualizaLista();
}
