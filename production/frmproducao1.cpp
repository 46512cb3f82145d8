#include "production/frmproducao1.h"

#include "core/aborta.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmserie1.h"
#include "production/livro_producao.h"
#include "production/lotes_amarracao.h"
#include "production/lotes_cancelamento.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_criacao.h"
#include "production/lotes_desmonte.h"
#include "production/lotes_listagens.h"
#include "production/lotes_posse.h"
#include "production/lotes_quebra.h"
#include "shell/botoes_figura.h"
#include "taxrules/isencao_regras.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int DireitoListagens = 19; // USU_L_PROD

QString SemAtalho(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

QLineEdit* CampoLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmProducao1::TfrmProducao1(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmProducao1"));
    setWindowTitle(QStringLiteral("Controle de Lotes de Produção"));
    resize(1200, 760);
    MontaTela();
    MontaMenus();
}

TfrmProducao1::~TfrmProducao1() = default;

void TfrmProducao1::MontaTela() {
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Controle de Lotes de Produção"));

    pan1 = new QWidget(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    cmdInserir = BotaoPapel(pan1, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdDefinicaoNS = BotaoPapel(pan1, "cmdDefinicaoNS", QStringLiteral("Definição NS"), FiguraAltera,
                                QStyle::SP_FileDialogDetailedView);
    cmdAlterar = BotaoPapel(pan1, "cmdAlterar", QStringLiteral("Alterar"), FiguraAltera,
                            QStyle::SP_FileDialogDetailedView);
    cmdFechar =
        BotaoPapel(pan1, "cmdFechar", QStringLiteral("&Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    cmdReserva = BotaoPapel(pan1, "cmdReserva", QStringLiteral("Reserva"), FiguraConfirma,
                            QStyle::SP_DialogSaveButton);
    cmdConfirmar = BotaoPapel(pan1, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdListagens = BotaoPapel(pan1, "cmdListagens", QStringLiteral("Listagens"), FiguraListagem,
                              QStyle::SP_FileDialogListView);
    cmdSeparacao = BotaoPapel(pan1, "cmdSeparacao", QStringLiteral("Separação"), FiguraConfirma,
                              QStyle::SP_DialogSaveButton);
    cmdCancelar_Apagar = BotaoPapel(pan1, "cmdCancelar_Apagar", QStringLiteral("Cancelar"), FiguraRemove,
                                    QStyle::SP_TrashIcon);
    cmdApagar = BotaoPapel(pan1, "cmdApagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdFiltrar_Localizar = BotaoPapel(pan1, "cmdFiltrar_Localizar", QStringLiteral("Filtrar / Localizar"),
                                      FiguraBusca, QStyle::SP_FileDialogContentsView);

    radVisualizar_Lotes = new QGroupBox(QStringLiteral("Visualizar Lotes"), pan1);
    radVisualizar_Lotes->setObjectName(QStringLiteral("radVisualizar_Lotes"));
    grupoVisualizar = new QButtonGroup(radVisualizar_Lotes);
    auto* visoes = new QGridLayout(radVisualizar_Lotes);
    visoes->setContentsMargins(6, 2, 6, 2);
    const char* nomesVisoes[] = {"Com Pendência", "Reservados", "Confirmados", "Cancelados"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(nomesVisoes[i]), radVisualizar_Lotes);
        r->installEventFilter(this);
        grupoVisualizar->addButton(r, i);
        visoes->addWidget(r, i / 2, i % 2);
    }
    grupoVisualizar->button(int(VisaoLotes::Reservados))->setChecked(true);

    labLotes = new QLabel(QStringLiteral("Lotes"), pan1);
    radP = new QRadioButton(QStringLiteral("Descrição Produto"), pan1);
    radP->setObjectName(QStringLiteral("radP"));
    radP->setChecked(true);
    radC = new QRadioButton(QStringLiteral("Cliente"), pan1);
    radC->setObjectName(QStringLiteral("radC"));
    auto* colunas = new QButtonGroup(pan1);
    colunas->addButton(radP);
    colunas->addButton(radC);
    labV = new QLabel(QStringLiteral("Visualizar a partir de"), pan1);
    labV->setObjectName(QStringLiteral("labV"));
    cboV = new QDateEdit(pan1);
    cboV->setObjectName(QStringLiteral("cboV"));
    cboV->setCalendarPopup(true);
    cboV->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    labV->hide();
    cboV->hide();

    // One layout for every view: a button a view hides leaves its place empty, so no other button
    // slides into it, and deleting and cancelling never share a place.
    auto* botoes = new QGridLayout;
    QPushButton* ordem[2][6] = {
        {cmdInserir, cmdDefinicaoNS, cmdAlterar, cmdReserva, cmdSeparacao, cmdApagar},
        {cmdConfirmar, cmdListagens, cmdCancelar_Apagar, cmdFiltrar_Localizar, cmdFechar, nullptr}};
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 6; ++c) {
            QPushButton* b = ordem[l][c];
            if (!b) continue;
            QSizePolicy politica = b->sizePolicy();
            politica.setRetainSizeWhenHidden(true);
            b->setSizePolicy(politica);
            botoes->addWidget(b, l, c);
        }
    auto* escolhas = new QGridLayout;
    escolhas->addWidget(labLotes, 0, 0);
    escolhas->addWidget(radP, 0, 1);
    escolhas->addWidget(radC, 0, 2);
    escolhas->addWidget(labV, 1, 0, 1, 2);
    escolhas->addWidget(cboV, 1, 2);
    auto* topo = new QHBoxLayout(pan1);
    topo->setContentsMargins(8, 4, 8, 4);
    topo->addLayout(botoes);
    topo->addWidget(radVisualizar_Lotes);
    topo->addLayout(escolhas);
    topo->addStretch();

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setMouseTracking(true);
    grd->viewport()->setMouseTracking(true);
    grd->viewport()->installEventFilter(this);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    queItem = new ModeloListaLotes(this);
    queItem->setObjectName(QStringLiteral("queItem"));
    grd->setModel(queItem);
    grd->CorCampos << QStringLiteral("AUDITORIA");
    grd->CorValores << QStringLiteral("??");
    grd->CorCores << QString::number(0x0000FF);
    grd->CorFonte << QString::number(0xFFFFFF);

    pan2 = new QWidget(this);
    pan2->setObjectName(QStringLiteral("pan2"));
    edtDoc = CampoLeitura(pan2, "edtDoc");
    edtObs = CampoLeitura(pan2, "edtObs");
    edtV = CampoLeitura(pan2, "edtV");
    edtObs2 = CampoLeitura(pan2, "edtObs2");
    edtDoc->setMaximumWidth(120);
    edtV->setMaximumWidth(100);
    auto* notas = new QGridLayout(pan2);
    notas->setContentsMargins(8, 2, 8, 2);
    notas->addWidget(new QLabel(QStringLiteral("Documento / PCP"), pan2), 0, 0);
    notas->addWidget(new QLabel(QStringLiteral("Observações"), pan2), 0, 1);
    notas->addWidget(new QLabel(QStringLiteral("Versão"), pan2), 0, 2);
    notas->addWidget(edtDoc, 1, 0);
    notas->addWidget(edtObs, 1, 1);
    notas->addWidget(edtV, 1, 2);
    notas->addWidget(edtObs2, 2, 1);
    notas->setColumnStretch(1, 1);

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    tsReceita = new QWidget(pgc);
    tsReceita->setObjectName(QStringLiteral("tsReceita"));
    tsReceita->setMouseTracking(true);
    tsReceita->installEventFilter(this);
    pgc->addTab(tsReceita, QStringLiteral("Estrutura do Produto Industrializado"));
    grdI = new TZorbDBGrid(tsReceita);
    grdI->setObjectName(QStringLiteral("grdI"));
    grdI->setMouseTracking(true);
    grdI->viewport()->setMouseTracking(true);
    grdI->viewport()->installEventFilter(this);
    grdI->setContextMenuPolicy(Qt::CustomContextMenu);
    qR = new ModeloItensLote(this);
    qR->setObjectName(QStringLiteral("qR"));
    grdI->setModel(qR);
    pan = new QWidget(tsReceita);
    pan->setObjectName(QStringLiteral("pan"));
    cmdInserir_Item = BotaoPapel(pan, "cmdInserir_Item", QStringLiteral("Inserir Ítem"), FiguraInsere,
                                 QStyle::SP_FileDialogNewFolder);
    cmdTrocar_Item = BotaoPapel(pan, "cmdTrocar_Item", QStringLiteral("Trocar Ítem"), FiguraAltera,
                                QStyle::SP_BrowserReload);
    cmdRemover_Item = BotaoPapel(pan, "cmdRemover_Item", QStringLiteral("Remover Ítem(ns)"), FiguraRemove,
                                 QStyle::SP_TrashIcon);
    cmdCopiar_Estrutura = BotaoPapel(pan, "cmdCopiar_Estrutura", QStringLiteral("Copiar Estrutura"),
                                     FiguraInsere, QStyle::SP_FileDialogStart);
    auto* itens = new QHBoxLayout(pan);
    itens->setContentsMargins(0, 2, 0, 2);
    for (QPushButton* b : {cmdInserir_Item, cmdTrocar_Item, cmdRemover_Item, cmdCopiar_Estrutura})
        itens->addWidget(b);
    itens->addStretch();
    pan->hide();
    auto* pagina = new QVBoxLayout(tsReceita);
    pagina->setContentsMargins(2, 2, 2, 2);
    pagina->addWidget(grdI, 1);
    pagina->addWidget(pan);

    // The panels come and go with the pointer but keep their places: were the grids to move up and down
    // with them, a panel would come back under the pointer and take the click meant for the grid.
    for (QWidget* painel : {pan1, pan}) {
        QSizePolicy politica = painel->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        painel->setSizePolicy(politica);
    }

    auto* tela = new QVBoxLayout(this);
    tela->setContentsMargins(0, 0, 0, 4);
    tela->setSpacing(2);
    tela->addWidget(frmTopo);
    tela->addWidget(pan1);
    tela->addWidget(grd);
    tela->addWidget(pan2);
    tela->addWidget(pgc, 1);

    const auto protegido = [](auto acao) { return [acao] { ExecutaProtegido(acao); }; };
    connect(grupoVisualizar, &QButtonGroup::idClicked, this,
            protegido([this] { radVisualizar_LotesClick(); }));
    connect(cboV, &QDateEdit::dateChanged, this, protegido([this] { cboVChange(); }));
    connect(radP, &QRadioButton::toggled, this, protegido([this] { radPClick(); }));
    connect(cmdFechar, &QPushButton::clicked, this, protegido([this] { cmdFecharClick(); }));
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this, protegido([this] {
                if (rolagemLigada_) CarregaItens();
            }));
    connect(pgc, &QTabWidget::currentChanged, this, protegido([this] { CarregaItens(); }));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (!agora || agora->window() != this) return;
        focoCboV_ = agora == cboV || cboV->isAncestorOf(agora);
    });
}

QAction* TfrmProducao1::Acao(QMenu* menu, const QString& caption) {
    QAction* a = menu->addAction(caption);
    itens_.insert(SemAtalho(caption), a);
    return a;
}

QAction* TfrmProducao1::Item(const QString& caption) const {
    return itens_.value(caption);
}

void TfrmProducao1::Mostra(const QString& caption, bool mostra) {
    if (QAction* a = Item(caption)) a->setVisible(mostra);
}

void TfrmProducao1::Popup(QMenu* menu, QWidget* botao) {
    menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfrmProducao1::MontaMenus() {
    const auto submenu = [this](QMenu* m, const char* caption) {
        QMenu* s = m->addMenu(QString::fromUtf8(caption));
        itens_.insert(QString::fromUtf8(caption), s->menuAction());
        return s;
    };

    MontaMenusReserva();

    mnuDefinicaoNS = new QMenu(this);
    mnuDefinicaoNS->setObjectName(QStringLiteral("mnuDefinicaoNS"));
    connect(Acao(mnuDefinicaoNS, QStringLiteral("Definição de Números de Série dos Produtos")),
            &QAction::triggered, this, [this] {
                if (Linhas() > 0) ExecutaProtegido([this] { TdmoB::DefineNSLote(LoteSelecionado()); });
            });
    const auto ligaTela = [this](QMenu* m, const char* caption, void (*rotina)(TfrmProducao1&)) {
        connect(Acao(m, QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, rotina] { ExecutaProtegido([this, rotina] { rotina(*this); }); });
    };
    ligaTela(mnuDefinicaoNS, "Amarração Produto && Componentes", AmarracaoProdutoComponentes);
    ligaTela(mnuDefinicaoNS, "Amarração Produto && Componentes Limitada",
             AmarracaoProdutoComponentesLimitada);
    ligaTela(mnuDefinicaoNS, "Definir Outros Materiais Vinculados ao lote", OutrosMateriaisVinculadosAoLote);
    ligaTela(mnuDefinicaoNS, "Substituir Número de Série Ítem (mesmo material)", SubstituirNumeroSerie);
    mnuDefinicaoNS->addSeparator();
    connect(Acao(mnuDefinicaoNS, QStringLiteral("Redefinir observações das etiquetas")), &QAction::triggered,
            this, [this] { ExecutaProtegido([this] { Redefinirobservacoesdasetiquetas1Click(); }); });

    mnuListagens = new QMenu(this);
    mnuListagens->setObjectName(QStringLiteral("mnuListagens"));
    QAction* ordem = Acao(mnuListagens, QStringLiteral("Ordem Fabricação Lote Selecionado"));
    connect(ordem, &QAction::triggered, this, [this] {
        const VisaoLotes v = Visao();
        if (Linhas() > 0)
            ExecutaProtegido([this, v] {
                OrdemFabricacao(LoteSelecionado(),
                                v == VisaoLotes::ComPendencia || v == VisaoLotes::Reservados);
            });
    });
    connect(Acao(mnuListagens, QStringLiteral("Livro de Produção")), &QAction::triggered, this,
            [] { ExecutaProtegido(LivroProducao); });
    connect(Acao(mnuListagens, QStringLiteral("Checagem Lotes que não saíram")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { Lotesquenosaram1Click(); }); });
    connect(Acao(mnuListagens, QStringLiteral("Lotes Confirmados")), &QAction::triggered, this,
            [] { ExecutaProtegido(LotesConfirmados); });
    connect(Acao(mnuListagens, QStringLiteral("Listagem de lotes sem um NCM")), &QAction::triggered, this,
            [] { ExecutaProtegido(LotesSemNCM); });
    connect(Acao(mnuListagens, QStringLiteral("Conferir Rotinas WebVesko")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { ConferirRotinasWebVesko1Click(); }); });
    Mostra(QStringLiteral("Conferir Rotinas WebVesko"), false);

    mnuAlterar = new QMenu(this);
    mnuAlterar->setObjectName(QStringLiteral("mnuAlterar"));
    const auto liga = [this](QMenu* m, const char* caption, void (TfrmProducao1::*rotina)()) {
        connect(Acao(m, QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, rotina] { ExecutaProtegido([this, rotina] { (this->*rotina)(); }); });
    };
    liga(mnuAlterar, "Redefinir Cliente", &TfrmProducao1::RedefinirCliente1Click);
    liga(mnuAlterar, "Limpar Definição do Cliente", &TfrmProducao1::LimparDefinicaodoCliente1Click);
    liga(mnuAlterar, "Observações do Lote de Produção", &TfrmProducao1::ObservacoesdoLotedeProducao1Click);
    liga(mnuAlterar, "Definir Número do Documento / PCP", &TfrmProducao1::DefinirNumerodoDocumentoPCP1Click);
    liga(mnuAlterar, "Redefinir Lote Alpha", &TfrmProducao1::RedefinirLoteAlpha1Click);
    liga(mnuAlterar, "Redefinir Data de Validade", &TfrmProducao1::RedefinirDatadeValidade1Click);
    mnuAlterar->addSeparator();
    connect(Acao(mnuAlterar, QStringLiteral("Mudar Quantidade")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { MudarQuantidadeLote(*this); }); });
    connect(Acao(mnuAlterar, QStringLiteral("Desconfirmar Lote de Produção")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { DesconfirmarLote(*this); }); });
    QMenu* posse = submenu(mnuAlterar, "Posse");
    const std::pair<const char*, QString> posses[] = {
        {"Lote Próprio", QString()},
        {"Contratação de Serviço de Industrialização", LoteCodigos::PosseContratacao},
        {"Prestação de Serviço de Industrialização", LoteCodigos::PossePrestacao},
        {"Prestação de Serviço de Industrialização Virtual", LoteCodigos::PossePrestacaoVirtual}};
    for (const auto& [caption, letra] : posses)
        connect(Acao(posse, QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, letra] { ExecutaProtegido([this, letra] { DefinePosseLote(*this, letra); }); });
    QMenu* desmonte = submenu(mnuAlterar, "Desmonte");
    ligaTela(desmonte, "Acessar Desmonte", AcessarDesmonte);
    ligaTela(desmonte, "Gerar Listagem de Desmontes em Aberto", AcaoListagemDesmontesEmAberto);
    ligaTela(desmonte, "Confirmar Listagem de Desmontes", AcaoConfirmarListagemDesmontes);
    ligaTela(desmonte, "Gerar Listagem de Desmontes Confirmados", AcaoListagemDesmontesConfirmados);
    ligaTela(desmonte, "Desbloquear Listagem de Desmontes em Aberto", AcaoDesbloquearDesmontes);
    // The quality-control screen is opened by its name: it lives with the serial-number screens.
    connect(Acao(mnuAlterar, QStringLiteral("Controle de Qualidade")), &QAction::triggered, this, [this] {
        if (Linhas() > 0)
            ExecutaProtegido([this] { AbreFormModal(QStringLiteral("TfrmTeste"), windowTitle()); });
    });
    liga(mnuAlterar, "Auditoria Estoque Lote Selecionado",
         &TfrmProducao1::AuditoriaEstoqueNotaSelecionada1Click);
    liga(mnuAlterar, "Auditoria Estoque Período", &TfrmProducao1::Au1Click);
    mnuAlterar->addSeparator();
    liga(mnuAlterar, "Observações Detalhadas", &TfrmProducao1::ObservaesExtra1Click);
    liga(mnuAlterar, "Mudar Produto do Lote", &TfrmProducao1::MudarProdutodoLote1Click);
    liga(mnuAlterar, "Limpar Número do Documento / PCP", &TfrmProducao1::LimparNmerodoDocumentoPCP1Click);
    liga(mnuAlterar, "Alterar Data do Lote", &TfrmProducao1::AlterarDatadoLote1Click);
    liga(mnuAlterar, "Definir custo do serviço unitário", &TfrmProducao1::Definircustodoserviounitario1Click);
    ligaTela(mnuAlterar, "Quebrar Lote", QuebrarLote);
    ligaTela(mnuAlterar, "Carregar Arquivo de Amarração", CarregarArquivoAmarracao);
    mnuAlterar->addSeparator();
    QAction* excel = Acao(mnuAlterar, QStringLiteral("Exportar para Excel"));
    itens_.insert(QStringLiteral("Exportar Lotes para Excel"), excel);
    connect(excel, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { ExportarparaExcel2Click(); }); });

    mnuFiltrar = new QMenu(this);
    mnuFiltrar->setObjectName(QStringLiteral("mnuFiltrar"));
    const std::pair<const char*, void (TfrmProducao1::*)()> filtros[] = {
        {"Selecionar um Cliente", &TfrmProducao1::SelecionarumCliente1Click},
        {"Selecionar Lotes Sem Definição de Cliente",
         &TfrmProducao1::SelecionarLotesSemDefinicaodeCliente1Click},
        {"Selecionar Lotes pelo Número do Documento",
         &TfrmProducao1::SelecionarLotespeloNumerodoDocumento1Click},
        {"Visualizar Todos", &TfrmProducao1::VisualizarTodos1Click},
        {"Localizar Lote pelo Número", &TfrmProducao1::LocalizarLotepeloNumero1Click},
    };
    for (const auto& [caption, rotina] : filtros) {
        QAction* a = Acao(mnuFiltrar, QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this,
                [this, rotina] { ExecutaProtegido([this, rotina] { (this->*rotina)(); }); });
    }

    mnuRemoverItem = new QMenu(this);
    mnuRemoverItem->setObjectName(QStringLiteral("mnuRemoverItem"));
    liga(mnuRemoverItem, "Remover ítem selecionado", &TfrmProducao1::Removertemselecionado1Click);
    liga(mnuRemoverItem, "Remover todos os ítens do lote", &TfrmProducao1::Romovertodosostensdolote1Click);
    mnuCopiarEstrutura = new QMenu(this);
    mnuCopiarEstrutura->setObjectName(QStringLiteral("mnuCopiarEstrutura"));
    ligaTela(mnuCopiarEstrutura, "A partir de outro lote", CopiarEstruturaDeOutroLote);
    ligaTela(mnuCopiarEstrutura, "Informar notas de entrada", InformarNotasDeEntrada);
    liga(mnuCopiarEstrutura, "Importar Requisição", &TfrmProducao1::ImportarRequisicao1Click);

    connect(cmdTrocar_Item, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { cmdTrocar_ItemClick(); }); });
    connect(cmdInserir, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { InserirLote(*this); }); });
    connect(cmdInserir_Item, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { InserirItemLote(*this); }); });
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { ConfirmarLote(*this); }); });
    connect(cmdCancelar_Apagar, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { CancelarApagarLote(*this); }); });
    connect(cmdApagar, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { CancelarApagarLote(*this); }); });
    connect(cmdReserva, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { cmdReservaClick(); }); });
    connect(cmdSeparacao, &QPushButton::clicked, this, [this] {
        if (mnuSepPopup()) Popup(mnuSeparacao, cmdSeparacao);
    });
    connect(cmdDefinicaoNS, &QPushButton::clicked, this, [this] { Popup(mnuDefinicaoNS, cmdDefinicaoNS); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Popup(mnuAlterar, cmdAlterar); });
    connect(cmdFiltrar_Localizar, &QPushButton::clicked, this,
            [this] { Popup(mnuFiltrar, cmdFiltrar_Localizar); });
    connect(cmdListagens, &QPushButton::clicked, this, [this] {
        if (TestaDireito(DireitoListagens)) Popup(mnuListagens, cmdListagens);
    });
    connect(cmdRemover_Item, &QPushButton::clicked, this, [this] { Popup(mnuRemoverItem, cmdRemover_Item); });
    connect(cmdCopiar_Estrutura, &QPushButton::clicked, this,
            [this] { Popup(mnuCopiarEstrutura, cmdCopiar_Estrutura); });
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuAlterar->popup(grd->viewport()->mapToGlobal(p)); });
    connect(grdI, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (mnuSepPopup()) mnuSeparacao->popup(grdI->viewport()->mapToGlobal(p));
    });
}

void TfrmProducao1::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmProducao1::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    AlturaGrade();
}

void TfrmProducao1::AlturaGrade() {
    const int resto =
        height() - frmTopo->height() - pan1->sizeHint().height() - pan2->sizeHint().height() - 80;
    grd->setFixedHeight(qMax(60, static_cast<int>(resto * 0.35)));
}

void TfrmProducao1::keyPressEvent(QKeyEvent* evento) {
    // Escape leaves a menu or a field, never the whole screen with its lots: "Fechar" closes it.
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    if (evento->key() == Qt::Key_F8) {
        evento->accept();
        ExecutaProtegido([this] { ImportaPedidoWeb(); });
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TfrmProducao1::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    if (tipo == QEvent::MouseMove || tipo == QEvent::Enter) {
        if (objeto == grd->viewport())
            ExecutaProtegido([this] { MouseSobreLotes(); });
        else if (objeto == tsReceita || objeto == grdI->viewport())
            ExecutaProtegido([this] { MouseSobreItens(); });
    } else if (tipo == QEvent::FocusIn || tipo == QEvent::FocusOut) {
        if (auto* b = qobject_cast<QAbstractButton*>(objeto); b && grupoVisualizar->buttons().contains(b))
            rad_selecionado = tipo == QEvent::FocusIn;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmProducao1::cmdFecharClick() {
    qR->clear();
    queItem->clear();
    itensCarregados_ = false;
    reject();
}

void TfrmProducao1::FormActivate() {
    CarregaLotes(false);
    if (Linhas() == 0) {
        DefineVisao(VisaoLotes::ComPendencia);
        CarregaLotes(false);
        if (Linhas() == 0) {
            DefineVisao(VisaoLotes::Confirmados);
            CarregaLotes(false);
        }
    }
    CarregaItens();
    radPClick();
    AlturaGrade();
    Mostra(QStringLiteral("Conferir Rotinas WebVesko"), isencao_pc::GrupoVesko());
}

void TfrmProducao1::radPClick() {
    const bool produto = radP->isChecked();
    const QSqlRecord r = queItem->record();
    for (const char* campo : {"MAT_DESCRICAO"})
        if (const int i = r.indexOf(campo); i >= 0) grd->setColumnHidden(i, !produto);
    for (const char* campo : {"P_ID", "P_NOME"})
        if (const int i = r.indexOf(campo); i >= 0) grd->setColumnHidden(i, produto);
}
