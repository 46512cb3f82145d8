#include "reports/frmtp.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/frmestoque.h"
#include "reports/frmpreco.h"
#include "reports/rel_estoque_checagens.h"
#include "reports/tabela_produtos.h"
#include "shell/botoes_figura.h"
#include "stock/dmob_estoque.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int DireitoConsultarProdutos = 4;
constexpr int DireitoRedefinirValores = 10;

// The checklist collapses to one line and opens while the mouse is over it.
class ListaTipos : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void enterEvent(QEnterEvent* evento) override {
        setFixedSize(250, 200);
        raise();
        QListWidget::enterEvent(evento);
    }
    void leaveEvent(QEvent* evento) override {
        setFixedSize(154, 20);
        QListWidget::leaveEvent(evento);
    }
};

} // namespace

TfrmTP::TfrmTP(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmTP"));
    setWindowTitle(QStringLiteral("Tabela de Produtos"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(1024, 680);

    frmTopo1 = new TfrmTopo(this);
    frmTopo1->labTopo->setText(QStringLiteral("Tabela de Produtos"));
    frmTopo1->MostraOcultarInativos(true);
    frmTopo1->chb->setChecked(true);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    grd->installEventFilter(this);

    auto* radO = new QGroupBox(QStringLiteral("Ordenação por"), this);
    radO->setObjectName(QStringLiteral("radO"));
    radOCodigo = new QRadioButton(QStringLiteral("Código"), radO);
    radODescricao = new QRadioButton(QStringLiteral("Descrição"), radO);
    radOCodigo->setChecked(true);
    auto* ordem = new QHBoxLayout(radO);
    ordem->addWidget(radOCodigo);
    ordem->addWidget(radODescricao);

    cboTP1 = new ListaTipos(this);
    cboTP1->setObjectName(QStringLiteral("cboTP1"));
    cboTP1->setFixedSize(154, 20);
    for (const QString& tipo : ItensTiposProduto) {
        auto* item = new QListWidgetItem(tipo, cboTP1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    cmdCons = BotaoPapel(this, "cmdCons", QStringLiteral("Localizar Produto"), FiguraBusca,
                         QStyle::SP_FileDialogContentsView);
    cmdRC = BotaoPapel(this, "cmdRC", QStringLiteral("Redefinir Valores"), FiguraAltera, QStyle::SP_FileIcon);
    cmdL =
        BotaoPapel(this, "cmdL", QStringLiteral("Listagens"), FiguraListagem, QStyle::SP_FileDialogListView);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("&Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    auto* barra = new QHBoxLayout;
    barra->addWidget(radO);
    barra->addWidget(cboTP1, 0, Qt::AlignTop);
    barra->addStretch();
    barra->addWidget(cmdCons);
    barra->addWidget(cmdRC);
    barra->addWidget(cmdL);
    barra->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 4);
    tudo->addWidget(frmTopo1);
    tudo->addWidget(grd, 1);
    tudo->addLayout(barra);

    mnuGrade = new QMenu(this);
    Item(mnuGrade, "CadastrodoProduto1", QStringLiteral("Cadastro do Produto"),
         &TfrmTP::CadastrodoProduto1Click);
    Item(mnuGrade, "DetalharReserva1", QStringLiteral("Detalhar Reserva"), &TfrmTP::DetalharReserva1Click);

    mnuListagem1 = new QMenu(this);
    mnuListagem1->setObjectName(QStringLiteral("mnuListagem1"));
    QMenu* inventario = mnuListagem1->addMenu(QStringLiteral("Relatórios para Inventário"));
    Item(inventario, "Listagem1", QStringLiteral("Listagem"), &TfrmTP::Listagem1Click);
    Item(inventario, "Fichas1", QStringLiteral("Fichas"), &TfrmTP::Fichas1Click);
    Item(mnuListagem1, "SaldoEstoqueNormal1", QStringLiteral("Saldo Estoque Normal"),
         &TfrmTP::SaldoEstoqueNormal1Click);
    Item(mnuListagem1, "SaldoEstoqueNormalemCSV1", QStringLiteral("Saldo Estoque Normal em CSV"),
         &TfrmTP::SaldoEstoqueNormalemCSV1Click);
    const std::pair<const char*, const char*> umLugar[] = {
        {"SaldoEstoqueNoConforme1", "Saldo Estoque Não Conforme"},
        {"SaldoEstoqueAssistnciaTcnica1", "Saldo Estoque Assistência Técnica"},
        {"SaldoEstoqueEscrape1", "Saldo Estoque Escrape"},
        {"SaldoEstoqueAtivoImobilizado1", "Saldo Estoque Ativo Imobilizado"},
        {"SaldoEstoqueX1", "Saldo Estoque X"},
        {"SaldoEstoqueY1", "Saldo Estoque Y"},
        {"SaldoEstoqueZ1", "Saldo Estoque Z"},
        {"SaldoEstoqueEmp1", "Saldo Estoque Emp"}};
    for (const auto& [nome, caption] : umLugar) {
        auto* acao = mnuListagem1->addAction(QString::fromUtf8(caption));
        acao->setObjectName(QLatin1String(nome));
        const QString componente = QLatin1String(nome);
        connect(acao, &QAction::triggered, this, [this, componente] {
            ExecutaProtegido([this, componente] { SaldoEstoqueNoConforme1Click(componente); });
        });
    }
    Item(mnuListagem1, "SaldoConferncia1", QStringLiteral("Saldo Conferência"),
         &TfrmTP::SaldoConferncia1Click);
    Item(mnuListagem1, "SaldoEstoqueTotal1", QStringLiteral("Saldo Estoque Total"),
         &TfrmTP::SaldoEstoqueTotal1Click);
    Item(mnuListagem1, "ConsolidaodeReservaseCompras1", QStringLiteral("Consolidação de Reservas e Compras"),
         &TfrmTP::ConsolidaodeReservaseCompras1Click);
    Item(mnuListagem1, "SugestoCompras1", QStringLiteral("Sugestão Compras"), &TfrmTP::SugestoCompras1Click);
    Item(mnuListagem1, "SaldodeMatComEstoqueCrtico1",
         QStringLiteral("Listagem de Material com Estoque Crítico"),
         &TfrmTP::SaldodeMatComEstoqueCrtico1Click);
    Item(mnuListagem1, "SaldoEstoqueNormalCustoMdio1", QStringLiteral("Custo Médio"),
         &TfrmTP::SaldoEstoqueNormalCustoMdio1Click);
    Item(mnuListagem1, "Inventrio1", QStringLiteral("Inventário"), &TfrmTP::Inventrio1Click);
    Item(mnuListagem1, "InventrioPeloFluxodeEstoque1", QStringLiteral("Inventário Pelo Fluxo de Estoque"),
         &TfrmTP::InventrioPeloFluxodeEstoque1Click);
    Item(mnuListagem1, "xxxxx1", QStringLiteral("Inventário a partir do inicio do ano"),
         &TfrmTP::xxxxx1Click);
    Item(mnuListagem1, "InventrioporTempodeEstoque1", QStringLiteral("Inventário por Tempo de Estoque"),
         &TfrmTP::InventrioporTempodeEstoque1Click);
    Item(mnuListagem1, "SaldoEstoqueNormalPreodeVenda1",
         QStringLiteral("Preço de Venda \"COM\" IPI Embutido"), &TfrmTP::SaldoEstoqueNormalPreodeVenda1Click);
    Item(mnuListagem1, "PCP1", QStringLiteral("PCP"), &TfrmTP::PCP1Click)->setVisible(false);
    Item(mnuListagem1, "ListagemMateriaisPendentes1", QStringLiteral("Listagem Materiais Pendentes"),
         &TfrmTP::ListagemMateriaisPendentes1Click);
    Item(mnuListagem1, "ListagemdeMasemMovimentao1", QStringLiteral("Listagem de Material sem Movimentação"),
         &TfrmTP::ListagemdeMasemMovimentao1Click);
    Item(mnuListagem1, "ListagemMatEstoqueX1", QStringLiteral("Listagem Material Estoque <= X"),
         &TfrmTP::ListagemMatEstoqueX1Click);
    Item(mnuListagem1, "ListagemMatInativo1", QStringLiteral("Listagem Material Inativo"),
         &TfrmTP::ListagemMatInativo1Click);
    Item(mnuListagem1, "ListagemdeOrigensDivergentes1", QStringLiteral("Listagem de Origens Divergentes"),
         &TfrmTP::ListagemdeOrigensDivergentes1Click);
    Item(mnuListagem1, "ComparativodesaldoWebvesko1", QStringLiteral("Comparativo de saldo Webvesko"),
         &TfrmTP::ComparativodesaldoWebvesko1Click)
        ->setVisible(false);
    Item(mnuListagem1, "ComparativopedidosWebvesko1", QStringLiteral("Comparativo pedidos Webvesko"),
         &TfrmTP::ComparativopedidosWebvesko1Click)
        ->setVisible(false);

    connect(radOCodigo, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) Protegido(&TfrmTP::radOClick);
    });
    connect(radODescricao, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) Protegido(&TfrmTP::radOClick);
    });
    connect(cboTP1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (marcando_) return;
        const int linha = cboTP1->row(item);
        ExecutaProtegido([this, linha] { cboTP1ClickCheck(linha); });
    });
    connect(cmdCons, &QPushButton::clicked, this, [this] { Protegido(&TfrmTP::cmdConsClick); });
    connect(cmdRC, &QPushButton::clicked, this, [this] { Protegido(&TfrmTP::cmdRCClick); });
    connect(cmdL, &QPushButton::clicked, this, [this] { Protegido(&TfrmTP::cmdLClick); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] { Protegido(&TfrmTP::cmdRCClick); });
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { mnuGrade->popup(grd->viewport()->mapToGlobal(ponto)); });

    // FormCreate: every type checked (nothing loads yet), then the grid.
    modelo_ = std::make_unique<ModeloTabelaProdutos>();
    cboTP1->item(0)->setCheckState(Qt::Checked);
    cboTP1ClickCheck(0);
    for (const auto& [est, coluna] : {std::pair{3, ModeloTabelaProdutos::AssisTec},
                                      {4, ModeloTabelaProdutos::Escrape},
                                      {5, ModeloTabelaProdutos::EstX},
                                      {6, ModeloTabelaProdutos::EstY},
                                      {7, ModeloTabelaProdutos::EstZ}})
        modelo_->Titulos[coluna] = TdmoB::NomeEstoque(est);
    for (const auto& [est, nome] : {std::pair{3, "SaldoEstoqueAssistnciaTcnica1"},
                                    {4, "SaldoEstoqueEscrape1"},
                                    {5, "SaldoEstoqueX1"},
                                    {6, "SaldoEstoqueY1"},
                                    {7, "SaldoEstoqueZ1"}})
        ItemMenu(QLatin1String(nome))->setText(QStringLiteral("Saldo ") + TdmoB::NomeEstoque(est));
    grd->setModel(modelo_.get());
    const std::pair<int, int> larguras[] = {{0, 191}, {1, 278}, {2, 65}, {3, 50}, {4, 50}, {5, 50},
                                            {6, 50},  {7, 61},  {8, 71}, {9, 59}, {14, 37}};
    for (const auto& [coluna, largura] : larguras)
        grd->setColumnWidth(coluna, largura);
    ExecutaProtegido([this] { radOClick(); });
}

TfrmTP::~TfrmTP() {
    grd->setModel(nullptr);
}

template <typename Metodo> void TfrmTP::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

QAction* TfrmTP::Item(QMenu* menu, const char* nome, const QString& caption, void (TfrmTP::*metodo)()) {
    auto* acao = menu->addAction(caption);
    acao->setObjectName(QLatin1String(nome));
    connect(acao, &QAction::triggered, this, [this, metodo] { Protegido(metodo); });
    return acao;
}

QAction* TfrmTP::ItemMenu(const QString& nome) const {
    for (QMenu* menu : {mnuListagem1, mnuGrade})
        for (QAction* acao : menu->findChildren<QAction*>())
            if (acao->objectName() == nome) return acao;
    for (QAction* acao : mnuListagem1->actions())
        if (acao->menu())
            for (QAction* filho : acao->menu()->actions())
                if (filho->objectName() == nome) return filho;
    return nullptr;
}

void TfrmTP::FormActivate() {
    const bool grupo = EmpresaDoGrupoClientes();
    ItemMenu(QStringLiteral("ComparativodesaldoWebvesko1"))->setVisible(grupo);
    ItemMenu(QStringLiteral("ComparativopedidosWebvesko1"))->setVisible(grupo);
}

bool TfrmTP::PorDescricao() const {
    return radODescricao->isChecked();
}

QString TfrmTP::FiltroTiposProduto() const {
    std::vector<bool> marcados;
    for (int i = 0; i < cboTP1->count(); ++i)
        marcados.push_back(cboTP1->item(i)->checkState() == Qt::Checked);
    return ::FiltroTiposProduto(marcados);
}

void TfrmTP::CarregaGrade(bool recarregaReservado) {
    if (recarregaReservado) TdmoB::CarregaReservado();
    const QString sql = SelectTabelaProdutos(PorDescricao(), FiltroTiposProduto());
    modelo_->Abre(sql);
    if (Linhas() > 0) Seleciona(0);
}

void TfrmTP::radOClick() {
    CarregaGrade(true);
}

void TfrmTP::cboTP1ClickCheck(int item) {
    if (item == 0 && cboTP1->item(0)->checkState() == Qt::Checked) {
        marcando_ = true;
        for (int i = 1; i < cboTP1->count(); ++i)
            cboTP1->item(i)->setCheckState(Qt::Checked);
        marcando_ = false;
    }
    if (modelo_ && !modelo_->SQL().isEmpty()) radOClick();
}

int TfrmTP::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmTP::LinhaAtual() const {
    return ::LinhaAtual(*grd);
}

void TfrmTP::Seleciona(int linha) {
    PosicionaLinha(*grd, linha);
}

QString TfrmTP::CodigoDaLinha(int linha) const {
    return modelo_->CodigoDaLinha(linha);
}

void TfrmTP::cmdConsClick() {
    QString codigo;
    const QString filtro = frmTopo1->chb->isChecked() ? QStringLiteral("b.MAT_ATIVO=\"S\"") : QString();
    if (LocalizaMaterial(codigo, filtro, QString(), false, CodigoDaLinha(LinhaAtual()), 0) == u'A') return;
    if (!radOCodigo->isChecked()) radOCodigo->setChecked(true); // reloads the grid
    SelecionaCodigo(codigo.trimmed(), true);
}

void TfrmTP::SelecionaCodigo(const QString& codigo, bool porPosicao) {
    // The row is counted in the database, so only the rows up to it are read.
    const int posicao = porPosicao ? PosicaoNaTabelaProdutos(codigo, FiltroTiposProduto()) : -2;
    if (posicao >= 0 && LinhaExiste(*modelo_, posicao) && CodigoDaLinha(posicao) == codigo) {
        Seleciona(posicao);
        return;
    }
    for (int linha = 0; posicao != -1 && LinhaExiste(*modelo_, linha); ++linha)
        if (CodigoDaLinha(linha) == codigo) {
            Seleciona(linha);
            return;
        }
    grd->setCurrentIndex({}); // not listed: no row stands on it
}

void TfrmTP::cmdRCClick() {
    if (!TestaDireito(DireitoRedefinirValores)) return;
    if (Linhas() == 0 || LinhaAtual() < 0) return;
    const QString codigo = CodigoDaLinha(LinhaAtual());
    AbrePreco(codigo, CodigosTabelaProdutos(PorDescricao(), FiltroTiposProduto()));
    // Same statement, same committed quantities: the new prices show on the same product.
    CarregaGrade(false);
    SelecionaCodigo(codigo, !PorDescricao());
}

void TfrmTP::AbrePreco(const QString& codigo, const QStringList& codigos) {
    AbreFormModal([codigo, codigos]() -> std::unique_ptr<QDialog> {
        auto editor = std::make_unique<TfrmPreco>();
        editor->strMAT = codigos;
        editor->CarregaMaterial(codigo);
        return editor;
    });
}

void TfrmTP::CadastrodoProduto1Click() {
    if (!TestaDireito(DireitoConsultarProdutos)) return;
    if (LinhaAtual() < 0) return;
    const QString codigo = CodigoDaLinha(LinhaAtual());
    AbreFormModal(QStringLiteral("TfrmEstoque"), windowTitle(), [codigo](QDialog& formulario) {
        if (auto* cadastro = qobject_cast<TfrmEstoque*>(&formulario)) {
            cadastro->Mat_Consulta = codigo;
            cadastro->cmdConsClick();
        }
    });
}

void TfrmTP::cmdLClick() {
    mnuListagem1->popup(mapToGlobal(cmdL->geometry().topLeft() + QPoint(3, 45)));
}

void TfrmTP::SaldodeMatComEstoqueCrtico1Click() {
    RelEstoqueCritico(false);
}

bool TfrmTP::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == grd && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            Protegido(&TfrmTP::cmdRCClick);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmTP::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmTP::FormActivate);
}
