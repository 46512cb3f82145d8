#include "stock/frmfluxo.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// USU_CUST_FLU, "Visualizar Custos no Fluxo".
constexpr int DireitoCustosFluxo = 7;
constexpr int FluxoNota = 1;

ConsultaNotaFluxo& ConsultaInstalada() {
    static ConsultaNotaFluxo consulta;
    return consulta;
}

const QString Separador = QStringLiteral(
    "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --");

// The grid's columns in order: query column, title.
struct Coluna {
    const char* campo;
    const char* titulo;
};
constexpr Coluna Colunas[] = {
    {"MAT_ID", "Material"},
    {"MAT_DESCRICAO", "Descrição do Material"},
    {"FLU_DATA", "Data"},
    {"FLU_TIPO", "Tipo Doc"},
    {"FLU_DOC", "Id Doc."},
    {"FLU_DOC_NUM", "N° Doc."},
    {"FLU_QUANT", "Quant."},
    {"CUSTO_UNI", "Custo Uni."},
    {"FLU_CUSTO", "Custo Mov."},
    {"ESTOQUE", "Estoque"},
    {"FLU_SALDO_EST", "Saldo Estoque"},
    {"FLU_SALDO_TOT", "Saldo Total"},
    {"CUSTO_UNI_EST", "Custo Uni. Est."},
    {"FLU_CUSTO_TOT", "Custo Estoque"},
    {"P_ID", "Pessoa"},
    {"NOME_PESSOA", "Nome"},
};
const QStringList ColunasCusto = {"CUSTO_UNI", "FLU_CUSTO", "CUSTO_UNI_EST", "FLU_CUSTO_TOT"};

// The movement values shown "#,##0.00".
class VistaFluxo : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& indice, int papel) const override {
        const QVariant valor = QIdentityProxyModel::data(indice, papel);
        if (papel != Qt::DisplayRole || valor.isNull()) return valor;
        const auto* consulta = qobject_cast<const QSqlQueryModel*>(sourceModel());
        const QString campo = consulta ? consulta->record().fieldName(indice.column()).toUpper() : QString();
        if (campo == u"FLU_CUSTO" || campo == u"FLU_CUSTO_TOT") return FormataValorMilhar(valor.toDouble());
        return valor;
    }
};

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QToolButton* Glifo(QWidget* pai, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

// A document number typed into the filter: a whole number above 0.
bool NumeroDocumento(const QString& texto, int& numero) {
    return LeInteiroDigitado(texto, numero) && numero > 0;
}

QString Direita(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

QString Esquerda(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

} // namespace

ConsultaNotaFluxo InstalaConsultaNotaFluxo(ConsultaNotaFluxo consulta) {
    return std::exchange(ConsultaInstalada(), std::move(consulta));
}

const QStringList& TfrmFluxoNovo::TiposFluxo() {
    static const QStringList tipos = {QStringLiteral("1. Nota Fiscal"),
                                      QStringLiteral("2. Cancel. Nota Fiscal"),
                                      QStringLiteral("3. Produção"),
                                      QStringLiteral("4. Cancel Produção"),
                                      QStringLiteral("5. Desconfirm. Produção"),
                                      QStringLiteral("6. Reconfirm. Produção"),
                                      QStringLiteral("7. Requisição Interna"),
                                      QStringLiteral("8. Cancel Requisição Interna"),
                                      QStringLiteral("9. Cupom Fiscal"),
                                      QStringLiteral("10. Cancel Cupom Fiscal"),
                                      QStringLiteral("11. Transf. Interna"),
                                      QStringLiteral("12. Cancel Transf. Interna"),
                                      QStringLiteral("13. Troca Garantia"),
                                      QStringLiteral("14. Cancel Troca Garantia"),
                                      QStringLiteral("15. Reclassificacao Material"),
                                      QStringLiteral("16. Cancel Reclas. Material"),
                                      QStringLiteral("17. Transf. Remessa Estoque Próprio")};
    return tipos;
}

TfrmFluxoNovo::TfrmFluxoNovo(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFluxoNovo"));
    setWindowTitle(QStringLiteral("Fluxo de Estoque"));
    auto* principal = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* panP = new QGroupBox(QStringLiteral("Produto"), this);
    auto* gp = new QGridLayout(panP);
    cmdCons = Botao(panP, "cmdCons", QStringLiteral("Selecionar Produto"));
    cmdTP = Glifo(panP, "cmdTP", QStringLiteral("*"), QStringLiteral("Todos os produtos"));
    edtCodigo = new QLineEdit(panP);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setMaximumWidth(140);
    edtDe = new QLineEdit(panP);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setReadOnly(true);
    gp->addWidget(cmdCons, 0, 0);
    gp->addWidget(cmdTP, 0, 1);
    gp->addWidget(edtCodigo, 0, 2);
    gp->addWidget(edtDe, 0, 3);
    gp->addWidget(new QLabel(QStringLiteral("Visualizar a partir de "), panP), 1, 0);
    edtD = new QDateEdit(panP);
    edtD->setObjectName(QStringLiteral("edtD"));
    edtD->setCalendarPopup(true);
    edtD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    gp->addWidget(edtD, 1, 1, 1, 2);
    cboES = new QComboBox(panP);
    cboES->setObjectName(QStringLiteral("cboES"));
    cboES->addItems(
        {QStringLiteral("Entradas e Saídas"), QStringLiteral("Só Entradas"), QStringLiteral("Só Saídas")});
    cboEst = new QComboBox(panP);
    cboEst->setObjectName(QStringLiteral("cboEst"));
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(cboES);
    filtros->addWidget(cboEst, 1);
    gp->addLayout(filtros, 1, 3);
    auto* panDoc = new QHBoxLayout;
    panDoc->addWidget(new QLabel(QStringLiteral("N° Doc. de"), panP));
    edtDocI = new QLineEdit(panP);
    edtDocI->setObjectName(QStringLiteral("edtDocI"));
    edtDocF = new QLineEdit(panP);
    edtDocF->setObjectName(QStringLiteral("edtDocF"));
    for (auto* e : {edtDocI, edtDocF})
        e->setMaximumWidth(90);
    panDoc->addWidget(edtDocI);
    panDoc->addWidget(new QLabel(QStringLiteral("a"), panP));
    panDoc->addWidget(edtDocF);
    cmdFD = Botao(panP, "cmdFD", QStringLiteral("Filtragem pelo N° Doc."));
    panDoc->addWidget(cmdFD);
    panDoc->addStretch();
    gp->addLayout(panDoc, 2, 0, 1, 4);
    topo->addWidget(panP, 1);

    auto* panT = new QGroupBox(QStringLiteral("Tipos de Movimentação"), this);
    auto* gt = new QGridLayout(panT);
    clb = new QListWidget(panT);
    clb->setObjectName(QStringLiteral("clb"));
    clb->setFlow(QListView::TopToBottom);
    clb->setWrapping(true);
    clb->setResizeMode(QListView::Adjust);
    // Two columns of nine types.
    clb->setGridSize(QSize(255, 18));
    clb->setFixedSize(520, 9 * 18 + 20);
    clb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& tipo : TiposFluxo()) {
        auto* item = new QListWidgetItem(tipo, clb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    cmdMT = Glifo(panT, "cmdMT", QStringLiteral("✔"), QStringLiteral("Marcar todos"));
    SpeedButton2 = Glifo(panT, "SpeedButton2", QStringLiteral("✘"), QStringLiteral("Desmarcar todos"));
    gt->addWidget(clb, 0, 0, 2, 1);
    gt->addWidget(cmdMT, 0, 1);
    gt->addWidget(SpeedButton2, 1, 1);
    topo->addWidget(panT);
    principal->addLayout(topo);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    pp = new QMenu(this);
    pp->setObjectName(QStringLiteral("pp"));
    Consultar1 = pp->addAction(QStringLiteral("Consultar"));
    ExportarparaExcel1 = pp->addAction(QStringLiteral("Exportar para Excel"));
    principal->addWidget(grd, 1);
    vista_ = new VistaFluxo(this);

    auto* baixo = new QHBoxLayout;
    cmdE = Botao(this, "cmdE", QStringLiteral("Exibir\rCustos"));
    cmdRel = Botao(this, "cmdRel", QStringLiteral("Gerar Relatório"));
    cmdF = Botao(this, "cmdF", QStringLiteral("&Fechar"));
    rr = new QMenu(this);
    rr->setObjectName(QStringLiteral("rr"));
    ExtratodoPerodo1 = rr->addAction(QStringLiteral("Extrato do Período"));
    ConparaodeSaldo1 = rr->addAction(QStringLiteral("Conparação de Saldo"));
    ConsistnciaFluxoemrelaoaumadata1 =
        rr->addAction(QStringLiteral("Consistência Fluxo em relação a uma data"));
    baixo->addWidget(cmdE);
    baixo->addStretch();
    baixo->addWidget(cmdRel);
    baixo->addWidget(cmdF);
    principal->addLayout(baixo);

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmFluxoNovo::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    liga(cmdCons, &QPushButton::clicked, &TfrmFluxoNovo::cmdConsClick);
    liga(cmdTP, &QToolButton::clicked, &TfrmFluxoNovo::cmdTPClick);
    liga(cmdMT, &QToolButton::clicked, &TfrmFluxoNovo::cmdMTClick);
    liga(SpeedButton2, &QToolButton::clicked, &TfrmFluxoNovo::SpeedButton2Click);
    liga(cmdFD, &QPushButton::clicked, &TfrmFluxoNovo::cmdFDClick);
    liga(cmdE, &QPushButton::clicked, &TfrmFluxoNovo::cmdEClick);
    liga(cmdRel, &QPushButton::clicked, &TfrmFluxoNovo::cmdRelClick);
    liga(cmdF, &QPushButton::clicked, &TfrmFluxoNovo::cmdFClick);
    liga(Consultar1, &QAction::triggered, &TfrmFluxoNovo::Consultar1Click);
    liga(ExportarparaExcel1, &QAction::triggered, &TfrmFluxoNovo::ExportarparaExcel1Click);
    liga(ExtratodoPerodo1, &QAction::triggered, &TfrmFluxoNovo::ExtratodoPerodo1Click);
    liga(ConparaodeSaldo1, &QAction::triggered, &TfrmFluxoNovo::ConparaodeSaldo1Click);
    liga(ConsistnciaFluxoemrelaoaumadata1, &QAction::triggered,
         &TfrmFluxoNovo::ConsistnciaFluxoemrelaoaumadata1Click);
    liga(edtD, &QDateEdit::dateChanged, &TfrmFluxoNovo::Carrega);
    liga(cboES, &QComboBox::currentIndexChanged, &TfrmFluxoNovo::Carrega);
    liga(cboEst, &QComboBox::currentIndexChanged, &TfrmFluxoNovo::Carrega);
    connect(clb, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ExecutaProtegido([this, item] { clbClickCheck(item); }); });
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { pp->popup(grd->viewport()->mapToGlobal(p)); });

    FormCreate();
}

TfrmFluxoNovo::~TfrmFluxoNovo() = default;

template <typename Metodo> void TfrmFluxoNovo::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmFluxoNovo::FormCreate() {
    const QSignalBlocker bloqueioEst(cboEst);
    const QSignalBlocker bloqueioData(edtD);
    cboEst->addItem(QStringLiteral("Todos os Estoques"), 0);
    QStringList codigos;
    if (Bdfb)
        Bdfb->Consulta_Em_StringList(QStringLiteral("select est_id from estoques order by est_id"), &codigos);
    // The code rides along with each entry: "-1. ..." would read as stock 1 from its digits.
    for (const QString& codigo : codigos)
        cboEst->addItem(codigo + QStringLiteral(". ") + TdmoB::NomeEstoque(codigo.toInt()), codigo.toInt());
    edtD->setDate(HojeEmpresa());
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        resize(qMax(800, tela->availableGeometry().width() - 30), 640);
}

void TfrmFluxoNovo::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!criado_) {
        criado_ = true;
        // The product search runs at once, as "Selecionar Produto" would.
        Protegido(&TfrmFluxoNovo::cmdConsClick);
        return;
    }
    Protegido(&TfrmFluxoNovo::FormActivate);
}

void TfrmFluxoNovo::FormActivate() {
    Carrega();
}

void TfrmFluxoNovo::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F5) {
        Protegido(&TfrmFluxoNovo::PreencheDocumentosNotas);
        return;
    }
    QDialog::keyPressEvent(evento);
}

int TfrmFluxoNovo::EstoqueDaPosicao(int posicao) const {
    return cboEst->itemData(posicao).toInt();
}

QString TfrmFluxoNovo::EntradaEstoque(int est_id) const {
    for (int i = 1; i < cboEst->count(); ++i)
        if (EstoqueDaPosicao(i) == est_id) return cboEst->itemText(i);
    return {};
}

QString TfrmFluxoNovo::SQLLista() const {
    // The stock entry of each movement, as the list names it.
    QString estoque = QStringLiteral("case a.est_id");
    for (int i = 1; i < cboEst->count(); ++i)
        estoque += QStringLiteral(" when ") + NumeroSQL(EstoqueDaPosicao(i)) + QStringLiteral(" then cast(") +
                   TextoSQL(cboEst->itemText(i)) + QStringLiteral(" as varchar(60))");
    estoque =
        cboEst->count() > 1 ? estoque + QStringLiteral(" end") : QStringLiteral("cast(null as varchar(60))");
    QString sql =
        QStringLiteral(
            "select b.mat_id,b.mat_descricao,a.flu_data,a.flu_tipo,a.flu_doc,a.flu_doc_num,a.flu_quant,"
            "case when a.flu_quant=0 then 0 else a.flu_custo/abs(a.flu_quant) end as custo_uni,"
            "a.flu_custo,") +
        estoque +
        QStringLiteral(" as estoque,a.flu_saldo_est,a.flu_saldo_tot,case when a.flu_saldo_tot=0 then 0 else "
                       "a.flu_custo_tot/abs(a.flu_saldo_tot) end as custo_uni_est,a.flu_custo_tot,a.p_id,"
                       "coalesce(nullif(trim(c.p_apelido),\"\"),c.p_nome) as nome_pessoa,a.flu_id,a.est_id "
                       "from fluxo_novo a left join cliente c on a.p_id=c.p_id join materiais b on "
                       "a.mat_pk=b.mat_pk where a.flu_data>=") +
        DataSQL(edtD->date());
    const QString produto = edtCodigo->text().trimmed();
    if (!produto.isEmpty()) sql += QStringLiteral(" and b.mat_id=") + TextoSQL(produto);
    if (cboES->currentIndex() == SoEntradas) sql += QStringLiteral(" and a.flu_quant>0 ");
    if (cboES->currentIndex() == SoSaidas) sql += QStringLiteral(" and a.flu_quant<0 ");
    if (cboEst->currentIndex() > 0)
        sql += QStringLiteral(" and a.est_id=") + NumeroSQL(EstoqueDaPosicao(cboEst->currentIndex()));
    for (int i = 0; i < clb->count(); ++i)
        if (clb->item(i)->checkState() != Qt::Checked)
            sql += QStringLiteral(" and a.flu_tipo<>") + NumeroSQL(i + 1);
    if (filtroDoc_)
        sql += QStringLiteral(" and a.flu_doc>=") + NumeroSQL(docDe_) + QStringLiteral(" and a.flu_doc<=") +
               NumeroSQL(docAte_);
    return sql + QStringLiteral(" order by a.flu_data,a.flu_id");
}

void TfrmFluxoNovo::Carrega() {
    auto novo = TNQuery(SQLLista()).CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    vista_->setSourceModel(novo.get());
    if (grd->model() != vista_) grd->setModel(vista_);
    modelo_ = std::move(novo);
    AplicaColunas();
    if (vista_->rowCount() > 0) grd->setCurrentIndex(vista_->index(vista_->rowCount() - 1, 0));
}

void TfrmFluxoNovo::AplicaColunas() {
    const QSqlRecord registro = modelo_->record();
    for (int c = 0; c < registro.count(); ++c) {
        const QString nome = registro.fieldName(c).toUpper();
        bool mostra = false;
        for (const Coluna& coluna : Colunas)
            if (nome == QLatin1String(coluna.campo)) {
                modelo_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(coluna.titulo));
                mostra = true;
            }
        if (ColunasCusto.contains(nome)) mostra = custosVisiveis_;
        if (nome == u"MAT_DESCRICAO") mostra = edtCodigo->text().trimmed().isEmpty();
        grd->setColumnHidden(c, !mostra);
    }
    grd->resizeColumnsToContents();
}

QString TfrmFluxoNovo::Campo(int linha, const char* nome) const {
    if (!modelo_ || linha < 0 || linha >= modelo_->rowCount()) return {};
    return TextoDoValor(modelo_->record(linha).value(QLatin1String(nome))).trimmed();
}

void TfrmFluxoNovo::FiltraProduto(const QString& mat_id) {
    edtCodigo->setText(mat_id.trimmed());
    edtDe->setText(mat_id.trimmed().isEmpty() ? QString() : TdmoB::MATDESCRICAO(mat_id));
    Carrega();
}

void TfrmFluxoNovo::cmdConsClick() {
    QString id;
    if (LocalizaMaterial(id, QStringLiteral("b.mat_ativo=\"S\""), QStringLiteral("Selecione o Produto:"),
                         false, edtCodigo->text(), 0) != u'L')
        id.clear();
    FiltraProduto(id);
}

void TfrmFluxoNovo::cmdTPClick() {
    FiltraProduto({});
}

void TfrmFluxoNovo::clbClickCheck(QListWidgetItem*) {
    if (!marcando_) Carrega();
}

void TfrmFluxoNovo::MarcaTodos(bool marca) {
    marcando_ = true;
    for (int i = 0; i < clb->count(); ++i)
        clb->item(i)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    marcando_ = false;
    Carrega();
}

void TfrmFluxoNovo::cmdMTClick() {
    MarcaTodos(true);
}

void TfrmFluxoNovo::SpeedButton2Click() {
    MarcaTodos(false);
}

void TfrmFluxoNovo::cmdFDClick() {
    if (filtroDoc_) {
        for (QLineEdit* e : {edtDocI, edtDocF}) {
            e->setStyleSheet({});
            e->setReadOnly(false);
            e->clear();
        }
        filtroDoc_ = false;
        cmdFD->setText(QStringLiteral("Filtragem pelo N° Doc."));
        Carrega();
        return;
    }
    int de = 0, ate = 0;
    if (!NumeroDocumento(edtDocI->text(), de)) {
        MostraMensagem(QStringLiteral("N° Documento inicial inválido."));
        return;
    }
    if (edtDocF->text().trimmed().isEmpty()) edtDocF->setText(QString::number(de));
    if (!NumeroDocumento(edtDocF->text(), ate)) {
        MostraMensagem(QStringLiteral("N° Documento final inválido."));
        return;
    }
    if (ate < de) {
        MostraMensagem(QStringLiteral("N° Documento final menor que o inicial."));
        return;
    }
    // Grey marks the filter as active.
    for (QLineEdit* e : {edtDocI, edtDocF}) {
        e->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
        e->setReadOnly(true);
    }
    docDe_ = de;
    docAte_ = ate;
    filtroDoc_ = true;
    cmdFD->setText(QStringLiteral("Limpar Filtragem"));
    Carrega();
}

void TfrmFluxoNovo::cmdEClick() {
    if (!custosVisiveis_ && !TestaDireito(DireitoCustosFluxo)) return;
    custosVisiveis_ = !custosVisiveis_;
    cmdE->setText(custosVisiveis_ ? QStringLiteral("Ocultar\rCustos") : QStringLiteral("Exibir\rCustos"));
    if (modelo_) AplicaColunas();
}

void TfrmFluxoNovo::cmdRelClick() {
    rr->popup(cmdRel->mapToGlobal(QPoint(0, cmdRel->height())));
}

void TfrmFluxoNovo::Consultar1Click() {
    const int linha = grd->currentIndex().row();
    if (Campo(linha, "FLU_TIPO").toInt() != FluxoNota) return;
    const int not_id = Campo(linha, "FLU_DOC").toInt();
    const QDate data = modelo_->record(linha).value(QStringLiteral("FLU_DATA")).toDateTime().date();
    if (ConsultaInstalada()) ConsultaInstalada()(not_id, data.addDays(-5));
}

void TfrmFluxoNovo::ExportarparaExcel1Click() {
    grd->ParaPlanilha(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
}

void TfrmFluxoNovo::PreencheDocumentosNotas() {
    // One statement: each movement still missing them takes the note's number and person as they are
    // when it is written (0 for a note that has none or is gone).
    Bdfb->ExecSQL(
        QStringLiteral("update fluxo_novo a set p_id=coalesce((select b.p_id from notas b where "
                       "b.not_id=a.flu_doc),0),flu_doc_num=coalesce((select b.not_num from notas b "
                       "where b.not_id=a.flu_doc),0) where a.flu_tipo=1 and(a.flu_doc_num is null or "
                       "a.p_id is null)"));
    Carrega();
}

QStringList TfrmFluxoNovo::LinhasExtrato(QDate inicio, QDate fim) {
    {
        const QSignalBlocker bloqueio(edtD);
        edtD->setDate(inicio);
    }
    Carrega();
    const auto dataDa = [this](int linha) {
        return modelo_->record(linha).value(QStringLiteral("FLU_DATA")).toDateTime().date();
    };
    // The end day counts whole: a movement at any hour of it belongs to the period.
    if (modelo_->rowCount() == 0 || dataDa(0) > fim) {
        MostraMensagem(QStringLiteral("Nenhuma movimentação no período."));
        return {};
    }
    QStringList stl;
    stl << Bdfb->SelectUmValor(QStringLiteral("select pro_nome from config"));
    stl << QStringLiteral("Impressao em: ") + FormataDataHora(AgoraEmpresa());
    stl << QStringLiteral("Relatorio de Fluxo de Estoque           Periodo: de ") + FormataDataCurta(inicio) +
               QStringLiteral(" a ") + FormataDataCurta(fim);
    const QString produto = edtCodigo->text().trimmed();
    stl << (produto.isEmpty() ? QStringLiteral("Todos os Ítens")
                              : QStringLiteral("Ítem: ") + produto + QStringLiteral(" - ") + edtDe->text());
    stl << Separador;
    stl << QStringLiteral("Atencao: os seguintes tipos de movimentacao fazem parte desse relatorio.");
    for (int i = 0; i < clb->count(); ++i)
        if (clb->item(i)->checkState() == Qt::Checked) stl << QString(10, u' ') + clb->item(i)->text();
    if (cboES->currentIndex() == SoEntradas)
        stl << QString() << QStringLiteral("Atencao: apenas as ENTRADAS fazem parte desse relatorio.");
    if (cboES->currentIndex() == SoSaidas)
        stl << QString() << QStringLiteral("Atencao: apenas as SAIDAS fazem parte desse relatorio.");
    if (cboEst->currentIndex() > 0)
        stl << QString()
            << QStringLiteral("Atencao: apenas o seguinte estoque faz parte desse relatorio: ") +
                   cboEst->currentText();
    if (filtroDoc_)
        stl << QString()
            << QStringLiteral("Atencao: filtragem pelo Numero do Documento: de ") +
                   edtDocI->text().trimmed() + QStringLiteral(" a ") + edtDocF->text().trimmed() + u'.';
    stl << Separador;
    stl << QStringLiteral(
        "Item                 Data     Tipo Doc   Num Doc     Quant  Estoque          Saldo Est  "
        "Saldo Total");
    stl << Separador;
    for (int linha = 0; linha < modelo_->rowCount() && dataDa(linha) <= fim; ++linha)
        stl << Direita(Campo(linha, "MAT_ID"), 20) + u' ' + FormataDataCurta(dataDa(linha)) +
                   QStringLiteral("  ") + Esquerda(Campo(linha, "FLU_TIPO"), 7) + QStringLiteral("   ") +
                   Esquerda(Campo(linha, "FLU_DOC"), 7) + QStringLiteral("   ") +
                   Esquerda(Campo(linha, "FLU_QUANT"), 7) + QStringLiteral("  ") +
                   Direita(EntradaEstoque(Campo(linha, "EST_ID").toInt()), 15) + QStringLiteral("  ") +
                   Esquerda(Campo(linha, "FLU_SALDO_EST"), 9) + QStringLiteral("  ") +
                   Esquerda(Campo(linha, "FLU_SALDO_TOT"), 11);
    return stl;
}

void TfrmFluxoNovo::ExtratodoPerodo1Click() {
    const QDate hoje = HojeEmpresa();
    QDateTime inicio(hoje.addDays(-30), QTime(0, 0)), fim(hoje, QTime(0, 0));
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), inicio, fim)) return;
    const QStringList linhas = LinhasExtrato(inicio.date(), fim.date());
    if (!linhas.isEmpty()) UltimaListagem = TdmoB::TelaRelatorioWeb(linhas);
}

void TfrmFluxoNovo::ConparaodeSaldo1Click() {
    AbreFormModal(QStringLiteral("RelSaldoXFluxo"));
}

void TfrmFluxoNovo::ConsistnciaFluxoemrelaoaumadata1Click() {
    AbreFormModal(QStringLiteral("RelConsistenciaFluxo"));
}

void TfrmFluxoNovo::cmdFClick() {
    reject();
}
