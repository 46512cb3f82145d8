#include "finance/frmcontapr.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// Query rows shown with the screen's formats: money "#,##0.00", dates without their time.
class ModeloFormatado : public QSqlQueryModel {
public:
    ModeloFormatado(std::set<QString> valores, std::set<QString> datas, QObject* pai)
        : QSqlQueryModel(pai), valores_(std::move(valores)), datas_(std::move(datas)) {}

    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        if (papel != Qt::DisplayRole || valor.isNull()) return valor;
        const QString campo = record().fieldName(indice.column()).toUpper();
        if (valores_.count(campo)) return FormataValorMilhar(Moeda::DeDouble(valor.toDouble()));
        if (datas_.count(campo)) return FormataData(valor.toDateTime().date());
        return valor;
    }

private:
    std::set<QString> valores_, datas_;
};

// Opens the statement (double-quoted literals) into the model; a refused statement is told and leaves
// the grid empty.
void AbreModelo(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo,
                std::unique_ptr<QSqlQueryModel> novo, QString sql) {
    CarregaModeloNaGrade(grade, *novo, sql);
    modelo = std::move(novo);
}

QLineEdit* Campo(QWidget* pai, const char* nome) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::ClickFocus);
    return campo;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, int papel,
                   QStyle::StandardPixmap reserva, bool ativo = true) {
    QPushButton* botao = BotaoPapel(pai, nome, texto, papel, reserva);
    // Entry, write-offs and reports come with their own screens' parts; until then the button rests.
    botao->setEnabled(ativo);
    return botao;
}

QString TextoData(const QVariant& valor) {
    return valor.isNull() ? QString() : FormataData(valor.toDateTime().date());
}

QString TextoValor(const QVariant& valor) {
    return FormataValorVirgula(Moeda::DeDouble(valor.toDouble()));
}

QString IdENome(const QVariant& id, const QString& nome) {
    return id.isNull() ? QString() : id.toString() + QStringLiteral(" - ") + nome;
}

QString LoginUsuario(const QVariant& id) {
    if (id.isNull()) return {};
    return Bdfb->Select_Campo(QStringLiteral("USU_LOGIN"), QStringLiteral("USUARIO"),
                              QStringLiteral("USU_ID"), id.toInt());
}

} // namespace

TfrmContaPR::TfrmContaPR(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmContaPR"));
    const QRect tela = AreaTela();
    resize(std::max(800, tela.width() - 30), std::min(640, std::max(480, tela.height() - 80)));

    // List panel.
    panL = new QWidget(this);
    panL->setObjectName(QStringLiteral("panL"));
    chlSituacao = new QListWidget(panL);
    chlSituacao->setObjectName(QStringLiteral("chlSituacao"));
    chlSituacao->setFlow(QListView::TopToBottom);
    chlSituacao->setWrapping(true);
    chlSituacao->setResizeMode(QListView::Adjust);
    chlSituacao->setGridSize(QSize(135, 20));
    chlSituacao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chlSituacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chlSituacao->setFixedSize(276, 68);
    for (QChar letra : ContasPR::LetrasSituacao) {
        auto* item = new QListWidgetItem(ContasPR::LegendaSituacao(letra), chlSituacao);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    rdbCanceladas = new QRadioButton(ContasPR::LegendaSituacao(u'C'), panL);
    rdbCanceladas->setObjectName(QStringLiteral("rdbCanceladas"));
    rdbCanceladas->setAutoExclusive(false);
    rdbCanceladas->setStyleSheet(QStringLiteral(
        "QRadioButton { color: white; background-color: red; font-weight: bold; padding: 2px; }"));
    cboOrdem = new QComboBox(panL);
    cboOrdem->setObjectName(QStringLiteral("cboOrdem"));
    cboOrdem->addItems(ContasPR::OpcoesOrdem());
    cboOrdem->setCurrentText(ContasPR::OrdemPadrao);
    dtpApartir = new QDateEdit(panL);
    dtpApartir->setObjectName(QStringLiteral("dtpApartir"));
    dtpApartir->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpApartir->setCalendarPopup(true);

    cmdAcessar =
        Botao(panL, "cmdAcessar", QStringLiteral("Acessar"), FiguraBusca, QStyle::SP_FileDialogContentsView);
    cmdInserir = Botao(panL, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                       QStyle::SP_FileDialogNewFolder, false);
    cmdAlterar = Botao(panL, "cmdAlterar", QStringLiteral("Alterar"), FiguraAltera,
                       QStyle::SP_FileDialogDetailedView, false);
    cmdCancelar =
        Botao(panL, "cmdCancelar", QStringLiteral("Cancelar"), FiguraRemove, QStyle::SP_TrashIcon, false);
    cmdRelatorios = Botao(panL, "cmdRelatorios", QStringLiteral("Relatórios"), FiguraListagem,
                          QStyle::SP_FileDialogListView, false);
    mnuRelatorios = new QMenu(this);
    mnuRelatorios->setObjectName(QStringLiteral("mnuRelatorios"));
    for (const char* item : {"Totais em Aberto por Pessoa", "Totais Baixadas e Descontadas por Pessoa",
                             "Contas em Aberto  e Parciais por Data",
                             "Contas Baixadas e Descontadas por Data", "Fluxo de Caixa"})
        mnuRelatorios->addAction(QString::fromUtf8(item))->setEnabled(false);
    cmdRelatorios->setMenu(mnuRelatorios);
    cmdFiltrarPessoa = Botao(panL, "cmdFiltrarPessoa", QStringLiteral("Filtrar Pessoa"), FiguraBusca,
                             QStyle::SP_FileDialogContentsView);
    cmdFiltrarNum = Botao(panL, "cmdFiltrarNum", QStringLiteral("Filtrar Num. Título"), FiguraBusca,
                          QStyle::SP_FileDialogContentsView);
    cmdFechar = Botao(panL, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    grd = new TZorbDBGrid(panL);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* exportar = PopupMenu1->addAction(QStringLiteral("Exportar para Excel"));
    setContextMenuPolicy(Qt::CustomContextMenu);

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(chlSituacao);
    filtros->addWidget(rdbCanceladas);
    filtros->addSpacing(12);
    auto* ordem = new QFormLayout;
    ordem->addRow(QStringLiteral("Ordenar por:"), cboOrdem);
    ordem->addRow(QStringLiteral("Visualizar apartir de:"), dtpApartir);
    filtros->addLayout(ordem);
    filtros->addSpacing(12);
    auto* botoesFiltro = new QVBoxLayout;
    botoesFiltro->addWidget(cmdFiltrarPessoa);
    botoesFiltro->addWidget(cmdFiltrarNum);
    filtros->addLayout(botoesFiltro);
    filtros->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {cmdAcessar, cmdInserir, cmdAlterar, cmdCancelar, cmdRelatorios, cmdFechar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* lista = new QVBoxLayout(panL);
    lista->setContentsMargins(8, 8, 8, 8);
    lista->addLayout(filtros);
    lista->addWidget(grd, 1);
    lista->addLayout(botoes);

    // Details panel.
    panD = new QWidget(this);
    panD->setObjectName(QStringLiteral("panD"));
    labAcessando = new QLabel(panD);
    labAcessando->setObjectName(QStringLiteral("labAcessando"));
    labAcessando->setStyleSheet(QStringLiteral("font-weight: bold;"));
    edtPessoa = Campo(panD, "edtPessoa");
    edtLancamento = Campo(panD, "edtLancamento");
    edtUsuarioLanc = Campo(panD, "edtUsuarioLanc");
    edtCentroCusto = Campo(panD, "edtCentroCusto");
    edtContaContabil = Campo(panD, "edtContaContabil");
    edtHistorico = Campo(panD, "edtHistorico");
    edtVencimento = Campo(panD, "edtVencimento");
    edtValorOriginal = Campo(panD, "edtValorOriginal");
    edtAcresDesc = Campo(panD, "edtAcresDesc");
    edtValorTotal = Campo(panD, "edtValorTotal");
    edtValorAberto = Campo(panD, "edtValorAberto");
    edtValorBaixado = Campo(panD, "edtValorBaixado");
    edtDataBaixa = Campo(panD, "edtDataBaixa");
    edtIdNota = Campo(panD, "edtIdNota");
    edtNumNota = Campo(panD, "edtNumNota");
    edtDataNota = Campo(panD, "edtDataNota");
    edtParcela = Campo(panD, "edtParcela");
    edtDataCancel = Campo(panD, "edtDataCancel");
    edtUsuarioCanc = Campo(panD, "edtUsuarioCanc");
    edtObsCanc = Campo(panD, "edtObsCanc");
    auto* grade = new QGridLayout;
    const std::pair<const char*, QLineEdit*> campos[] = {
        {"Pessoa", edtPessoa},
        {"Lançamento", edtLancamento},
        {"Usuário Lançamento", edtUsuarioLanc},
        {"Centro de Custo", edtCentroCusto},
        {"Conta Contábil", edtContaContabil},
        {"Histórico", edtHistorico},
        {"Vencimento", edtVencimento},
        {"Valor Original", edtValorOriginal},
        {"Valor Acres./Desc.", edtAcresDesc},
        {"Valor Total", edtValorTotal},
        {"Valor em Aberto", edtValorAberto},
        {"Valor Baixado", edtValorBaixado},
        {"Data Baixa", edtDataBaixa},
        {"ID Nota", edtIdNota},
        {"Núm. Nota", edtNumNota},
        {"Data Nota", edtDataNota},
        {"Parcela", edtParcela},
        {"Data Cancel.", edtDataCancel},
        {"Usuário Cancelamento", edtUsuarioCanc},
        {"Observação Cancelamento", edtObsCanc},
    };
    int n = 0;
    for (const auto& [rotulo, campo] : campos) {
        auto* label = new QLabel(QString::fromUtf8(rotulo), panD);
        label->setBuddy(campo);
        label->setObjectName(QStringLiteral("lab") + campo->objectName().mid(3));
        grade->addWidget(label, n % 10, (n / 10) * 2);
        grade->addWidget(campo, n % 10, (n / 10) * 2 + 1);
        ++n;
    }
    pgcDetalhes = new QTabWidget(panD);
    pgcDetalhes->setObjectName(QStringLiteral("pgcDetalhes"));
    auto* abaAD = new QWidget;
    grdAD = new TZorbDBGrid(abaAD);
    grdAD->setObjectName(QStringLiteral("grdAD"));
    grdAD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdInserirAcrescimo = Botao(abaAD, "cmdInserirAcrescimo", QStringLiteral("Inserir Acrescimo"),
                                FiguraInsere, QStyle::SP_ArrowUp, false);
    cmdInserirDesconto = Botao(abaAD, "cmdInserirDesconto", QStringLiteral("Inserir Desconto"), FiguraInsere,
                               QStyle::SP_ArrowDown, false);
    auto* layoutAD = new QVBoxLayout(abaAD);
    layoutAD->addWidget(grdAD, 1);
    auto* botoesAD = new QHBoxLayout;
    botoesAD->addWidget(cmdInserirAcrescimo);
    botoesAD->addWidget(cmdInserirDesconto);
    botoesAD->addStretch();
    layoutAD->addLayout(botoesAD);
    pgcDetalhes->addTab(abaAD, QStringLiteral("Acréscimos e Descontos"));
    auto* abaB = new QWidget;
    grdBaixas = new TZorbDBGrid(abaB);
    grdBaixas->setObjectName(QStringLiteral("grdBaixas"));
    grdBaixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdCadastrarBaixa = Botao(abaB, "cmdCadastrarBaixa", QStringLiteral("Cadastrar Baixa"), FiguraInsere,
                              QStyle::SP_DialogApplyButton, false);
    cmdDescontarTitulo = Botao(abaB, "cmdDescontarTitulo", QStringLiteral("Descontar Título"), FiguraInsere,
                               QStyle::SP_DialogApplyButton, false);
    cmdCadastrarEstorno = Botao(abaB, "cmdCadastrarEstorno", QStringLiteral("Cadastrar Estorno"),
                                FiguraRemove, QStyle::SP_DialogResetButton, false);
    auto* layoutB = new QVBoxLayout(abaB);
    layoutB->addWidget(grdBaixas, 1);
    auto* botoesB = new QHBoxLayout;
    botoesB->addWidget(cmdCadastrarBaixa);
    botoesB->addWidget(cmdDescontarTitulo);
    botoesB->addWidget(cmdCadastrarEstorno);
    botoesB->addStretch();
    layoutB->addLayout(botoesB);
    pgcDetalhes->addTab(abaB, QStringLiteral("Baixas"));
    cmdFecharD =
        Botao(panD, "cmdFecharD", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    auto* detalhes = new QVBoxLayout(panD);
    detalhes->setContentsMargins(8, 8, 8, 8);
    detalhes->addWidget(labAcessando);
    detalhes->addLayout(grade);
    detalhes->addWidget(pgcDetalhes, 1);
    auto* fecharD = new QHBoxLayout;
    fecharD->addStretch();
    fecharD->addWidget(cmdFecharD);
    fecharD->addStretch();
    detalhes->addLayout(fecharD);
    panD->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(panL, 1);
    tudo->addWidget(panD, 1);
    CriaEntrada();
    CriaBaixas();
    CriaRelatoriosPorData();

    connect(chlSituacao, &QListWidget::itemChanged, this,
            [this] { Protegido(&TfrmContaPR::chlSituacaoClick); });
    connect(rdbCanceladas, &QRadioButton::clicked, this,
            [this] { Protegido(&TfrmContaPR::rdbCanceladasClick); });
    connect(cboOrdem, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmContaPR::FiltraContas); });
    connect(dtpApartir, &QDateEdit::dateChanged, this, [this] { Protegido(&TfrmContaPR::FiltraContas); });
    connect(cmdFiltrarPessoa, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmContaPR::cmdFiltrarPessoaClick); });
    connect(cmdFiltrarNum, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmContaPR::cmdFiltrarNumClick); });
    connect(cmdAcessar, &QPushButton::clicked, this, [this] { Protegido(&TfrmContaPR::cmdAcessarClick); });
    connect(grd, &QAbstractItemView::doubleClicked, this,
            [this] { Protegido(&TfrmContaPR::cmdAcessarClick); });
    connect(cmdFecharD, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmContaPR::cmdFecharDetalhesClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportar, &QAction::triggered, this, [this] { Protegido(&TfrmContaPR::ExportarParaExcelClick); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(mapToGlobal(ponto)); });

    // Opening: ten days back, and the old note numbers brought to the title column.
    ExecutaProtegido([this] {
        const bool bloqueado = dtpApartir->blockSignals(true);
        dtpApartir->setDate(HojeEmpresa().addDays(-10));
        dtpApartir->blockSignals(bloqueado);
        if (Bdfb) ContasPR::CorrigeTitulosAntigos();
    });
}

TfrmContaPR::~TfrmContaPR() = default;

template <typename Metodo> void TfrmContaPR::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmContaPR::DefinePr(const QString& valor) {
    pr = valor.startsWith(u'P') ? u'P' : u'R';
}

void TfrmContaPR::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    move(x(), std::max(0, y() - 35));
    Protegido(&TfrmContaPR::FormActivate);
}

void TfrmContaPR::FormActivate() {
    setWindowTitle(pr == u'P' ? QStringLiteral("Contas a Pagar") : QStringLiteral("Contas a Receber"));
    // Known once the kind is set: an account overdue longer than ten days stays in sight.
    if (!inicioAjustado_) {
        inicioAjustado_ = true;
        const QDate inicio = ContasPR::InicioDaLista(pr, HojeEmpresa());
        if (inicio < dtpApartir->date()) {
            const bool bloqueado = dtpApartir->blockSignals(true);
            dtpApartir->setDate(inicio);
            dtpApartir->blockSignals(bloqueado);
        }
    }
    const bool bloqueado = chlSituacao->blockSignals(true);
    for (int i = 0; i < chlSituacao->count(); ++i) {
        const QChar letra = ContasPR::LetrasSituacao.at(i);
        if (letra == u'A' || letra == u'P') chlSituacao->item(i)->setCheckState(Qt::Checked);
    }
    chlSituacao->blockSignals(bloqueado);
    FiltraContas();
}

ContasPR::FiltroContas TfrmContaPR::Filtro() const {
    ContasPR::FiltroContas f;
    f.pr = pr;
    f.canceladas = rdbCanceladas->isChecked();
    for (int i = 0; i < chlSituacao->count(); ++i)
        if (chlSituacao->item(i)->checkState() == Qt::Checked) f.letras += ContasPR::LetrasSituacao.at(i);
    f.pessoa = filtragem_pessoa;
    f.titulo = filtragem_num;
    f.ordem = cboOrdem->currentText();
    f.apartir = dtpApartir->date();
    return f;
}

void TfrmContaPR::FiltraContas() {
    const ContasPR::FiltroContas f = Filtro();
    cmdCancelar->setText(f.canceladas ? QStringLiteral("Descancelar") : QStringLiteral("Cancelar"));
    AbreModelo(*grd, modelo_,
               std::make_unique<ModeloFormatado>(
                   std::set<QString>{QStringLiteral("VALOR"), QStringLiteral("CPR_VALOR_PAGO"),
                                     QStringLiteral("VALORABERTO")},
                   std::set<QString>{QStringLiteral("CPR_DH_LANC"), QStringLiteral("CPR_VENCIMENTO"),
                                     QStringLiteral("NOT_DT")},
                   this),
               ContasPR::SQLContas(f));
    ArrumaColunas();
    if (Linhas() > 0) Seleciona(0);
}

void TfrmContaPR::ArrumaColunas() {
    OrdenaColunasTituladas(*grd, *modelo_,
                           {{"CPR_ID", "ID"},
                            {"CPR_SITUACAO", "Sit"},
                            {"P_ID", "Cod. Pessoa"},
                            {"NOME", "Nome Pessoa"},
                            {"CPR_DH_LANC", "Emissão"},
                            {"CPR_VENCIMENTO", "Vencimento"},
                            {"NOT_DT", "Data Título"},
                            {"CPR_NUM_TITULO", "Núm. Título"},
                            {"CPR_PARCELA", "/P"},
                            {"VALOR", "Valor Total"},
                            {"CPR_VALOR_PAGO", "Valor Pago"},
                            {"VALORABERTO", "Valor em Aberto"},
                            {"CPR_HISTORICO", "Histórico"},
                            {"CC_NOME", "Centro de Custo"},
                            {"NOME_CTA", "Conta Contábil"}});
    const int larguras[] = {55, 30, 75, 200, 80, 80, 80, 85, 30, 95, 95, 95, 260, 180, 180};
    QHeaderView* cabecalho = grd->horizontalHeader();
    for (int i = 0; i < int(std::size(larguras)); ++i)
        grd->setColumnWidth(cabecalho->logicalIndex(i), larguras[i]);
}

void TfrmContaPR::chlSituacaoClick() {
    rdbCanceladas->setChecked(false);
    FiltraContas();
}

void TfrmContaPR::rdbCanceladasClick() {
    rdbCanceladas->setChecked(true);
    const bool bloqueado = chlSituacao->blockSignals(true);
    for (int i = 0; i < chlSituacao->count(); ++i)
        chlSituacao->item(i)->setCheckState(Qt::Unchecked);
    chlSituacao->blockSignals(bloqueado);
    FiltraContas();
}

void TfrmContaPR::cmdFiltrarPessoaClick() {
    if (cmdFiltrarPessoa->text() == QLatin1String("Filtrar Pessoa")) {
        int id = 0;
        if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), {}, false) == u'L' && id != 0) {
            filtragem_pessoa = id;
            cmdFiltrarPessoa->setText(QStringLiteral("Mostrar Todas"));
        }
    } else {
        filtragem_pessoa = 0;
        cmdFiltrarPessoa->setText(QStringLiteral("Filtrar Pessoa"));
    }
    FiltraContas();
}

void TfrmContaPR::cmdFiltrarNumClick() {
    if (cmdFiltrarNum->text() == QLatin1String("Mostrar Todas")) {
        filtragem_num.clear();
        cmdFiltrarNum->setText(QStringLiteral("Filtrar Nota"));
    } else {
        QString numero;
        if (!PedeTexto(QStringLiteral("Digite o número do título:"), numero)) return;
        filtragem_num = numero.toUpper();
        cmdFiltrarNum->setText(QStringLiteral("Mostrar Todas"));
    }
    FiltraContas();
}

int TfrmContaPR::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmContaPR::LinhasAdicionais() const {
    return modeloAD_ ? modeloAD_->rowCount() : 0;
}

int TfrmContaPR::LinhasBaixas() const {
    return modeloBaixas_ ? modeloBaixas_->rowCount() : 0;
}

QVariant TfrmContaPR::Valor(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return modelo_->record(linha).value(campo);
}

QString TfrmContaPR::TextoCelula(int linha, const QString& campo) const {
    if (!modelo_ || linha < 0 || linha >= Linhas()) return {};
    return grd->TextoCelula(modelo_->index(linha, modelo_->record().indexOf(campo)));
}

void TfrmContaPR::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

int TfrmContaPR::IdAtual() const {
    return Valor(LinhaAtual(*grd), QStringLiteral("CPR_ID")).toInt();
}

void TfrmContaPR::cmdAcessarClick() {
    if (Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    MostraDetalhes();
    CarregaAdicionaisBaixas();
    panL->hide();
    panD->show();
}

void TfrmContaPR::MostraDetalhes() {
    const QSqlRecord r = modelo_->record(LinhaAtual(*grd));
    auto v = [&r](const char* campo) { return r.value(QLatin1String(campo)); };
    const QString letra = v("CPR_SITUACAO").toString().trimmed();
    const QChar situacao = letra.isEmpty() ? QChar() : letra.at(0);
    labAcessando->setText(QStringLiteral("Acessando registro ") + v("CPR_ID").toString() +
                          QStringLiteral("             Situação: ") + ContasPR::SituacaoDetalhe(situacao));
    edtPessoa->setText(IdENome(v("P_ID"), v("P_NOME").toString().trimmed()));
    edtLancamento->setText(TextoData(v("CPR_DH_LANC")));
    edtUsuarioLanc->setText(IdENome(v("USU_ID_LANC"), LoginUsuario(v("USU_ID_LANC"))));
    edtCentroCusto->setText(v("CC_NOME").toString().trimmed());
    edtContaContabil->setText(v("NOME_CTA").toString().trimmed());
    edtHistorico->setText(v("CPR_HISTORICO").toString().trimmed());
    edtVencimento->setText(TextoData(v("CPR_VENCIMENTO")));
    edtValorOriginal->setText(TextoValor(v("CPR_VALOR")));
    edtAcresDesc->setText(TextoValor(v("CPR_ACRES_DESC")));
    edtAcresDesc->setStyleSheet(v("CPR_ACRES_DESC").toDouble() < 0 ? QStringLiteral("color: red;")
                                                                   : QString());
    edtValorTotal->setText(TextoValor(v("VALOR")));
    edtValorAberto->setText(TextoValor(v("VALORABERTO")));
    edtValorBaixado->setText(TextoValor(v("CPR_VALOR_PAGO")));
    edtDataBaixa->setText(TextoData(v("CPR_DT_BAIXA")));
    edtIdNota->setText(v("NOT_ID").isNull() ? QString() : v("NOT_ID").toString());
    edtNumNota->setText(v("CPR_NUM_TITULO").toString().trimmed());
    edtDataNota->setText(TextoData(v("NOT_DT")));
    edtParcela->setText(v("CPR_PARCELA").toString() + u'/' + v("CPR_NPARCELAS").toString());
    const bool cancelada = situacao == u'C';
    edtDataCancel->setText(cancelada ? TextoData(v("CPR_DH_CANC")) : QString());
    edtUsuarioCanc->setText(cancelada ? IdENome(v("USU_ID_CANC"), LoginUsuario(v("USU_ID_CANC")))
                                      : QString());
    edtObsCanc->setText(cancelada ? v("CPR_OBS_CANC").toString().trimmed() : QString());
    for (QLineEdit* campo : {edtDataCancel, edtUsuarioCanc, edtObsCanc}) {
        campo->setVisible(cancelada);
        if (auto* label = panD->findChild<QLabel*>(QStringLiteral("lab") + campo->objectName().mid(3)))
            label->setVisible(cancelada);
    }
}

void TfrmContaPR::CarregaAdicionaisBaixas() {
    const QString id = QString::number(IdAtual());
    AbreModelo(
        *grdAD, modeloAD_,
        std::make_unique<ModeloFormatado>(std::set<QString>{QStringLiteral("CAD_VALOR")},
                                          std::set<QString>{QStringLiteral("CAD_DT")}, this),
        QStringLiteral("select a.*,u.usu_login from conta_pr_ad a left join usuario u on u.usu_id=a.usu_id "
                       "where a.cpr_id=") +
            id + QStringLiteral(" order by a.cad_dt,a.cad_valor"));
    OrdenaColunasTituladas(*grdAD, *modeloAD_,
                           {{"CAD_DT", "Data"},
                            {"CAD_DESCRICAO", "Descrição do Acréscimo / Desconto"},
                            {"CAD_VALOR", "Valor"},
                            {"USU_LOGIN", "Usuário"}});
    grdAD->setColumnWidth(modeloAD_->record().indexOf(QStringLiteral("CAD_DESCRICAO")), 320);
    AbreModelo(*grdBaixas, modeloBaixas_,
               std::make_unique<ModeloFormatado>(std::set<QString>{QStringLiteral("CB_VALOR")},
                                                 std::set<QString>{QStringLiteral("CB_DATA_BX")}, this),
               QStringLiteral("select a.*,u.usu_login from conta_pr_baixa a left join usuario u on "
                              "u.usu_id=a.usu_id where a.cpr_id=") +
                   id + QStringLiteral(" order by a.cb_id,a.cb_valor"));
    OrdenaColunasTituladas(*grdBaixas, *modeloBaixas_,
                           {{"CB_DATA_BX", "Data"},
                            {"CB_VALOR", "Valor"},
                            {"CB_OBS", "Observações"},
                            {"CB_SITUACAO", "Sit."},
                            {"FPT_ID", "For. Pag."},
                            {"CXM_ID", "Mov. Caixa"},
                            {"USU_LOGIN", "Usuário"}});
    grdBaixas->setColumnWidth(modeloBaixas_->record().indexOf(QStringLiteral("CB_OBS")), 320);
    if (LinhasBaixas() > 0) PosicionaLinha(*grdBaixas, LinhasBaixas() - 1);
}

void TfrmContaPR::cmdFecharDetalhesClick() {
    panD->hide();
    panL->show();
}

void TfrmContaPR::ExportarParaExcelClick() {
    const QString planilha = Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel"));
    grd->ParaPlanilha(planilha);
}
