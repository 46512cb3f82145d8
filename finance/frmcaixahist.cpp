#include "finance/frmcaixahist.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/caixa_historico.h"
#include "shell/botoes_figura.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

class ModeloHistoricos : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        if (papel == Qt::DisplayRole &&
            record().fieldName(indice.column()).toUpper() == QLatin1String("CH_ES"))
            return CaixaHistorico::LegendaTipo(valor.toString());
        return valor;
    }
};

QLineEdit* SoLeitura(QWidget* pai, const char* nome) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::ClickFocus);
    campo->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    return campo;
}

} // namespace

TfrmCaixaHist::TfrmCaixaHist(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCaixaHist"));
    setWindowTitle(QStringLiteral("Cacastro de Historicos de Lançamento"));
    resize(760, 440);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    panBotoes = new QWidget(this);
    cmdInserir = BotaoPapel(panBotoes, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdInserir->setToolTip(QStringLiteral("Cadastrar Novo Ítem"));
    cmdApagar =
        BotaoPapel(panBotoes, "cmdApagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdFechar = BotaoPapel(panBotoes, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha,
                           QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout(panBotoes);
    botoes->addStretch();
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdApagar);
    botoes->addWidget(cmdFechar);
    botoes->addStretch();

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtTexto = new QLineEdit(pan);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    edtTexto->setMaxLength(50);
    connect(edtTexto, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtTexto->cursorPosition();
        edtTexto->setText(texto.toUpper());
        edtTexto->setCursorPosition(cursor);
    });
    cboTipo = new QComboBox(pan);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems(CaixaHistorico::OpcoesTipo);
    edtCaixa = SoLeitura(pan, "edtCaixa");
    edtCaixa->setMaximumWidth(80);
    edtNomeCaixa = SoLeitura(pan, "edtNomeCaixa");
    cmdConfirmar = BotaoPapel(pan, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(pan, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Histórico Padrão"), edtTexto);
    formulario->addRow(QStringLiteral("Tipo"), cboTipo);
    auto* caixa = new QHBoxLayout;
    caixa->addWidget(edtCaixa);
    caixa->addWidget(edtNomeCaixa, 1);
    formulario->addRow(QStringLiteral("Caixa"), caixa);
    auto* confirma = new QHBoxLayout;
    confirma->addStretch();
    confirma->addWidget(cmdConfirmar);
    confirma->addWidget(cmdCancelar);
    confirma->addStretch();
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(formulario);
    painel->addLayout(confirma);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grd, 1);
    tudo->addWidget(panBotoes);
    tudo->addWidget(pan);

    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixaHist::cmdInserirClick); });
    connect(cmdApagar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixaHist::cmdApagarClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCaixaHist::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCaixaHist::cmdCancelarClick); });
}

TfrmCaixaHist::~TfrmCaixaHist() = default;

template <typename Metodo> void TfrmCaixaHist::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCaixaHist::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmCaixaHist::FormActivate);
}

void TfrmCaixaHist::FormActivate() {
    AbreLista();
}

// Reopens the list on its last row.
void TfrmCaixaHist::AbreLista() {
    auto novo = std::make_unique<ModeloHistoricos>(this);
    QString sql = CaixaHistorico::SQLLista();
    CarregaModeloNaGrade(*grd, *novo, sql);
    modelo_ = std::move(novo);
    OrdenaColunasTituladas(*grd, *modelo_,
                           {{"CH_TEXTO", "Histórico Padrão"},
                            {"CX_ID", "Caixa"},
                            {"CX_NOME", "Nome do Caixa Vinculado"},
                            {"CH_ES", "Tipo"}});
    const QSqlRecord registro = modelo_->record();
    grd->setColumnWidth(registro.indexOf(QStringLiteral("CH_TEXTO")), 320);
    grd->setColumnWidth(registro.indexOf(QStringLiteral("CX_NOME")), 180);
    if (Linhas() > 0) Seleciona(Linhas() - 1);
}

int TfrmCaixaHist::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QVariant TfrmCaixaHist::Valor(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(campo);
}

QString TfrmCaixaHist::TextoCelula(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return grd->TextoCelula(modelo_->index(linha, modelo_->record().indexOf(campo)));
}

void TfrmCaixaHist::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmCaixaHist::LinhaAtual() const {
    return ::LinhaAtual(*grd);
}

void TfrmCaixaHist::MostraPainel(bool mostra) {
    panBotoes->setVisible(!mostra);
    pan->setVisible(mostra);
    if (mostra)
        edtTexto->setFocus();
    else
        grd->setFocus();
}

void TfrmCaixaHist::cmdInserirClick() {
    int cx_id = 0;
    if (Localiza2(
            cx_id, Bdfb->FDCon, QStringLiteral("CX_ID"), QStringLiteral("CX_NOME"),
            QStringLiteral("select cx_id,cx_nome from caixa where cx_situacao=\"A\""),
            QStringLiteral("Escolha o Caixa ou clique em \"Cancelar\" para que este Histórico sirva para "
                           "todos:"),
            false) != u'L')
        cx_id = 0;
    AbrePainel(cx_id);
}

void TfrmCaixaHist::AbrePainel(int cx_id) {
    edtCaixa->setText(cx_id > 0 ? QString::number(cx_id) : QString());
    edtNomeCaixa->setText(cx_id > 0 ? Bdfb->Select_Campo(QStringLiteral("cx_nome"), QStringLiteral("caixa"),
                                                         QStringLiteral("cx_id"), cx_id)
                                    : QString());
    cboTipo->setCurrentIndex(1);
    edtTexto->clear();
    MostraPainel(true);
}

void TfrmCaixaHist::cmdConfirmarClick() {
    if (!CaixaHistorico::Insere(edtTexto->text(), cboTipo->currentText(),
                                InteiroDigitado(edtCaixa->text()))) {
        edtTexto->setFocus();
        return;
    }
    AbreLista();
    MostraPainel(false);
}

void TfrmCaixaHist::cmdCancelarClick() {
    MostraPainel(false);
}

void TfrmCaixaHist::cmdApagarClick() {
    const int linha = LinhaAtual();
    if (Linhas() == 0 || linha < 0) return;
    if (CaixaHistorico::Apaga(Valor(linha, QStringLiteral("CH_ID")).toInt())) AbreLista();
}
