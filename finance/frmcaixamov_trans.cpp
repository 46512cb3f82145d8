#include "finance/frmcaixamov_trans.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/caixa_transferencias.h"
#include "finance/caixas.h"
#include "shell/botoes_figura.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

class ModeloTransferencias : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        const QString campo = record().fieldName(indice.column()).toUpper();
        if (papel == Qt::DisplayRole && campo == QLatin1String("CXT_VALOR") && !valor.isNull())
            return FormataValorMilhar(Moeda::DeDouble(valor.toDouble()));
        if (papel == Qt::DisplayRole && campo == QLatin1String("CXT_DH"))
            return valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        if (papel == Qt::TextAlignmentRole && campo == QLatin1String("CXT_VALOR"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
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

void MostraSaldo(QLineEdit* campo, int cx_id) {
    const Moeda saldo = TdmoB::CX_SALDO(cx_id);
    campo->setText(FormataValorMilhar(saldo));
    campo->setStyleSheet(saldo < Moeda() ? QStringLiteral("background-color: #d4d0c8; color: red;")
                                         : QStringLiteral("background-color: #d4d0c8; color: black;"));
}

} // namespace

TfrmCaixaTrans::TfrmCaixaTrans(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCaixaTrans"));
    setWindowTitle(QStringLiteral("Transferências de Caixa"));
    resize(880, 480);

    panLista = new QWidget(this);
    dtpInicio = new QDateEdit(panLista);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpInicio->setCalendarPopup(true);
    dtpInicio->setDate(DataHoraServidor.date().addDays(-7));
    grd = new TZorbDBGrid(panLista);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdInserir = BotaoPapel(panLista, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdApagar =
        BotaoPapel(panLista, "cmdApagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdFechar = BotaoPapel(panLista, "cmdFechar", QStringLiteral("&Fechar"), FiguraFecha,
                           QStyle::SP_DialogCloseButton);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Visualizar a partir de"), panLista));
    topo->addWidget(dtpInicio);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdApagar);
    botoes->addWidget(cmdFechar);
    botoes->addStretch();
    auto* lista = new QVBoxLayout(panLista);
    lista->addLayout(topo);
    lista->addWidget(grd, 1);
    lista->addLayout(botoes);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtOrigem = SoLeitura(pan, "edtOrigem");
    edtNomeOrigem = SoLeitura(pan, "edtNomeOrigem");
    edtSaldoOrigem = SoLeitura(pan, "edtSaldoOrigem");
    edtDestino = SoLeitura(pan, "edtDestino");
    edtNomeDestino = SoLeitura(pan, "edtNomeDestino");
    edtSaldoDestino = SoLeitura(pan, "edtSaldoDestino");
    for (QLineEdit* c : {edtOrigem, edtDestino})
        c->setMaximumWidth(70);
    for (QLineEdit* c : {edtSaldoOrigem, edtSaldoDestino}) {
        c->setAlignment(Qt::AlignRight);
        c->setMaximumWidth(140);
    }
    dtpData = new QDateEdit(pan);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    edtValor = new QLineEdit(pan);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edtValor));
    edtValor->setMaximumWidth(140);
    edtObs = new QLineEdit(pan);
    edtObs->setObjectName(QStringLiteral("edtObs"));
    edtObs->setMaxLength(30);
    connect(edtObs, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtObs->cursorPosition();
        edtObs->setText(texto.toUpper());
        edtObs->setCursorPosition(cursor);
    });
    cmdConfirmar = BotaoPapel(pan, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(pan, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Caixa de Origem"), pan), 0, 0);
    grade->addWidget(edtOrigem, 0, 1);
    grade->addWidget(edtNomeOrigem, 0, 2);
    grade->addWidget(new QLabel(QStringLiteral("Saldo"), pan), 1, 0);
    grade->addWidget(edtSaldoOrigem, 1, 1, 1, 2, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Caixa de Destino"), pan), 2, 0);
    grade->addWidget(edtDestino, 2, 1);
    grade->addWidget(edtNomeDestino, 2, 2);
    grade->addWidget(new QLabel(QStringLiteral("Saldo"), pan), 3, 0);
    grade->addWidget(edtSaldoDestino, 3, 1, 1, 2, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Data"), pan), 4, 0);
    grade->addWidget(dtpData, 4, 1, 1, 2, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Valor"), pan), 5, 0);
    grade->addWidget(edtValor, 5, 1, 1, 2, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Observações"), pan), 6, 0);
    grade->addWidget(edtObs, 6, 1, 1, 2);
    auto* confirma = new QHBoxLayout;
    confirma->addStretch();
    confirma->addWidget(cmdConfirmar);
    confirma->addWidget(cmdCancelar);
    confirma->addStretch();
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(grade);
    painel->addLayout(confirma);
    painel->addStretch();
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(panLista, 1);
    tudo->addWidget(pan, 1);

    connect(dtpInicio, &QDateEdit::dateChanged, this, [this] { Protegido(&TfrmCaixaTrans::AbreLista); });
    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixaTrans::cmdInserirClick); });
    connect(cmdApagar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixaTrans::cmdApagarClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCaixaTrans::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCaixaTrans::cmdCancelarClick); });
}

TfrmCaixaTrans::~TfrmCaixaTrans() = default;

template <typename Metodo> void TfrmCaixaTrans::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCaixaTrans::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmCaixaTrans::AbreLista);
}

void TfrmCaixaTrans::AbreLista() {
    auto novo = std::make_unique<ModeloTransferencias>(this);
    const QString sql = CaixaTransferencias::SQLLista(dtpInicio->date());
    CarregaModeloNaGrade(*grd, *novo, sql);
    modelo_ = std::move(novo);
    OrdenaColunasTituladas(*grd, *modelo_,
                           {{"CXT_ID", "Nº Transf."},
                            {"CXO", "Caixa de Origem"},
                            {"CXM_ID_O", "Mov. Origem"},
                            {"CXD", "Caixa de Destino"},
                            {"CXM_ID_D", "Mov. Destino"},
                            {"CXT_DH", "Data"},
                            {"CXT_VALOR", "Valor"},
                            {"CXT_OBS", "Observações"}});
    const QSqlRecord registro = modelo_->record();
    for (const char* campo : {"CXO", "CXD", "CXT_OBS"})
        grd->setColumnWidth(registro.indexOf(QLatin1String(campo)), 170);
    if (Linhas() > 0) Seleciona(Linhas() - 1);
}

int TfrmCaixaTrans::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QVariant TfrmCaixaTrans::Valor(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(campo);
}

void TfrmCaixaTrans::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmCaixaTrans::LinhaAtual() const {
    return ::LinhaAtual(*grd);
}

void TfrmCaixaTrans::MostraPainel(bool mostra) {
    panLista->setVisible(!mostra);
    pan->setVisible(mostra);
    if (mostra)
        edtValor->setFocus();
    else
        grd->setFocus();
}

void TfrmCaixaTrans::cmdInserirClick() {
    int origem = 0;
    if (Localiza2(origem, Bdfb->FDCon, QStringLiteral("CX_ID"), QStringLiteral("CX_NOME"),
                  CaixaTransferencias::SQLCaixas(), QStringLiteral("Escolha o Caixa de Origem"),
                  false) != u'L')
        return;
    int destino = 0;
    if (Localiza2(destino, Bdfb->FDCon, QStringLiteral("CX_ID"), QStringLiteral("CX_NOME"),
                  CaixaTransferencias::SQLCaixas(origem), QStringLiteral("Escolha o Caixa de Destino"),
                  false) != u'L')
        return;
    AbrePainel(origem, destino);
}

void TfrmCaixaTrans::AbrePainel(int origem, int destino) {
    auto nome = [](int cx_id) {
        return Bdfb->Select_Campo(QStringLiteral("cx_nome"), QStringLiteral("caixa"), QStringLiteral("cx_id"),
                                  cx_id);
    };
    edtOrigem->setText(QString::number(origem));
    edtNomeOrigem->setText(nome(origem));
    MostraSaldo(edtSaldoOrigem, origem);
    edtDestino->setText(QString::number(destino));
    edtNomeDestino->setText(nome(destino));
    MostraSaldo(edtSaldoDestino, destino);
    dtpData->setDate(DataHoraServidor.date());
    edtValor->clear();
    edtObs->clear();
    MostraPainel(true);
}

void TfrmCaixaTrans::cmdConfirmarClick() {
    const CaixaTransferencias::Resultado r =
        CaixaTransferencias::Insere(InteiroDigitado(edtOrigem->text()), InteiroDigitado(edtDestino->text()),
                                    dtpData->date(), edtValor->text(), edtObs->text());
    if (r.foco == CaixaTransferencias::Foco::Valor) edtValor->setFocus();
    if (r.foco == CaixaTransferencias::Foco::Data) dtpData->setFocus();
    if (!r.gravado) return;
    AbreLista();
    MostraPainel(false);
}

void TfrmCaixaTrans::cmdCancelarClick() {
    MostraPainel(false);
}

void TfrmCaixaTrans::cmdApagarClick() {
    const int linha = LinhaAtual();
    if (Linhas() == 0 || linha < 0) return;
    if (CaixaTransferencias::Apaga(Valor(linha, QStringLiteral("CXT_ID")).toInt())) AbreLista();
}
