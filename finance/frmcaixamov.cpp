#include "finance/frmcaixamov.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/caixa_historico.h"
#include "finance/caixa_movimentos.h"
#include "finance/caixas.h"
#include "shell/botoes_figura.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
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

class ModeloMovimentos : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        const QString campo = record().fieldName(indice.column()).toUpper();
        if (papel == Qt::DisplayRole && campo == QLatin1String("CXM_VALOR") && !valor.isNull())
            return FormataValorMilhar(Moeda::DeDouble(valor.toDouble()));
        if (papel == Qt::DisplayRole && campo == QLatin1String("CXM_DATA"))
            return valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        if (papel == Qt::TextAlignmentRole && campo == QLatin1String("CXM_TIPO")) return Qt::AlignCenter;
        if (papel == Qt::TextAlignmentRole && campo == QLatin1String("CXM_VALOR"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The colour value 16773300 of the odd rows.
        if (papel == Qt::BackgroundRole)
            return indice.row() % 2 == 0 ? QBrush(QColor(0xB4, 0xF0, 0xFF)) : QBrush(Qt::white);
        return valor;
    }
};

QValidator* SoValor(QObject* pai) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), pai);
}

} // namespace

TfrmMCaixa::TfrmMCaixa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmMCaixa"));
    setWindowTitle(QStringLiteral("Movimentação de Caixa"));
    resize(900, 560);

    panPrincipal = new QWidget(this);
    panPrincipal->setObjectName(QStringLiteral("panPrincipal"));
    cboCaixa = new QComboBox(panPrincipal);
    cboCaixa->setObjectName(QStringLiteral("cboCaixa"));
    cboCaixa->setStyleSheet(QStringLiteral("background-color: #80c080;"));
    cboCaixa->setMinimumWidth(260);
    edtSaldo = new QLineEdit(panPrincipal);
    edtSaldo->setObjectName(QStringLiteral("edtSaldo"));
    edtSaldo->setReadOnly(true);
    edtSaldo->setAlignment(Qt::AlignRight);
    edtSaldo->setMaximumWidth(160);
    dtpInicio = new QDateEdit(panPrincipal);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpInicio->setCalendarPopup(true);
    cmdFechar = BotaoPapel(panPrincipal, "cmdFechar", QStringLiteral("&Fechar"), FiguraFecha,
                           QStyle::SP_DialogCloseButton);
    auto botao = [this](const char* nome, const QString& texto, int figura, QStyle::StandardPixmap padrao) {
        return BotaoPapel(panPrincipal, nome, texto, figura, padrao);
    };
    cmdEntrada = botao("cmdEntrada", QStringLiteral("Entrada"), FiguraInsere, QStyle::SP_ArrowUp);
    cmdSaida = botao("cmdSaida", QStringLiteral("Saída"), FiguraRemove, QStyle::SP_ArrowDown);
    cmdAlterar =
        botao("cmdAlterar", QStringLiteral("Alterar"), FiguraAltera, QStyle::SP_FileDialogDetailedView);
    cmdApagar = botao("cmdApagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdTransferencias = botao("cmdTransferencias", QStringLiteral("Transferências"), FiguraListagem,
                              QStyle::SP_BrowserReload);
    cmdConciliacao =
        botao("cmdConciliacao", QStringLiteral("Conciliação"), FiguraConfirma, QStyle::SP_DialogApplyButton);
    cmdHistoricos = botao("cmdHistoricos", QStringLiteral("Históricos"), FiguraListagem,
                          QStyle::SP_FileDialogContentsView);
    cmdExtrato = botao("cmdExtrato", QStringLiteral("Extrato"), FiguraListagem, QStyle::SP_FileIcon);
    grd = new TZorbDBGrid(panPrincipal);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Caixas Internos / Contas Bancárias"), panPrincipal), 0, 0);
    topo->addWidget(cboCaixa, 1, 0);
    topo->addWidget(new QLabel(QStringLiteral("Saldo"), panPrincipal), 0, 1);
    topo->addWidget(edtSaldo, 1, 1);
    topo->addWidget(new QLabel(QStringLiteral("Visualizar a partir de"), panPrincipal), 0, 2);
    topo->addWidget(dtpInicio, 1, 2);
    topo->setColumnStretch(3, 1);
    topo->addWidget(cmdFechar, 1, 4);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdEntrada, cmdSaida, cmdAlterar, cmdApagar, cmdTransferencias, cmdConciliacao,
                           cmdHistoricos, cmdExtrato})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* principal = new QVBoxLayout(panPrincipal);
    principal->addLayout(topo);
    principal->addLayout(botoes);
    principal->addWidget(grd, 1);

    lblNenhum = new QLabel(
        QStringLiteral("Nenhum caixa cadastrado. Cadastre um caixa em Financeiro, \"Caixas\"."), this);
    lblNenhum->setObjectName(QStringLiteral("lblNenhum"));
    lblNenhum->setAlignment(Qt::AlignCenter);
    lblNenhum->hide();

    panEdicao = new QWidget(this);
    panEdicao->setObjectName(QStringLiteral("panEdicao"));
    lblTitulo = new QLabel(panEdicao);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    lblTitulo->setFont(negrito);
    edtCodigo = new QLineEdit(panEdicao);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    edtCodigo->setMaximumWidth(100);
    dtpData = new QDateEdit(panEdicao);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    cboHistorico = new QComboBox(panEdicao);
    cboHistorico->setObjectName(QStringLiteral("cboHistorico"));
    cboHistorico->setEditable(true);
    cboHistorico->setInsertPolicy(QComboBox::NoInsert);
    cboHistorico->lineEdit()->setMaxLength(80);
    cboHistorico->setMinimumWidth(420);
    edtDoc = new QLineEdit(panEdicao);
    edtDoc->setObjectName(QStringLiteral("edtDoc"));
    edtDoc->setMaxLength(10);
    edtDoc->setMaximumWidth(140);
    connect(edtDoc, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtDoc->cursorPosition();
        edtDoc->setText(texto.toUpper());
        edtDoc->setCursorPosition(cursor);
    });
    edtValor = new QLineEdit(panEdicao);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setValidator(SoValor(edtValor));
    edtValor->setMaximumWidth(140);
    cmdConfirmar = BotaoPapel(panEdicao, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(panEdicao, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* formulario = new QFormLayout;
    lblCodigo = new QLabel(QStringLiteral("Código"), panEdicao);
    formulario->addRow(lblCodigo, edtCodigo);
    formulario->addRow(QStringLiteral("Data"), dtpData);
    formulario->addRow(QStringLiteral("Histórico"), cboHistorico);
    formulario->addRow(QStringLiteral("Nº Documento"), edtDoc);
    formulario->addRow(QStringLiteral("Valor"), edtValor);
    auto* confirma = new QHBoxLayout;
    confirma->addStretch();
    confirma->addWidget(cmdConfirmar);
    confirma->addWidget(cmdCancelar);
    confirma->addStretch();
    auto* edicao = new QVBoxLayout(panEdicao);
    edicao->addWidget(lblTitulo);
    edicao->addLayout(formulario);
    edicao->addLayout(confirma);
    edicao->addStretch();
    panEdicao->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(panPrincipal, 1);
    tudo->addWidget(lblNenhum, 1);
    tudo->addWidget(panEdicao, 1);

    // The active boxes, once: the combo's index picks the code.
    for (TNQuery q(QStringLiteral("select CX_ID,CX_NOME from caixa where cx_situacao='A' order by CX_NOME"));
         !q.Eof(); q.Next()) {
        CX_ID_LIST << q.Fields(0).AsString().trimmed();
        CX_NOME_LIST << q.Fields(1).AsString().trimmed();
        cboCaixa->addItem(CX_ID_LIST.last() + u'-' + CX_NOME_LIST.last());
    }
    dtpInicio->setDate(DataHoraServidor.date().addDays(-7));

    connect(cboCaixa, &QComboBox::currentIndexChanged, this, [this] {
        if (ativado_) Protegido(&TfrmMCaixa::Atualiza);
    });
    connect(dtpInicio, &QDateEdit::dateChanged, this, [this] {
        if (ativado_) Protegido(&TfrmMCaixa::Atualiza);
    });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<QPushButton*, void (TfrmMCaixa::*)()> acoes[] = {
        {cmdEntrada, &TfrmMCaixa::cmdEntradaClick},
        {cmdSaida, &TfrmMCaixa::cmdSaidaClick},
        {cmdAlterar, &TfrmMCaixa::cmdAlterarClick},
        {cmdApagar, &TfrmMCaixa::cmdApagarClick},
        {cmdConfirmar, &TfrmMCaixa::cmdConfirmarClick},
        {cmdCancelar, &TfrmMCaixa::cmdCancelarClick},
        {cmdTransferencias, &TfrmMCaixa::cmdTransferenciasClick},
        {cmdConciliacao, &TfrmMCaixa::cmdConciliacaoClick},
        {cmdHistoricos, &TfrmMCaixa::cmdHistoricosClick},
        {cmdExtrato, &TfrmMCaixa::cmdExtratoClick}};
    for (const auto& [b, metodo] : acoes)
        connect(b, &QPushButton::clicked, this, [this, m = metodo] { Protegido(m); });
}

TfrmMCaixa::~TfrmMCaixa() = default;

template <typename Metodo> void TfrmMCaixa::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmMCaixa::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!ativado_) Protegido(&TfrmMCaixa::FormActivate);
}

void TfrmMCaixa::FormActivate() {
    if (CX_ID_LIST.isEmpty()) {
        panPrincipal->hide();
        lblNenhum->show();
        return;
    }
    cboCaixa->setCurrentIndex(0);
    dtpData->setDate(DataHoraServidor.date());
    ativado_ = true;
    Atualiza();
}

int TfrmMCaixa::CaixaAtual() const {
    const int i = cboCaixa->currentIndex();
    return i >= 0 && i < CX_ID_LIST.size() ? CX_ID_LIST.at(i).toInt() : 0;
}

void TfrmMCaixa::Atualiza() {
    const int cx_id = CaixaAtual();
    auto novo = std::make_unique<ModeloMovimentos>(this);
    const QString sql = CaixaMovimentos::SQLLista(cx_id, dtpInicio->date());
    CarregaModeloNaGrade(*grd, *novo, sql);
    modelo_ = std::move(novo);
    OrdenaColunasTituladas(*grd, *modelo_,
                           {{"CXM_ID", "Código"},
                            {"CXM_TIPO", "Tipo"},
                            {"CXM_DATA", "Data"},
                            {"CXM_HISTORICO", "Histórico"},
                            {"CXM_DOC", "Nº Doc."},
                            {"CXM_VALOR", "Valor"},
                            {"CXC_ID", "Conciliação"},
                            {"USU_ID", "Usuário"}});
    const QSqlRecord registro = modelo_->record();
    grd->setColumnWidth(registro.indexOf(QStringLiteral("CXM_HISTORICO")), 330);
    if (Linhas() > 0) Seleciona(Linhas() - 1);
    const Moeda saldo = TdmoB::CX_SALDO(cx_id);
    edtSaldo->setText(FormataValorMilhar(saldo));
    edtSaldo->setStyleSheet(saldo < Moeda() ? QStringLiteral("background-color: #80c080; color: red;")
                                            : QStringLiteral("background-color: #80c080; color: white;"));
}

int TfrmMCaixa::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QVariant TfrmMCaixa::Valor(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(campo);
}

void TfrmMCaixa::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmMCaixa::LinhaAtual() const {
    return ::LinhaAtual(*grd);
}

void TfrmMCaixa::MostraPainel(bool mostra) {
    panPrincipal->setVisible(!mostra);
    panEdicao->setVisible(mostra);
    if (mostra)
        cboHistorico->setFocus();
    else
        grd->setFocus();
}

void TfrmMCaixa::AbrePainel(QChar op, const QString& titulo) {
    OP = op;
    lblTitulo->setText(titulo + QStringLiteral("     ") + cboCaixa->currentText());
    const bool insercao = CaixaMovimentos::ModoInsercao(op);
    lblCodigo->setVisible(!insercao);
    edtCodigo->setVisible(!insercao);
    cboHistorico->clear();
    cboHistorico->addItems(
        CaixaHistorico::Textos(CaixaAtual(), CaixaMovimentos::ModoSaida(op) ? QChar(u'S') : QChar(u'E')));
    if (insercao) {
        cboHistorico->setCurrentText(QString());
        edtDoc->clear();
        edtValor->clear();
    }
    MostraPainel(true);
}

void TfrmMCaixa::cmdEntradaClick() {
    if (CaixaAtual() == 0) return;
    AbrePainel(CaixaMovimentos::InsereEntrada, QStringLiteral("Inserindo Entrada"));
}

void TfrmMCaixa::cmdSaidaClick() {
    if (CaixaAtual() == 0) return;
    AbrePainel(CaixaMovimentos::InsereSaida, QStringLiteral("Inserindo Saída"));
}

void TfrmMCaixa::cmdAlterarClick() {
    const int linha = LinhaAtual();
    if (Linhas() == 0 || linha < 0) return;
    const int cxm_id = Valor(linha, QStringLiteral("CXM_ID")).toInt();
    if (!CaixaMovimentos::PodeAlterar(cxm_id)) return;
    const Moeda valor = Moeda::DeDouble(Valor(linha, QStringLiteral("CXM_VALOR")).toDouble());
    const bool saida = !(valor > Moeda());
    AbrePainel(saida ? CaixaMovimentos::AlteraSaida : CaixaMovimentos::AlteraEntrada,
               saida ? QStringLiteral("Alterando Saída") : QStringLiteral("Alterando Entrada"));
    edtCodigo->setText(QString::number(cxm_id));
    cboHistorico->setCurrentText(Valor(linha, QStringLiteral("CXM_HISTORICO")).toString().trimmed());
    edtDoc->setText(Valor(linha, QStringLiteral("CXM_DOC")).toString().trimmed());
    edtValor->setText(FormataValorVirgula(saida ? -valor : valor));
    dtpData->setDate(Valor(linha, QStringLiteral("CXM_DATA")).toDateTime().date());
}

void TfrmMCaixa::cmdConfirmarClick() {
    CaixaMovimentos::DadosMovimento d;
    d.op = OP;
    d.cx_id = CaixaAtual();
    d.cxm_id = InteiroDigitado(edtCodigo->text());
    d.dia = dtpData->date();
    d.historico = cboHistorico->currentText();
    d.documento = edtDoc->text();
    d.valor = edtValor->text();
    const CaixaMovimentos::Resultado r = CaixaMovimentos::Grava(d);
    switch (r.foco) {
    case CaixaMovimentos::Foco::Historico:
        cboHistorico->setFocus();
        break;
    case CaixaMovimentos::Foco::Valor:
        edtValor->setFocus();
        break;
    case CaixaMovimentos::Foco::Data:
        dtpData->setFocus();
        break;
    case CaixaMovimentos::Foco::Nenhum:
        break;
    }
    if (!r.gravado) return;
    Atualiza();
    MostraPainel(false);
}

void TfrmMCaixa::cmdCancelarClick() {
    MostraPainel(false);
}

void TfrmMCaixa::cmdApagarClick() {
    const int linha = LinhaAtual();
    if (Linhas() == 0 || linha < 0) return;
    if (CaixaMovimentos::Apaga(Valor(linha, QStringLiteral("CXM_ID")).toInt())) Atualiza();
}

void TfrmMCaixa::cmdTransferenciasClick() {
    panPrincipal->hide();
    AbreFormModal(QStringLiteral("TfrmCaixaTrans"), windowTitle());
    panPrincipal->show();
    Atualiza();
}

void TfrmMCaixa::cmdConciliacaoClick() {
    AbreFormModal(QStringLiteral("TfrmCaixaCons"));
    Atualiza();
}

void TfrmMCaixa::cmdHistoricosClick() {
    AbreFormModal(QStringLiteral("TfrmCaixaHist"));
}

void TfrmMCaixa::cmdExtratoClick() {
    const int cx_id = CaixaAtual();
    if (cx_id == 0) return;
    QDateTime inicio(DataHoraServidor.date().addDays(-30), QTime(0, 0));
    QDateTime fim(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(
        CaixaMovimentos::LinhasExtrato(cx_id, cboCaixa->currentText(), inicio.date(), fim.date()));
}
