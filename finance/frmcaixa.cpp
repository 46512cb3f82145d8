#include "finance/frmcaixa.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/caixas.h"
#include "shell/botoes_figura.h"

#include <QCheckBox>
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

// The letters read as words, and the limits as money.
class ModeloCaixas : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        if (papel != Qt::DisplayRole) return valor;
        const QString campo = record().fieldName(indice.column()).toUpper();
        if (campo == QLatin1String("CX_TIPO")) return Caixas::LegendaTipo(valor.toString());
        if (campo == QLatin1String("CX_SITUACAO")) return Caixas::LegendaSituacao(valor.toString());
        if ((campo == QLatin1String("CX_LIMITE_MIN") || campo == QLatin1String("CX_LIMITE_MAX")) &&
            !valor.isNull())
            return FormataValorMilhar(Moeda::DeDouble(valor.toDouble()));
        return valor;
    }
};

QLineEdit* Edicao(QWidget* pai, const char* nome, int maximo) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    if (maximo > 0) campo->setMaxLength(maximo);
    return campo;
}

QString TextoLimite(const QVariant& valor) {
    return FormataValorVirgula(Moeda::DeDouble(valor.toDouble()));
}

} // namespace

TfrmCaixa::TfrmCaixa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCaixa"));
    setWindowTitle(QStringLiteral("Cadastro de Caixas"));
    resize(900, 480);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    panBotoes = new QWidget(this);
    panBotoes->setObjectName(QStringLiteral("panBotoes"));
    cmdInserir = BotaoPapel(panBotoes, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdInserir->setToolTip(QStringLiteral("Cadastrar Novo Ítem"));
    cmdAlterar = BotaoPapel(panBotoes, "cmdAlterar", QStringLiteral("Alterar"), FiguraAltera,
                            QStyle::SP_FileDialogDetailedView);
    cmdAlterar->setToolTip(QStringLiteral("Modificar Ítem Atual"));
    cmdFechar = BotaoPapel(panBotoes, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha,
                           QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout(panBotoes);
    botoes->addStretch();
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdAlterar);
    botoes->addWidget(cmdFechar);
    botoes->addStretch();

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtCodigo = Edicao(pan, "edtCodigo", 0);
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::ClickFocus);
    edtCodigo->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    edtCodigo->setMaximumWidth(80);
    cboTipo = new QComboBox(pan);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({QStringLiteral("Interno"), QStringLiteral("Banco")});
    cboSituacao = new QComboBox(pan);
    cboSituacao->setObjectName(QStringLiteral("cboSituacao"));
    cboSituacao->addItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    edtNome = Edicao(pan, "edtNome", 20);
    connect(edtNome, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtNome->cursorPosition();
        edtNome->setText(texto.toUpper());
        edtNome->setCursorPosition(cursor);
    });
    panBanco = new QWidget(pan);
    panBanco->setObjectName(QStringLiteral("panBanco"));
    edtBanco = Edicao(panBanco, "edtBanco", 20);
    edtAgencia = Edicao(panBanco, "edtAgencia", 15);
    edtConta = Edicao(panBanco, "edtConta", 15);
    auto* banco = new QFormLayout(panBanco);
    banco->setContentsMargins(0, 0, 0, 0);
    banco->addRow(QStringLiteral("Banco"), edtBanco);
    banco->addRow(QStringLiteral("Agência"), edtAgencia);
    banco->addRow(QStringLiteral("Número da Conta"), edtConta);
    chkMinimo = new QCheckBox(QStringLiteral("Definir Limite Mínimo"), pan);
    chkMinimo->setObjectName(QStringLiteral("chkMinimo"));
    chkMaximo = new QCheckBox(QStringLiteral("Definir Limite Máximo"), pan);
    chkMaximo->setObjectName(QStringLiteral("chkMaximo"));
    edtMinimo = Edicao(pan, "edtMinimo", 15);
    edtMinimo->setPlaceholderText(QStringLiteral("Limite Mínimo"));
    edtMaximo = Edicao(pan, "edtMaximo", 15);
    edtMaximo->setPlaceholderText(QStringLiteral("Limite Máximo"));
    cmdConfirmar = BotaoPapel(pan, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(pan, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Código"), edtCodigo);
    auto* combos = new QHBoxLayout;
    combos->addWidget(cboTipo);
    combos->addSpacing(16);
    combos->addWidget(new QLabel(QStringLiteral("Situação"), pan));
    combos->addWidget(cboSituacao);
    combos->addStretch();
    formulario->addRow(QStringLiteral("Tipo"), combos);
    formulario->addRow(QStringLiteral("Nome do Caixa"), edtNome);
    auto* limites = new QFormLayout;
    limites->addRow(chkMinimo, edtMinimo);
    limites->addRow(chkMaximo, edtMaximo);
    auto* colunas = new QHBoxLayout;
    colunas->addLayout(formulario, 1);
    colunas->addSpacing(16);
    colunas->addWidget(panBanco, 1);
    colunas->addSpacing(16);
    colunas->addLayout(limites, 1);
    auto* confirma = new QHBoxLayout;
    confirma->addStretch();
    confirma->addWidget(cmdConfirmar);
    confirma->addWidget(cmdCancelar);
    confirma->addStretch();
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(colunas);
    painel->addLayout(confirma);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grd, 1);
    tudo->addWidget(panBotoes);
    tudo->addWidget(pan);

    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixa::cmdInserirClick); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixa::cmdAlterarClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdConfirmar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixa::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixa::cmdCancelarClick); });
    connect(cboTipo, &QComboBox::currentIndexChanged, this, [this] { AtualizaPaineis(); });
    connect(chkMinimo, &QCheckBox::toggled, this, [this] { AtualizaPaineis(); });
    connect(chkMaximo, &QCheckBox::toggled, this, [this] { AtualizaPaineis(); });
}

TfrmCaixa::~TfrmCaixa() = default;

template <typename Metodo> void TfrmCaixa::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCaixa::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmCaixa::FormActivate);
}

void TfrmCaixa::FormActivate() {
    AbreLista(-1);
}

// Reopens the list; the cursor on box `posicionaEm`, on the last row for -1.
void TfrmCaixa::AbreLista(int posicionaEm) {
    auto novo = std::make_unique<ModeloCaixas>(this);
    CarregaModeloNaGrade(*grd, *novo, QStringLiteral("select * from caixa order by cx_nome"));
    modelo_ = std::move(novo);
    OrdenaColunasTituladas(*grd, *modelo_,
                           {
                               {"CX_ID", "Código"},
                               {"CX_TIPO", "Tipo"},
                               {"CX_NOME", "Nome"},
                               {"CX_BANCO", "Banco"},
                               {"CX_AGENCIA", "Agência"},
                               {"CX_NUM_CONTA", "Num. Conta"},
                               {"CX_LIMITE_MIN", "Lim. Mínimo"},
                               {"CX_LIMITE_MAX", "Lim. Máximo"},
                               {"CX_SITUACAO", "Situação"},
                           },
                           false);
    if (Linhas() == 0) return;
    int linha = Linhas() - 1;
    for (int i = 0; posicionaEm >= 0 && i < Linhas(); ++i)
        if (Valor(i, QStringLiteral("CX_ID")).toInt() == posicionaEm) linha = i;
    Seleciona(linha);
}

int TfrmCaixa::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QVariant TfrmCaixa::Valor(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(campo);
}

QString TfrmCaixa::TextoCelula(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return grd->TextoCelula(modelo_->index(linha, modelo_->record().indexOf(campo)));
}

void TfrmCaixa::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmCaixa::LinhaAtual() const {
    return ::LinhaAtual(*grd);
}

void TfrmCaixa::AtualizaPaineis() {
    panBanco->setVisible(cboTipo->currentIndex() == 1);
    edtMinimo->setVisible(chkMinimo->isChecked());
    edtMaximo->setVisible(chkMaximo->isChecked());
}

void TfrmCaixa::MostraPainel(bool mostra) {
    panBotoes->setVisible(!mostra);
    pan->setVisible(mostra);
    if (mostra) {
        AtualizaPaineis();
        edtNome->setFocus();
    } else {
        grd->setFocus();
    }
}

void TfrmCaixa::cmdInserirClick() {
    op = u'I';
    cx_id = 0;
    edtCodigo->clear();
    cboTipo->setCurrentIndex(0);
    cboSituacao->setCurrentIndex(0);
    edtNome->clear();
    edtBanco->clear();
    edtAgencia->clear();
    edtConta->clear();
    chkMinimo->setChecked(true);
    chkMaximo->setChecked(true);
    edtMinimo->clear();
    edtMaximo->clear();
    MostraPainel(true);
}

void TfrmCaixa::cmdAlterarClick() {
    if (Linhas() == 0 || LinhaAtual() < 0) return;
    const int escolhido = Valor(LinhaAtual(), QStringLiteral("CX_ID")).toInt();
    // The box read for the claim first, then the list again: the panel never shows it older than that.
    lido_ = RegistroLido(QStringLiteral("caixa"), QStringLiteral("cx_id"), QString::number(escolhido));
    AbreLista(escolhido);
    const int linha = LinhaAtual();
    if (linha < 0 || Valor(linha, QStringLiteral("CX_ID")).toInt() != escolhido) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return;
    }
    auto v = [this, linha](const char* campo) { return Valor(linha, QLatin1String(campo)); };
    op = u'A';
    cx_id = escolhido;
    edtCodigo->setText(QString::number(cx_id));
    edtNome->setText(v("CX_NOME").toString().trimmed());
    edtBanco->setText(v("CX_BANCO").toString().trimmed());
    edtAgencia->setText(v("CX_AGENCIA").toString().trimmed());
    edtConta->setText(v("CX_NUM_CONTA").toString().trimmed());
    cboTipo->setCurrentIndex(v("CX_TIPO").toString().trimmed() == QLatin1String("I") ? 0 : 1);
    cboSituacao->setCurrentIndex(v("CX_SITUACAO").toString().trimmed() == QLatin1String("A") ? 0 : 1);
    chkMinimo->setChecked(!v("CX_LIMITE_MIN").isNull());
    edtMinimo->setText(v("CX_LIMITE_MIN").isNull() ? QString() : TextoLimite(v("CX_LIMITE_MIN")));
    chkMaximo->setChecked(!v("CX_LIMITE_MAX").isNull());
    edtMaximo->setText(v("CX_LIMITE_MAX").isNull() ? QString() : TextoLimite(v("CX_LIMITE_MAX")));
    MostraPainel(true);
}

void TfrmCaixa::cmdConfirmarClick() {
    Caixas::DadosCaixa d;
    d.interno = cboTipo->currentIndex() == 0;
    d.ativo = cboSituacao->currentIndex() == 0;
    d.nome = edtNome->text();
    d.banco = edtBanco->text();
    d.agencia = edtAgencia->text();
    d.conta = edtConta->text();
    d.definirMinimo = chkMinimo->isChecked();
    d.definirMaximo = chkMaximo->isChecked();
    d.minimo = edtMinimo->text();
    d.maximo = edtMaximo->text();
    d.lido = lido_;
    const Caixas::Resultado r = Caixas::Grava(op == u'A' ? cx_id : 0, d);
    if (!r.gravado) {
        if (r.foco == Caixas::Foco::Nome) edtNome->setFocus();
        if (r.foco == Caixas::Foco::Minimo) edtMinimo->setFocus();
        if (r.foco == Caixas::Foco::Maximo) edtMaximo->setFocus();
        return;
    }
    AbreLista(op == u'A' ? r.cx_id : -1);
    MostraPainel(false);
}

void TfrmCaixa::cmdCancelarClick() {
    MostraPainel(false);
}
