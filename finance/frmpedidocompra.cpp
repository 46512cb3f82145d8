#include "finance/frmpedidocompra.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/pedidos_compra_rec.h"
#include "finance/pedidos_compra_rel.h"
#include "shell/botoes_figura.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace {

const QChar LetrasVista[] = {u'0', u'A', u'F', u'P', u'R', u'C'};
const char* const LegendasVista[] = {"Em Aberto",     "Aprovadas",  "Faturada",
                                     "Rec. Parciais", "Recebidas ", "Canceladas"};

// Rows shown with the screen's formats.
class ModeloOC : public QSqlQueryModel {
public:
    ModeloOC(std::set<QString> valores, std::set<QString> precos, std::set<QString> datas, QObject* pai)
        : QSqlQueryModel(pai), valores_(std::move(valores)), precos_(std::move(precos)),
          datas_(std::move(datas)) {}

    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(indice, papel);
        if (papel != Qt::DisplayRole || valor.isNull()) return valor;
        const QString campo = record().fieldName(indice.column()).toUpper();
        if (valores_.count(campo)) return FormataValorMilhar(Moeda::DeDouble(valor.toDouble()));
        if (precos_.count(campo)) return PedidosCompra::FormataCincoCasas(valor.toDouble());
        if (datas_.count(campo)) return FormataData(valor.toDateTime().date());
        return valor;
    }

private:
    std::set<QString> valores_, precos_, datas_;
};

void AbreModelo(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo,
                std::unique_ptr<QSqlQueryModel> novo, QString sql,
                const std::vector<std::pair<const char*, const char*>>& colunas) {
    CarregaModeloNaGrade(grade, *novo, sql);
    modelo = std::move(novo);
    OrdenaColunasTituladas(grade, *modelo, colunas);
}

int Valor(const TZorbDBGrid& grade, const QSqlQueryModel* modelo, const char* campo) {
    if (!modelo || !grade.currentIndex().isValid()) return 0;
    return modelo->record(grade.currentIndex().row()).value(QLatin1String(campo)).toInt();
}

QLineEdit* Edita(QWidget* pai, const char* nome, int maximo = 0, bool leitura = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (maximo > 0) e->setMaxLength(maximo);
    e->setReadOnly(leitura);
    return e;
}

QString NomePessoa(int p_id) {
    return Bdfb->Select_Campo(QStringLiteral("p_nome"), QStringLiteral("cliente"), QStringLiteral("p_id"),
                              p_id);
}

} // namespace

namespace {
std::function<void()>& EstoqueCritico() {
    static std::function<void()> listagem;
    return listagem;
}
} // namespace

std::function<void()> InstalaEstoqueCriticoOC(std::function<void()> listagem) {
    return std::exchange(EstoqueCritico(), std::move(listagem));
}

template <typename Metodo> void TfrmORCompra::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

TfrmORCompra::TfrmORCompra(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmORCompra"));
    setWindowTitle(QStringLiteral("  Ordens de Compra"));
    resize(980, 640);

    rgpSituacao = new QGroupBox(this);
    rgpSituacao->setObjectName(QStringLiteral("rgpSituacao"));
    grpSituacao = new QButtonGroup(this);
    auto* radios = new QGridLayout(rgpSituacao);
    for (int i = 0; i < 6; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(LegendasVista[i]), rgpSituacao);
        grpSituacao->addButton(r, i);
        radios->addWidget(r, i % 3, i / 3);
    }
    grpSituacao->button(0)->setChecked(true);

    grdOC = new TZorbDBGrid(this);
    grdOC->setObjectName(QStringLiteral("grdOC"));
    grdOC->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOC->setSelectionMode(QAbstractItemView::SingleSelection);
    grdOC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOC->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupTransp = new QMenu(this);
    PopupTransp->setObjectName(QStringLiteral("PopupTransp"));
    DefinirTransportadora1 = PopupTransp->addAction(QStringLiteral("Definir Transportadora"));
    DefinirTransportadoraMesmo1 =
        PopupTransp->addAction(QStringLiteral("Definir Transportadora como o mesmo"));

    cmdInserir = BotaoPapel(this, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdAlterar = BotaoPapel(this, "cmdAlterar", QStringLiteral("Alterar"), FiguraAltera,
                            QStyle::SP_FileDialogDetailedView);
    cmdApagar = BotaoPapel(this, "cmdApagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdSituacao = BotaoPapel(this, "cmdSituacao", QStringLiteral("Alterar Situação"), FiguraConfirma,
                             QStyle::SP_DialogApplyButton);
    cmdRelatorios = BotaoPapel(this, "cmdRelatorios", QStringLiteral("Relatórios"), FiguraListagem,
                               QStyle::SP_FileDialogListView);
    cmdFechar =
        BotaoPapel(this, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    mnuSituacao = new QMenu(this);
    mnuSituacao->setObjectName(QStringLiteral("mnuSituacao"));
    Aprovar1 = mnuSituacao->addAction(QStringLiteral("Aprovar"));
    RemoverAprovacao1 = mnuSituacao->addAction(QStringLiteral("Remover Aprovação"));
    Faturar1 = mnuSituacao->addAction(QStringLiteral("Faturar"));
    mnuRelatorios = new QMenu(this);
    mnuRelatorios->setObjectName(QStringLiteral("mnuRelatorios"));
    OrdemAtual1 = mnuRelatorios->addAction(QStringLiteral("Ordem de Compra Atual"));
    ListagemFaturadas1 = mnuRelatorios->addAction(QStringLiteral("Listagem de Faturadas"));

    pgcOC = new QTabWidget(this);
    pgcOC->setObjectName(QStringLiteral("pgcOC"));
    auto* abaItens = new QWidget;
    grdItens = new TZorbDBGrid(abaItens);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdInserirItem = BotaoPapel(abaItens, "cmdInserirItem", QStringLiteral("Inserir Ítem"), FiguraInsere,
                                QStyle::SP_FileDialogNewFolder);
    cmdRemoverItem = BotaoPapel(abaItens, "cmdRemoverItem", QStringLiteral("Remover Ítem"), FiguraRemove,
                                QStyle::SP_TrashIcon);
    cmdRecebimento = BotaoPapel(abaItens, "cmdRecebimento", QStringLiteral("Recebimento"), FiguraConfirma,
                                QStyle::SP_DialogApplyButton);
    mnuRecebimento = new QMenu(this);
    mnuRecebimento->setObjectName(QStringLiteral("mnuRecebimento"));
    RecebimentoParcial1 = mnuRecebimento->addAction(QStringLiteral("Informar Recebimento Parcial"));
    RecebimentoTotal1 = mnuRecebimento->addAction(QStringLiteral("Informar Recebimento Total"));
    RemoverRecebimento1 = mnuRecebimento->addAction(QStringLiteral("Remover Recebimento"));
    auto* layItens = new QVBoxLayout(abaItens);
    layItens->addWidget(grdItens, 1);
    auto* botItens = new QHBoxLayout;
    for (QPushButton* b : {cmdInserirItem, cmdRemoverItem, cmdRecebimento})
        botItens->addWidget(b);
    botItens->addStretch();
    layItens->addLayout(botItens);
    pgcOC->addTab(abaItens, QStringLiteral("          Materiais          "));
    auto* abaRec = new QWidget;
    grdRec = new TZorbDBGrid(abaRec);
    grdRec->setObjectName(QStringLiteral("grdRec"));
    grdRec->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(abaRec))->addWidget(grdRec);
    pgcOC->addTab(abaRec, QStringLiteral("          Recebimento          "));

    // Edit panel, shown over the list.
    panEdicao = new QWidget(this);
    panEdicao->setObjectName(QStringLiteral("panEdicao"));
    panEdicao->setAutoFillBackground(true);
    edtFornecedor = Edita(panEdicao, "edtFornecedor", 0, true);
    edtNomeFornecedor = Edita(panEdicao, "edtNomeFornecedor", 0, true);
    cmdLocalizaFornecedor = BotaoPapel(panEdicao, "cmdLocalizaFornecedor", QString(), FiguraBusca,
                                       QStyle::SP_FileDialogContentsView);
    edtContato = Edita(panEdicao, "edtContato", 30);
    edtTransportadora = Edita(panEdicao, "edtTransportadora", 0, true);
    edtNomeTransp = Edita(panEdicao, "edtNomeTransp", 0, true);
    cmdLocalizaTransp =
        BotaoPapel(panEdicao, "cmdLocalizaTransp", QString(), FiguraBusca, QStyle::SP_FileDialogContentsView);
    cboFrete = new QComboBox(panEdicao);
    cboFrete->setObjectName(QStringLiteral("cboFrete"));
    cboFrete->addItems({QStringLiteral("Emitente (CIF)"), QStringLiteral("Destinatário (FOB)")});
    edtFrete = Edita(panEdicao, "edtFrete");
    cboMoeda = new QComboBox(panEdicao);
    cboMoeda->setObjectName(QStringLiteral("cboMoeda"));
    cboMoeda->addItems({QStringLiteral("Real"), QStringLiteral("Dolar"), QStringLiteral("Euro")});
    edtTaxa = Edita(panEdicao, "edtTaxa");
    dtpFaturamento = new QDateEdit(panEdicao);
    dtpFaturamento->setObjectName(QStringLiteral("dtpFaturamento"));
    dtpFaturamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpFaturamento->setCalendarPopup(true);
    edtPrazo = Edita(panEdicao, "edtPrazo");
    edtLocal = Edita(panEdicao, "edtLocal", 60);
    edtObs = Edita(panEdicao, "edtObs", 50);
    lstParcelas = new QListWidget(panEdicao);
    lstParcelas->setObjectName(QStringLiteral("lstParcelas"));
    lstParcelas->setFont(QFont(QStringLiteral("Monospace")));
    cmdInserirParcela = BotaoPapel(panEdicao, "cmdInserirParcela", QStringLiteral("Inserir Parcela"),
                                   FiguraInsere, QStyle::SP_FileDialogNewFolder);
    cmdRemoverParcela = BotaoPapel(panEdicao, "cmdRemoverParcela", QStringLiteral("Remover Parcela"),
                                   FiguraRemove, QStyle::SP_TrashIcon);
    cboModalidade = new QComboBox(panEdicao);
    cboModalidade->setObjectName(QStringLiteral("cboModalidade"));
    cboModalidade->addItems({QStringLiteral("Normal"), QStringLiteral("Ativo"), QStringLiteral("Consumo")});
    cmdConfirmar = BotaoPapel(panEdicao, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogOkButton);
    cmdCancelar = BotaoPapel(panEdicao, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* form = new QGridLayout;
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), panEdicao); };
    form->addWidget(rotulo("Fornecedor"), 0, 0);
    form->addWidget(edtFornecedor, 0, 1);
    form->addWidget(edtNomeFornecedor, 0, 2);
    form->addWidget(cmdLocalizaFornecedor, 0, 3);
    form->addWidget(rotulo("Contato"), 1, 0);
    form->addWidget(edtContato, 1, 1, 1, 2);
    form->addWidget(rotulo("Transportadora"), 2, 0);
    form->addWidget(edtTransportadora, 2, 1);
    form->addWidget(edtNomeTransp, 2, 2);
    form->addWidget(cmdLocalizaTransp, 2, 3);
    form->addWidget(rotulo("Frete por Conta"), 3, 0);
    form->addWidget(cboFrete, 3, 1);
    form->addWidget(rotulo("Valor Frete"), 3, 2);
    form->addWidget(edtFrete, 3, 3);
    form->addWidget(rotulo("Moeda"), 4, 0);
    form->addWidget(cboMoeda, 4, 1);
    form->addWidget(rotulo("Tx. Câmbio"), 4, 2);
    form->addWidget(edtTaxa, 4, 3);
    form->addWidget(rotulo("Data Faturamento"), 5, 0);
    form->addWidget(dtpFaturamento, 5, 1);
    form->addWidget(rotulo("Prazo Entrega (Dias)"), 5, 2);
    form->addWidget(edtPrazo, 5, 3);
    form->addWidget(rotulo("Local de Entrega"), 6, 0);
    form->addWidget(edtLocal, 6, 1, 1, 3);
    form->addWidget(rotulo("Observações"), 7, 0);
    form->addWidget(edtObs, 7, 1, 1, 3);
    form->addWidget(rotulo("Modalidade"), 8, 0);
    form->addWidget(cboModalidade, 8, 1);
    auto* parcelas = new QVBoxLayout;
    parcelas->addWidget(rotulo("Condições de Pagamento"));
    parcelas->addWidget(lstParcelas, 1);
    auto* botParc = new QHBoxLayout;
    botParc->addWidget(cmdInserirParcela);
    botParc->addWidget(cmdRemoverParcela);
    parcelas->addLayout(botParc);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(form, 3);
    corpo->addLayout(parcelas, 2);
    auto* botPainel = new QHBoxLayout;
    botPainel->addStretch();
    botPainel->addWidget(cmdConfirmar);
    botPainel->addWidget(cmdCancelar);
    botPainel->addStretch();
    auto* layPainel = new QVBoxLayout(panEdicao);
    layPainel->addLayout(corpo);
    layPainel->addLayout(botPainel);
    layPainel->addStretch();

    auto* topo = new QHBoxLayout;
    topo->addWidget(rgpSituacao);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {cmdInserir, cmdAlterar, cmdApagar, cmdSituacao, cmdRelatorios, cmdFechar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(topo);
    principal->addWidget(grdOC, 3);
    principal->addWidget(panEdicao, 3);
    principal->addLayout(botoes);
    principal->addWidget(pgcOC, 2);
    panEdicao->hide();

    connect(grpSituacao, &QButtonGroup::idClicked, this,
            [this] { Protegido(&TfrmORCompra::rgpSituacaoClick); });
    connect(grdOC, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupTransp->popup(grdOC->viewport()->mapToGlobal(p)); });
    connect(DefinirTransportadora1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::DefinirTransportadora1Click); });
    connect(DefinirTransportadoraMesmo1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::DefinirTransportadoraMesmo1Click); });
    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmORCompra::cmdInserirClick); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmORCompra::cmdAlterarClick); });
    connect(cmdApagar, &QPushButton::clicked, this, [this] { Protegido(&TfrmORCompra::cmdApagarClick); });
    connect(cmdSituacao, &QPushButton::clicked, this,
            [this] { mnuSituacao->popup(cmdSituacao->mapToGlobal(QPoint(0, cmdSituacao->height()))); });
    connect(cmdRelatorios, &QPushButton::clicked, this,
            [this] { mnuRelatorios->popup(cmdRelatorios->mapToGlobal(QPoint(0, cmdRelatorios->height()))); });
    connect(cmdRecebimento, &QPushButton::clicked, this, [this] {
        mnuRecebimento->popup(cmdRecebimento->mapToGlobal(QPoint(cmdRecebimento->width(), 0)));
    });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Aprovar1, &QAction::triggered, this, [this] { Protegido(&TfrmORCompra::Aprovar1Click); });
    connect(RemoverAprovacao1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::RemoverAprovacao1Click); });
    connect(Faturar1, &QAction::triggered, this, [this] { Protegido(&TfrmORCompra::Faturar1Click); });
    connect(OrdemAtual1, &QAction::triggered, this, [this] { Protegido(&TfrmORCompra::OrdemAtual1Click); });
    connect(ListagemFaturadas1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::ListagemFaturadas1Click); });
    connect(RecebimentoParcial1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::RecebimentoParcial1Click); });
    connect(RecebimentoTotal1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::RecebimentoTotal1Click); });
    connect(RemoverRecebimento1, &QAction::triggered, this,
            [this] { Protegido(&TfrmORCompra::RemoverRecebimento1Click); });
    connect(cmdInserirItem, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdInserirItemClick); });
    connect(cmdRemoverItem, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdRemoverItemClick); });
    connect(cmdLocalizaFornecedor, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdLocalizaFornecedorClick); });
    connect(cmdLocalizaTransp, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdLocalizaTranspClick); });
    connect(cboFrete, &QComboBox::activated, this, [this] { Protegido(&TfrmORCompra::cboFreteChange); });
    connect(cboMoeda, &QComboBox::activated, this, [this] { Protegido(&TfrmORCompra::cboMoedaChange); });
    connect(cmdInserirParcela, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdInserirParcelaClick); });
    connect(cmdRemoverParcela, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdRemoverParcelaClick); });
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmORCompra::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmORCompra::cmdCancelarClick); });
}

TfrmORCompra::~TfrmORCompra() = default;

void TfrmORCompra::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] {
        rgpSituacaoClick();
        if (EstoqueCritico()) EstoqueCritico()();
    });
}

QChar TfrmORCompra::SituacaoVista() const {
    const int i = grpSituacao->checkedId();
    return LetrasVista[i < 0 ? 0 : i];
}

void TfrmORCompra::SelecionaVista(QChar situacao) {
    for (int i = 0; i < 6; ++i)
        if (LetrasVista[i] == situacao) grpSituacao->button(i)->setChecked(true);
    rgpSituacaoClick();
}

void TfrmORCompra::rgpSituacaoClick() {
    const QChar s = SituacaoVista();
    cmdAlterar->setVisible(s == u'0' || s == u'A');
    cmdApagar->setVisible(s == u'0' || s == u'A' || s == u'F');
    cmdApagar->setText(s == u'F' ? QStringLiteral("Cancelar") : QStringLiteral("Apagar"));
    cmdInserirItem->setVisible(s == u'0');
    cmdRemoverItem->setVisible(s == u'0');
    cmdRecebimento->setVisible(s == u'F' || s == u'P' || s == u'R');
    LocalizaOrdem(0);
}

void TfrmORCompra::LocalizaOrdem(int oc_id) {
    AbreModelo(*grdOC, modelo_,
               std::make_unique<ModeloOC>(std::set<QString>{QStringLiteral("OC_VALOR")}, std::set<QString>{},
                                          std::set<QString>{QStringLiteral("OC_DATA"),
                                                            QStringLiteral("OC_DATA_FATUR"),
                                                            QStringLiteral("DT_RECEB")},
                                          this),
               QStringLiteral("select a.*,b.p_nome,c.p_nome as p_nome_trans,dateadd(a.oc_prazo_ent day to "
                              "a.oc_data_fatur) as dt_receb from ordcompra a left join cliente c on "
                              "a.p_id_trans=c.p_id, cliente b where a.p_id=b.p_id and oc_situacao=") +
                   TextoSQL(QString(SituacaoVista())) + QStringLiteral(" order by oc_data,oc_id"),
               {{"OC_ID", "Número"},
                {"OC_DATA", "Data"},
                {"P_NOME", "Fornecedor"},
                {"OC_DATA_FATUR", "Faturamento"},
                {"DT_RECEB", "Dt. Receb."},
                {"OC_VALOR", "Valor"}});
    grdOC->resizeColumnsToContents();
    int linha = modelo_->rowCount() - 1;
    for (int i = linha; oc_id > 0 && i >= 0; --i)
        if (modelo_->record(i).value(QStringLiteral("OC_ID")).toInt() == oc_id) {
            linha = i;
            break;
        }
    if (linha >= 0)
        grdOC->setCurrentIndex(modelo_->index(linha, modelo_->record().indexOf(QStringLiteral("OC_ID"))));
    connect(grdOC->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ExecutaProtegido([this] { CarregaItens(); }); });
    CarregaItens();
}

void TfrmORCompra::CarregaItens() {
    const int id = IdAtual();
    const QString moeda = modelo_ && grdOC->currentIndex().isValid()
                              ? modelo_->record(grdOC->currentIndex().row())
                                    .value(QStringLiteral("OC_MOEDA"))
                                    .toString()
                                    .trimmed()
                              : QString();
    const QString simbolo = moeda == u'D'   ? QStringLiteral("$")
                            : moeda == u'E' ? QStringLiteral("€")
                                            : QStringLiteral("R$");
    AbreModelo(
        *grdItens, modeloItens_,
        std::make_unique<ModeloOC>(std::set<QString>{QStringLiteral("VALOR_TOTAL")},
                                   std::set<QString>{QStringLiteral("IOC_PRCOM")}, std::set<QString>{}, this),
        QStringLiteral("select a.*,") + TextoSQL(simbolo) +
            QStringLiteral(" as moeda,a.ioc_quant*a.ioc_prcom as valor_total from  ordcompra_item a where "
                           "a.oc_id=") +
            QString::number(id) + QStringLiteral(" order by a.mat_id"),
        {{"MAT_ID", "Código"},
         {"MAT_DESCRICAO", "Descrição"},
         {"IOC_QUANT", "Quantidade"},
         {"MOEDA", "Moeda"},
         {"IOC_PRCOM", "Custo"},
         {"VALOR_TOTAL", "Valor Total"},
         {"IOC_QUANT_R", "Recebido"}});
    AbreModelo(*grdRec, modeloRec_,
               std::make_unique<ModeloOC>(std::set<QString>{}, std::set<QString>{},
                                          std::set<QString>{QStringLiteral("OCR_DATA")}, this),
               QStringLiteral("select a.*,b.mat_descricao from  ordcompra_rec a, materiais b where "
                              "a.mat_id=b.mat_id and a.oc_id=") +
                   QString::number(id) + QStringLiteral(" order by ocr_data,ocr_id"),
               {{"MAT_ID", "Código"},
                {"MAT_DESCRICAO", "Descrição"},
                {"IOC_QUANT", "Quantidade"},
                {"NOT_NUM", "Nota Fiscal"},
                {"OCR_DATA", "Data"},
                {"OCR_OBS", "Observaçoes"},
                {"USU_ID", "Usuário"}});
    grdItens->resizeColumnsToContents();
    grdRec->resizeColumnsToContents();
    if (modeloItens_->rowCount() > 0 && !grdItens->currentIndex().isValid())
        grdItens->setCurrentIndex(
            modeloItens_->index(0, modeloItens_->record().indexOf(QStringLiteral("MAT_ID"))));
}

int TfrmORCompra::IdAtual() const {
    return Valor(*grdOC, modelo_.get(), "OC_ID");
}
int TfrmORCompra::ItemAtual() const {
    return Valor(*grdItens, modeloItens_.get(), "OCI_ID");
}
int TfrmORCompra::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}
int TfrmORCompra::LinhasItens() const {
    return modeloItens_ ? modeloItens_->rowCount() : 0;
}
int TfrmORCompra::LinhasRecebimentos() const {
    return modeloRec_ ? modeloRec_->rowCount() : 0;
}

void TfrmORCompra::MostraPainel(bool mostra) {
    panEdicao->setVisible(mostra);
    grdOC->setEnabled(!mostra);
    layout()->activate();
}

void TfrmORCompra::MostraBotoesParcelas(bool mostra) {
    cmdInserirParcela->setVisible(mostra);
    cmdRemoverParcela->setVisible(mostra);
}

void TfrmORCompra::cmdInserirClick() {
    if (!TestaDireito(PedidosCompra::DireitoIA)) return;
    int p_id = 0;
    if (LocalizaCliente(p_id, QString(), QString(), false) != u'L' || p_id <= 0) return;
    PreparaInsercao(p_id);
}

void TfrmORCompra::PreparaInsercao(int p_id) {
    cboMoeda->setCurrentIndex(0);
    cboMoeda->setEnabled(true);
    cboFrete->setCurrentIndex(0);
    edtTaxa->setText(QStringLiteral("1,00"));
    edtTaxa->setReadOnly(false);
    edtTaxa->hide();
    edtFrete->setText(QStringLiteral("0,00"));
    edtFrete->hide();
    edtFornecedor->setText(QString::number(p_id));
    edtNomeFornecedor->setText(NomePessoa(p_id));
    edtContato->setText(Bdfb->Select_Campo(QStringLiteral("cli_contato"), QStringLiteral("cliente"),
                                           QStringLiteral("p_id"), p_id));
    cboModalidade->setCurrentIndex(0);
    edtTransportadora->clear();
    edtNomeTransp->clear();
    edtLocal->clear();
    edtPrazo->clear();
    edtObs->clear();
    dtpFaturamento->setDate(DataHoraServidor.date());
    lstParcelas->clear();
    MostraBotoesParcelas(true);
    cmdLocalizaFornecedor->show();
    op = u'I';
    idAlterando_ = 0;
    MostraPainel(true);
    edtContato->setFocus();
}

void TfrmORCompra::cmdAlterarClick() {
    if (!TestaDireito(PedidosCompra::DireitoIA) || Linhas() == 0 || IdAtual() == 0) return;
    // The order read for the claim first, then the list again: the panel never shows it older than that.
    const int escolhida = IdAtual();
    lido_ = RegistroLido(QStringLiteral("ordcompra"), QStringLiteral("oc_id"), QString::number(escolhida));
    LocalizaOrdem(escolhida);
    if (IdAtual() != escolhida) {
        MostraMensagem(MsgRegistroMudouOutraEstacao);
        return;
    }
    const QSqlRecord r = modelo_->record(grdOC->currentIndex().row());
    auto texto = [&r](const char* c) { return r.value(QLatin1String(c)).toString().trimmed(); };
    cboFrete->setCurrentIndex(texto("OC_FRETE_CONTA") == u'2' ? 1 : 0);
    edtFrete->setVisible(cboFrete->currentIndex() == 1);
    const QString moeda = texto("OC_MOEDA");
    cboMoeda->setCurrentIndex(moeda == u'R' ? 0 : moeda == u'D' ? 1 : 2);
    edtTaxa->setVisible(cboMoeda->currentIndex() != 0);
    edtTaxa->setText(
        r.value(QStringLiteral("OC_TX_CAMBIO")).isNull()
            ? QString()
            : FormataValorVirgula(Moeda::DeDouble(r.value(QStringLiteral("OC_TX_CAMBIO")).toDouble())));
    edtFornecedor->setText(texto("P_ID"));
    edtNomeFornecedor->setText(texto("P_NOME"));
    edtPrazo->setText(texto("OC_PRAZO_ENT"));
    edtLocal->setText(texto("OC_LENTREGA"));
    edtObs->setText(texto("OC_OBS"));
    edtContato->setText(texto("OC_CONTATO"));
    edtFrete->setText(FormataValorVirgula(Moeda::DeDouble(r.value(QStringLiteral("OC_FRETE")).toDouble())));
    dtpFaturamento->setDate(r.value(QStringLiteral("OC_DATA_FATUR")).toDateTime().date());
    edtTransportadora->setText(texto("P_ID_TRANS"));
    edtNomeTransp->setText(texto("P_ID_TRANS") == u'0' ? QStringLiteral("O mesmo") : texto("P_NOME_TRANS"));
    const QString modalidade = texto("OC_MODALIDADE");
    cboModalidade->setCurrentIndex(modalidade.isEmpty() ? 0 : modalidade == u'A' ? 1 : 2);
    lstParcelas->clear();
    idAlterando_ = IdAtual();
    QStringList datas, valores;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select occ_data,occ_valor from ordcompra_cp where oc_id=") +
                                     QString::number(idAlterando_) + QStringLiteral(" order by occ_data"),
                                 &datas, &valores);
    for (int i = 0; i < datas.size(); ++i) {
        Moeda v;
        Moeda::DeTexto(valores[i], v);
        lstParcelas->addItem(PedidosCompra::LinhaParcela(
            {QDate::fromString(datas[i].left(10), QStringLiteral("dd/MM/yyyy")), v}));
    }
    // Currency, rate and instalments change only while the order is open.
    const bool aberta = SituacaoVista() == u'0';
    MostraBotoesParcelas(aberta);
    cmdLocalizaFornecedor->setVisible(aberta);
    cboMoeda->setEnabled(aberta);
    edtTaxa->setReadOnly(!aberta);
    edtTaxa->setStyleSheet(aberta
                               ? QStringLiteral("background-color: white;")
                               : QStringLiteral("background-color: ") + CorDoSistema(12632256).name() + u';');
    op = u'A';
    MostraPainel(true);
}

void TfrmORCompra::cmdLocalizaFornecedorClick() {
    int p_id = InteiroDigitado(edtFornecedor->text());
    if (LocalizaCliente(p_id, QString(), QString(), false) != u'L' || p_id <= 0) return;
    QString nome, contato;
    Bdfb->UmRegistro(QStringLiteral("select p_nome,cli_contato from cliente where p_id=") +
                         QString::number(p_id),
                     nome, contato);
    edtFornecedor->setText(QString::number(p_id));
    edtNomeFornecedor->setText(nome.trimmed());
    edtContato->setText(contato.trimmed());
}

void TfrmORCompra::cmdLocalizaTranspClick() {
    int p_id = 0;
    if (LocalizaCliente(p_id, QStringLiteral("a Transportadora:"), QStringLiteral("p_transportadora=\"S\""),
                        false) != u'L' ||
        p_id <= 0)
        return;
    edtTransportadora->setText(QString::number(p_id));
    edtNomeTransp->setText(NomePessoa(p_id));
}

void TfrmORCompra::cboFreteChange() {
    const bool fob = cboFrete->currentIndex() == 1;
    edtFrete->setText(fob ? QString() : QStringLiteral("0,00"));
    edtFrete->setVisible(fob);
}

void TfrmORCompra::cboMoedaChange() {
    const bool real = cboMoeda->currentIndex() == 0;
    edtTaxa->setText(real ? QStringLiteral("1,00") : QString());
    edtTaxa->setVisible(!real);
}

void TfrmORCompra::cmdInserirParcelaClick() {
    QDateTime dia(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Digite a data:"), dia)) return;
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Digite o valor:"), QStringLiteral("Valor inválido."), u'F', 0))
        return;
    if (valor <= Moeda()) {
        MostraMensagem(QStringLiteral("Valor inválido."));
        return;
    }
    lstParcelas->addItem(PedidosCompra::LinhaParcela({dia.date(), valor}));
}

void TfrmORCompra::cmdRemoverParcelaClick() {
    if (lstParcelas->count() == 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o registro?"), FocoSim)) return;
    if (lstParcelas->currentRow() >= 0) delete lstParcelas->takeItem(lstParcelas->currentRow());
}

PedidosCompra::Cabecalho TfrmORCompra::CabecalhoDoPainel() const {
    PedidosCompra::Cabecalho c;
    c.p_id = InteiroDigitado(edtFornecedor->text());
    c.contato = edtContato->text().trimmed();
    c.lentrega = edtLocal->text().trimmed();
    c.obs = edtObs->text().trimmed();
    c.p_id_trans =
        edtTransportadora->text().trimmed().isEmpty() ? -1 : InteiroDigitado(edtTransportadora->text());
    c.freteConta = cboFrete->currentIndex() == 1 ? u'2' : u'1';
    c.frete = edtFrete->text();
    c.moeda = QStringLiteral("RDE").at(std::max(0, cboMoeda->currentIndex()));
    c.taxa = edtTaxa->text();
    c.dataFatur = dtpFaturamento->date();
    c.prazo = edtPrazo->text();
    c.modalidade = cboModalidade->currentIndex() == 1   ? QChar(u'A')
                   : cboModalidade->currentIndex() == 2 ? QChar(u'C')
                                                        : QChar();
    return c;
}

void TfrmORCompra::cmdConfirmarClick() {
    PedidosCompra::Cabecalho c = CabecalhoDoPainel();
    if (op != u'I') c.lido = lido_;
    switch (PedidosCompra::ConfereCabecalho(c)) {
    case PedidosCompra::CampoRecusado::Frete:
        edtFrete->setFocus();
        return;
    case PedidosCompra::CampoRecusado::Prazo:
        edtPrazo->setFocus();
        return;
    case PedidosCompra::CampoRecusado::Nenhum:
        break;
    }
    QList<PedidosCompra::Parcela> parcelas;
    for (int i = 0; i < lstParcelas->count(); ++i) {
        PedidosCompra::Parcela p;
        if (PedidosCompra::LeLinhaParcela(lstParcelas->item(i)->text(), p)) parcelas << p;
    }
    const int id =
        PedidosCompra::GravaOrdem(op == u'I' ? 0 : idAlterando_, c, cmdInserirParcela->isVisible(), parcelas);
    if (id == 0) return;
    MostraPainel(false);
    if (op == u'I') {
        grpSituacao->button(0)->setChecked(true);
        rgpSituacaoClick();
    }
    LocalizaOrdem(id);
}

void TfrmORCompra::cmdCancelarClick() {
    MostraPainel(false);
}

void TfrmORCompra::cmdApagarClick() {
    if (Linhas() == 0 || IdAtual() == 0) return;
    if (PedidosCompra::ApagaOuCancela(IdAtual(), SituacaoVista()) != PedidosCompra::Remocao::Nada)
        LocalizaOrdem(0);
}

void TfrmORCompra::cmdInserirItemClick() {
    const int id = IdAtual();
    if (id == 0) return;
    const bool feito = PedidosCompra::InsereItem(id, [] {
        QString mat_id;
        if (LocalizaMaterial(mat_id, QStringLiteral("b.mat_ativo=\"S\""), QString(), false, QString(), 0) !=
            u'L')
            return QString();
        return mat_id;
    });
    if (feito) LocalizaOrdem(id);
}

void TfrmORCompra::cmdRemoverItemClick() {
    const int id = IdAtual();
    if (PedidosCompra::RemoveItem(id, ItemAtual())) LocalizaOrdem(id);
}

void TfrmORCompra::Aprovar1Click() {
    if (Linhas() == 0) return;
    if (PedidosCompra::Aprova(IdAtual())) LocalizaOrdem(0);
}

void TfrmORCompra::RemoverAprovacao1Click() {
    if (Linhas() == 0) return;
    if (PedidosCompra::RemoveAprovacao(IdAtual())) LocalizaOrdem(0);
}

void TfrmORCompra::Faturar1Click() {
    if (Linhas() == 0 || LinhasItens() == 0) return;
    if (PedidosCompra::Fatura(IdAtual())) LocalizaOrdem(0);
}

void TfrmORCompra::DefinirTransportadora1Click() {
    const int id = IdAtual();
    QString atual;
    if (!PedidosCompra::PodeDefinirTransportadora(id, atual)) return;
    int p_id = 0;
    if (LocalizaCliente(p_id, QStringLiteral("a Transportadora:"), QStringLiteral("p_transportadora=\"S\""),
                        false) != u'L' ||
        p_id <= 0)
        return;
    if (PedidosCompra::DefineTransportadora(id, p_id, atual)) LocalizaOrdem(id);
}

void TfrmORCompra::DefinirTransportadoraMesmo1Click() {
    const int id = IdAtual();
    QString atual;
    if (!PedidosCompra::PodeDefinirTransportadora(id, atual)) return;
    if (PedidosCompra::DefineTransportadora(id, 0, atual)) LocalizaOrdem(id);
}

void TfrmORCompra::RecebimentoParcial1Click() {
    const int id = IdAtual(), item = ItemAtual();
    if (id == 0 || item == 0) return;
    const QChar antes = PedidosCompra::Situacao(id);
    const QChar depois = PedidosCompra::RecebimentoParcial(id, item);
    if (depois.isNull()) return;
    if (depois != antes) {
        LocalizaOrdem(0);
        return;
    }
    // Still partial: the same item stays selected and the receipts show their last row.
    const int linha = grdItens->currentIndex().row();
    CarregaItens();
    if (linha >= 0 && linha < LinhasItens())
        grdItens->setCurrentIndex(modeloItens_->index(linha, grdItens->currentIndex().column()));
    if (LinhasRecebimentos() > 0) grdRec->setCurrentIndex(modeloRec_->index(LinhasRecebimentos() - 1, 0));
}

void TfrmORCompra::RecebimentoTotal1Click() {
    if (IdAtual() == 0 || LinhasItens() == 0) return;
    if (!PedidosCompra::RecebimentoTotal(IdAtual()).isNull()) LocalizaOrdem(0);
}

void TfrmORCompra::RemoverRecebimento1Click() {
    if (ItemAtual() == 0) return;
    if (!PedidosCompra::RemoveRecebimento(IdAtual(), ItemAtual()).isNull()) LocalizaOrdem(0);
}

void TfrmORCompra::OrdemAtual1Click() {
    if (Linhas() == 0 || IdAtual() == 0) return;
    PedidosCompra::MostraOrdemAtual(IdAtual());
}

void TfrmORCompra::ListagemFaturadas1Click() {
    PedidosCompra::MostraListagemFaturadas();
}
