#include "notes/frmnotas.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/relogio_empresa.h"
#include "core/rotina_em_curso.h"
#include "core/servicossistema.h"
#include "core/tab_cliente.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/nfce.h"
#include "notes/acoes_nota.h"
#include "notes/comprovante_tef.h"
#include "notes/contabil_nota.h"
#include "notes/contabil_nota_transporte.h"
#include "notes/contas_nota.h"
#include "notes/correcoes_nota.h"
#include "notes/declaracao_exportacao.h"
#include "notes/estoque_nota.h"
#include "notes/impostos_notas_antigas.h"
#include "notes/impressao_nota.h"
#include "notes/nota_series.h"
#include "notes/numeros_nota.h"
#include "notes/pendencias.h"
#include "notes/tef_discado.h"
#include "notes/xml_nota_arquivos.h"
#include "notes/xml_secundario.h"
#include "shell/menuprincipal.h"
#include "taxrules/cfop.h"
#include "taxrules/isencao_regras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int DireitoConsultaEntradas = 25; // USU_C_NF_E
constexpr int DireitoConsultaSaidas = 26;   // USU_C_NF_S

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setIcon(pai->style()->standardIcon(figura));
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

QListWidget* ListaMarcada(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* l = new QListWidget(pai);
    l->setObjectName(QLatin1String(nome));
    for (const QString& t : itens) {
        auto* item = new QListWidgetItem(t, l);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    l->setFixedSize(l->sizeHintForColumn(0) + 12, 4 * l->sizeHintForRow(0) + 6);
    return l;
}

void Marca(QListWidget* l, int i, bool marcado) {
    const QSignalBlocker bloqueio(l);
    l->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

QString SemAtalho(QString caption) {
    return caption.remove(u'&');
}

void CorPainel(QWidget* painel, const QColor& cor) {
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::WindowText, Qt::white);
    painel->setAutoFillBackground(true);
    painel->setPalette(p);
}

} // namespace

TfrmNotaS::TfrmNotaS(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotaS"));
    setWindowTitle(QStringLiteral("Notas Fiscais "));
    resize(1200, 760);
    MontaTela();
    MontaMenus();
    InstalaTeclas();
    ExecutaProtegido([this] { FormCreate(); });
}

TfrmNotaS::~TfrmNotaS() {
    delete str_pedido;
}

void TfrmNotaS::MontaTela() {
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Notas Fiscais: Lançamento e Emissão"));

    cmdNovo = Botao(this, "cmdNovo", QStringLiteral("Opções de Nota Fiscal"), QStyle::SP_FileDialogNewFolder);
    cmdR = Botao(this, "cmdR", QStringLiteral("Reserva"), QStyle::SP_DialogSaveButton);
    cmdTN = Botao(this, "cmdTN", QStringLiteral("Transformar em Nota"), QStyle::SP_DialogApplyButton);
    cmdProd = Botao(this, "cmdProd", QStringLiteral("Produção"), QStyle::SP_ComputerIcon);
    cmdF = Botao(this, "cmdF", QStringLiteral("&Fechar"), QStyle::SP_DialogCloseButton);
    cmdFil = Botao(this, "cmdFil", QStringLiteral("Filtrar Nota"), QStyle::SP_FileDialogContentsView);
    cbo = Combo(this, "cbo",
                {QStringLiteral("Orçamentos"), QStringLiteral("Notas"), QStringLiteral("Notas Canceladas")});
    cboES = Combo(
        this, "cboES",
        {QStringLiteral("Entradas e Saídas"), QStringLiteral("Só Entradas"), QStringLiteral("Só Saídas")});
    cboEL = Combo(this, "cboEL",
                  {QStringLiteral("Emitidas e Lançadas"), QStringLiteral("Só Emitidas"),
                   QStringLiteral("Só Lançadas")});

    panD = new QWidget(this);
    panD->setObjectName(QStringLiteral("panD"));
    edtD = new QDateEdit(panD);
    edtD->setObjectName(QStringLiteral("edtD"));
    edtD->setCalendarPopup(true);
    edtD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* linhaD = new QHBoxLayout(panD);
    linhaD->setContentsMargins(6, 3, 6, 3);
    linhaD->addWidget(new QLabel(QStringLiteral(" Visualizar a partir de "), panD));
    linhaD->addWidget(edtD);
    CorPainel(panD, QColor(0, 0, 160));

    labES = new QLabel(this);
    labES->setObjectName(QStringLiteral("labES"));
    labCT = new QLabel(this);
    labCT->setObjectName(QStringLiteral("labCT"));
    QFont destaque = labES->font();
    destaque.setBold(true);
    destaque.setPointSize(destaque.pointSize() + 3);
    labES->setFont(destaque);
    labCT->setFont(destaque);
    // A long operation caption is cut at the window's edge instead of widening the window past the screen.
    labCT->setMinimumWidth(1);

    chbOFF = new QCheckBox(QStringLiteral("Habilitar NFC-e Off-line"), this);
    chbOFF->setObjectName(QStringLiteral("chbOFF"));
    chbOFF->hide();
    chbAbrirDanfe = new QCheckBox(QStringLiteral("Abrir Pdf Danfe "), this);
    chbAbrirDanfe->setObjectName(QStringLiteral("chbAbrirDanfe"));
    chbAbrirDanfe->setChecked(true);

    for (QComboBox* c : {cbo, cboES, cboEL})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* botoes = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdNovo, cmdR, cmdTN, cmdFil, cmdProd})
        botoes->addWidget(w);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    auto* rotulos = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cbo, cboES, cboEL, panD})
        rotulos->addWidget(w);
    rotulos->addSpacing(20);
    rotulos->addWidget(chbOFF);
    rotulos->addWidget(chbAbrirDanfe);
    rotulos->addStretch();
    rotulos->addWidget(labES);
    rotulos->addSpacing(20);
    rotulos->addWidget(labCT);

    // The grid and the filter panel share one area: the mouse brings either to the front.
    auto* corpo = new QWidget(this);
    corpo->setObjectName(QStringLiteral("corpo"));
    grd = new TZorbDBGrid(corpo);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setMouseTracking(true);
    grd->viewport()->setMouseTracking(true);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    qG = new ModeloListaNotas(this);
    grd->setModel(qG);

    panF = new QGroupBox(QStringLiteral("FILTRAGEM DE NOTAS FISCAIS"), corpo);
    panF->setObjectName(QStringLiteral("panF"));
    panF->setMouseTracking(true);
    panF->setAutoFillBackground(true);
    radFC = new QButtonGroup(panF);
    auto* todas = new QRadioButton(QStringLiteral("Todas"), panF);
    auto* daPessoa = new QRadioButton(QStringLiteral("Da Pessoa Selecionada"), panF);
    radFC->addButton(todas, 0);
    radFC->addButton(daPessoa, 1);
    todas->setChecked(true);
    cmdFC = Botao(panF, "cmdFC", QStringLiteral("Selecionar Pessoa"), QStyle::SP_FileDialogContentsView);
    labFC = new QLabel(QStringLiteral("Pessoa"), panF);
    edtFC = new QLineEdit(panF);
    edtFC->setObjectName(QStringLiteral("edtFC"));
    edtFC->setReadOnly(true);
    edtFC->setMaximumWidth(80);
    edtNFC = new QLineEdit(panF);
    edtNFC->setObjectName(QStringLiteral("edtNFC"));
    edtNFC->setReadOnly(true);
    clb1 = ListaMarcada(panF, "clb1",
                        {QStringLiteral("Compra"), QStringLiteral("Venda"), QStringLiteral("Transferência"),
                         QStringLiteral("Industrialização")});
    clb2 = ListaMarcada(panF, "clb2",
                        {QStringLiteral("Conserto e Reposição"), QStringLiteral("Entrega Futura"),
                         QStringLiteral("Devolução de Compra"), QStringLiteral("Outras")});
    clb3 = ListaMarcada(panF, "clb3",
                        {QStringLiteral("Devolução de Venda"), QStringLiteral("Demonstração"),
                         QStringLiteral("Consignação"), QStringLiteral("Só em Trânsito")});
    Marca(clb3, 3, false);
    cmdLTO = Botao(panF, "cmdLTO", QStringLiteral("Localizar Texto Observação"),
                   QStyle::SP_FileDialogContentsView);
    auto* pessoa = new QVBoxLayout;
    pessoa->addWidget(todas);
    pessoa->addWidget(daPessoa);
    auto* linhaPessoa = new QHBoxLayout;
    linhaPessoa->addWidget(labFC);
    linhaPessoa->addWidget(edtFC);
    pessoa->addLayout(linhaPessoa);
    pessoa->addWidget(edtNFC);
    pessoa->addWidget(cmdFC);
    auto* filtro = new QHBoxLayout(panF);
    filtro->addLayout(pessoa);
    filtro->addWidget(clb1);
    filtro->addWidget(clb2);
    filtro->addWidget(clb3);
    filtro->addWidget(cmdLTO, 0, Qt::AlignBottom);
    MostraFiltroPessoa(false);
    panF->adjustSize();

    auto* tela = new QVBoxLayout(this);
    tela->setContentsMargins(0, 0, 0, 6);
    tela->addWidget(frmTopo);
    auto* miolo = new QVBoxLayout;
    miolo->setContentsMargins(25, 4, 25, 0);
    miolo->addLayout(botoes);
    miolo->addLayout(rotulos);
    miolo->addWidget(corpo, 1);
    tela->addLayout(miolo, 1);
    corpo->installEventFilter(this);
    panF->installEventFilter(this);
    grd->viewport()->installEventFilter(this);
    grd->installEventFilter(this);
    for (QListWidget* l : {clb1, clb2, clb3})
        l->installEventFilter(this);

    PedAuto = new QTimer(this);
    PedAuto->setObjectName(QStringLiteral("PedAuto"));
    PedAuto->setInterval(30000);
    connect(PedAuto, &QTimer::timeout, this, [this] { ExecutaProtegido([this] { PedAutoTimer(); }); });

    const auto protegido = [](auto acao) { return [acao] { ExecutaProtegido(acao); }; };
    connect(cbo, &QComboBox::activated, this, protegido([this] { cboChange(cbo); }));
    connect(cboES, &QComboBox::activated, this, protegido([this] { cboELChange(); }));
    connect(cboEL, &QComboBox::activated, this, protegido([this] { cboELChange(); }));
    connect(edtD, &QDateEdit::dateChanged, this, protegido([this] { cboChange(edtD); }));
    connect(cmdNovo, &QPushButton::clicked, this, protegido([this] { cmdNovoClick(); }));
    connect(cmdR, &QPushButton::clicked, this, protegido([this] { cmdRClick(); }));
    connect(cmdFil, &QPushButton::clicked, this, protegido([this] { cmdFilClick(); }));
    connect(cmdF, &QPushButton::clicked, this, protegido([this] { cmdFClick(); }));
    connect(cmdFC, &QPushButton::clicked, this, protegido([this] { cmdFCClick(); }));
    connect(radFC, &QButtonGroup::idClicked, this, protegido([this] { radFCClick(); }));
    connect(cmdTN, &QPushButton::clicked, this, protegido([this] { cmdTNClick(); }));
    connect(cmdProd, &QPushButton::clicked, this, protegido([this] { NotaS::cmdProdClick(windowTitle()); }));
    connect(cmdLTO, &QPushButton::clicked, this, protegido([] { NotaS::cmdLTOClick(); }));
    for (QListWidget* l : {clb1, clb2, clb3})
        connect(l, &QListWidget::itemChanged, this, [this, l](QListWidgetItem* item) {
            ExecutaProtegido([&] { clb1ClickCheck(l, l->row(item)); });
        });
    connect(grd, &QAbstractItemView::doubleClicked, this, protegido([this] { grdDblClick(); }));
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(grd->viewport()->mapToGlobal(p)); });
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            protegido([this] { qGAfterScroll(); }));
    // The header forgets the order and the hidden columns whenever the query runs again.
    connect(qG, &QAbstractItemModel::modelReset, this,
            [this] { OrdenaColunasNotas(*grd, cbo->currentIndex() == int(TipoListaNotas::Notas)); });
}

QAction* TfrmNotaS::Acao(QMenu* menu, const QString& caption) {
    QAction* a = menu->addAction(caption);
    itens_.insert(SemAtalho(caption), a);
    return a;
}

QAction* TfrmNotaS::Item(const QString& caption) const {
    return itens_.value(caption);
}

void TfrmNotaS::Mostra(const QString& caption, bool mostra) {
    if (QAction* a = Item(caption)) a->setVisible(mostra);
}

void TfrmNotaS::MontaMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto submenu = [this](QMenu* m, const char* caption) {
        QMenu* s = m->addMenu(QString::fromUtf8(caption));
        itens_.insert(QString::fromUtf8(caption), s->menuAction());
        return s;
    };
    // An item whose routine runs protected.
    const auto liga = [this](QMenu* menu, const char* caption, std::function<void()> rotina) {
        QAction* a = Acao(menu, QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [rotina] { ExecutaProtegido(rotina); });
        return a;
    };
    // The same on the current note; a routine answering true changed the list, rebuilt on the note.
    const auto ligaLista = [this, liga](QMenu* menu, const char* caption, std::function<bool(int)> rotina) {
        return liga(menu, caption, [this, rotina] {
            const int id = NotaSelecionada();
            if (rotina(id)) Reposiciona(id);
        });
    };
    QMenu* m = PopupMenu1;
    MontaMenusOperacoes(m);
    m->addSeparator();
    ConsultaSelecionado =
        liga(m, "Consultar Orçamento Selecionado", [this] { CONSULTAR_ALTERAR(ConsultaSelecionado); });
    itens_.insert(QStringLiteral("Consultar Nota Selecionada"), ConsultaSelecionado);
    mnuA = liga(m, "Alterar Orçamento Selecionado", [this] { CONSULTAR_ALTERAR(mnuA); });
    liga(m, "Apagar Orçamento Selecionado", [this] { mnuEClick(); });
    liga(m, "Apagar todos os Orçamentos", [this] { mnuETodosClick(); });
    QMenu* processo = submenu(m, "Remessa / Industrialização");
    liga(processo, "Consultar Número do Processo do Orçamento Selecionado",
         [this] { NotaS::ConsultarNmerodoProcesso1Click(NotaSelecionada()); });
    ligaLista(processo, "Limpar Número do Processo do Orçamento Selecionado",
              NotaS::LimparNmerodoProcesso1Click);
    liga(m, "Transformar em Nota Deixando em  TRÂNSITO", [this] { ransformaremNotaDeixandoem1Click(); });
    m->addSeparator();
    QMenu* config = submenu(m, "Configurações NFe/NFC-e");
    const std::pair<const char*, void (*)()> numeros[] = {
        {"Consultar próximo número de NFe", NotaS::Consultarproximonmerodenotafiscal1Click},
        {"Consultar próximo número de NFCe", NotaS::ConsultarprximonmerodeNFCe1Click},
        {"Redefinir próximo número de NFe", NotaS::Redefinirprximonmerodenotafiscal1Click},
        {"Redefinir próximo número de NFCe", NotaS::RedefinirprximonmerodeNFe1Click},
    };
    for (const auto& [caption, rotina] : numeros) {
        QAction* a = Acao(config, QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, rotina] {
            ExecutaProtegido(rotina);
            Reposiciona(NotaSelecionada());
        });
    }
    liga(m, "Preencher Códigos de Integração Contabil Retroativos",
         NotaS::PreencherCdigosdeIntegraoContabilRetroativos1Click);
    liga(m, "Marcar nota com retenção de Pis e Cofins",
         [this] { NotaS::MarcarnotacomretenodePiseCofins1Click(NotaSelecionada()); });
    liga(m, "Remover Certificado Digital", [this] { RemoverCertificadoDigital(); });
    liga(config, "Preencher Chave de Acesso de Notas Antigas", NotaS::Preencher1Click);
    // F11's import with its own entry, the key shown beside it: a key nobody can see is never found.
    QAction* xmlRecebido =
        liga(config, "Importar XML de NF-e Recebida", [this] { ImportaXMLNFe(0, {}, 0, false, {}); });
    xmlRecebido->setShortcut(QKeySequence(Qt::Key_F11));
    xmlRecebido->setShortcutContext(Qt::WidgetShortcut);
    liga(config, "Importar Lote XML", [this] { ImportarLoteXML1Click(); });
    QMenu* configuracoes = submenu(m, "Configurações");
    liga(configuracoes, "Checagem de Usuário", [this] { NotaS::ChecagemdeUsurio1Click(NotaSelecionada()); });
    liga(configuracoes, "Devolver lote de notas fiscais", [this] { Devolverlotedenotasfiscais1Click(); });
    ligaLista(configuracoes, "Unir Lançamento de NF", NotaS::UnirLanamentodeNF1Click);
    liga(configuracoes, "Preencher campos de impostos das notas antigas",
         NotaS::PreencheImpostosNotasAntigas);
    liga(configuracoes, "Preencher campos de impostos das notas antigas - Importações", NotaS::xxxx1Click);
    liga(configuracoes, "Reprocessar PIS e COFINS simulado", [this] {
        NotaS::ReprocessarPISeCOFINSsimulado1Click([this](const QString& c) { setWindowTitle(c); });
    });
    liga(m, "Acessar Parcelas", [this] {
        NotaS::AcessarParcelas1Click(NotaSelecionada(),
                                     cbo->currentIndex() == int(TipoListaNotas::Orcamentos), labCT->text());
    });
    ligaLista(m, "Alterar Forma de Pagamento", NotaS::AlterarFormadePagamento1Click);
    QMenu* estoque = submenu(m, "Estoque de Movimentação");
    ligaLista(estoque, "Alterar Estoque de Movimentação", NotaS::AlterarEstoquedeMovimentao1Click);
    ligaLista(estoque, "Limpar Estoque de Movimentação", NotaS::LimparEstoquedeMovimentao1Click);
    ligaLista(estoque, "Movimentar estoque de nota em TRÂNSITO", [](int id) {
        NotaS::Movimentarestoquedenotasemmovimentao1Click(id);
        return id != 0;
    });
    liga(estoque, "Movimentar estoque de nota em TRÂNSITO (todas)", [this] {
        if (Linhas() == 0) return;
        QList<int> ids;
        for (int i = 0; i < Linhas(); ++i)
            ids << qG->record(i).value(QStringLiteral("NOT_ID")).toInt();
        NotaS::MovimentarestoquedenotaemTRNSITO1Click(ids);
        Reposiciona(ids.last());
    });
    liga(estoque, "Gerar Requisição de Saídas em trânsito", [this] {
        const QDateTime hoje = QDateTime(HojeEmpresa(), QTime());
        GeraRequisicaoTransito(QString(), hoje, hoje);
    });
    ligaLista(m, "Informar entrada de Importação em Trânsito", [this](int id) {
        return NotaS::InformarentradadeImportaoemTrnsito1Click(id, cbo->currentIndex() ==
                                                                       int(TipoListaNotas::Notas));
    });
    ligaLista(m, "Auditoria Estoque Nota Selecionada", [](int id) {
        NotaS::AuditoriaEstoque1Click(id);
        return id != 0;
    });
    liga(m, "Auditoria Fluxo da NF Selecionada", NotaS::AuditoriaFluxodaNFSelecionada1Click);
    liga(m, "Definir dados de transporte",
         [this] { NotaS::Definirdadosdetransporte1Click(NotaSelecionada()); });
    m->addSeparator();
    liga(m, "Transmitir NFe", [this] { TransmiteNota(NotaSelecionada()); });
    liga(m, "Buscar NFe", [this] {
        if (Linhas() > 0) BuscaNota(NotaSelecionada());
    });
    liga(m, "Verifica Status NFe", [this] { VerificaStatusNFe(NotaSelecionada()); });
    liga(m, "Alterar Orçamento para  SVC (SEFAZ Virtual de Contingência)",
         [this] { AlterarparaContingenciaSVC(NotaSelecionada()); });
    liga(m, "Transmitir NFC-e(s) Off pendentes", [this] { TransmitirNFCesOffPendentes(); });
    liga(m, "Identifica Denegadas", [this] { IdentificaDenegadas(); });
    liga(m, "Cancelar Nota Fiscal Selecionada", [this] { CancelarNotaFiscal(NotaSelecionada()); });
    liga(m, "Descancelar Nota Fiscal Selecionada", [this] { DescancelarNotaFiscal(NotaSelecionada()); });
    liga(m, "Inutilizar Número", [this] { InutilizarNumero(NotaSelecionada()); });
    liga(m, "Carta de Correção Eletrônica", [this] { CartaCorrecao(NotaSelecionada()); });
    m->addSeparator();
    liga(m, "Gerar Danfe", [this] {
        const QAction* dataSaida = Item(QStringLiteral("Mostrar Data Saída no Danfe"));
        NotaS::GerarDanfe1Click(NotaSelecionada(), dataSaida && dataSaida->isChecked());
    });
    liga(m, "Gerar Espelho Dessa Nota Fiscal", [this] { NotaS::PreverNotaFiscal1Click(NotaSelecionada()); });
    QMenu* email = submenu(m, "Enviar E-mail da NFe");
    liga(email, "Para o Destinatário", [this] { NotaS::EnviaEmailXML(NotaSelecionada(), false, false); });
    liga(email, "Especificar E-mail", [this] { NotaS::EnviaEmailXML(NotaSelecionada(), true, false); });
    liga(email, "Alterar porta Smtp", NotaS::AlterarportaSmtp1Click);
    liga(m, "Definir Impressora de NF-e", DefineImpressoraNFe);
    liga(m, "Definir Impressora de NFC-e", DefineImpressoraNFCe);
    liga(m, "Definir Margem da NFC-e", DefineMargemNFCe);
    liga(m, "Imprimir Sequência de Danfes", NotaS::ImprimirSequnciadeDanfes1Click);
    QAction* dataSaida = Acao(m, QStringLiteral("Mostrar Data Saída no Danfe"));
    dataSaida->setCheckable(true);
    ligaLista(m, "Alterar Número de Nota", NotaS::AlterarNmerodeNota1Click);
    liga(m, "Visualizar Chave de Acesso NFe",
         [this] { NotaS::VisualizarChavedeAcesso1Click(NotaSelecionada()); });
    liga(m, "Gerar XML de NFe", [this] { NotaS::GerarXMLdeNFe1Click(NotaSelecionada()); });
    ligaLista(m, "Armazenar XML de NFe (Emissão de Terceiros)",
              NotaS::ArmazenarXMLdeNFeEmissodeTerceiros1Click);
    liga(m, "Buscar divergências entre Notas e XMLs", NotaS::BuscardivergnciasentreNotaseXMLs1Click);
    liga(m, "Transfere XMLs para Banco de Dados Secundário", NotaS::ransfere1Click);
    QMenu* tef = submenu(m, "Opções Tef");
    liga(tef, "Verifica se Gerenciador Padrão está ativo", NotaS::VerificaseGerenciadorPadroestativo1Click);
    liga(tef, "Ativa Funções Administrativas", NotaS::ff1Click);
    int comprovantes = 0;
    const ComprovanteTef* comprovante = ComprovantesTef(comprovantes);
    for (int i = 0; i < comprovantes; ++i) {
        const ComprovanteTef& c = comprovante[i];
        liga(tef, c.caption, [c] { NotaS::ImprimeComprovanteTef(c); });
    }
    m->addSeparator();
    liga(m, "Gerar Retorno WebVesko", [this] { GerarRetornoWebVesko1Click(); });
    liga(m, "Gerar Retorno WebVesko - Marketplace", [this] { GerarRetornoWebVeskoMarketplace1Click(); });
    liga(m, "Upload NFe Webvesko - NF Selecionada", [this] { UploadNFeWebveskoNFSelecionada1Click(); });
    liga(m, "Upload NFe Webvesko - Data", [this] { UploadNFeWebvesko1Click(); });
    liga(m, "Apaga arquivos FTP ZORB", [this] { ApagaarquivosFTPZORB1Click(); });
    ligaLista(m, "Redefinir Valor Entrada", NotaS::RedefinirValorEntrada1Click);
    liga(m, "Alterar Data e Hora de Entrada/Saída de Nota", [this] {
        const int id = NotaSelecionada();
        if (const auto data = NotaS::AlterarDatadeNotaLanada1Click(id)) {
            {
                // the list is rebuilt once, below, from the new date on
                const QSignalBlocker bloqueio(edtD);
                edtD->setDate(data->date());
            }
            Reposiciona(id);
        }
    });
    ligaLista(m, "Alterar Data de Emissão de Nota de Entrada",
              NotaS::AlterarDatadeEmissodeNotadeEntrada1Click);
    liga(m, "Definição de Números de Série / Expedição / Romaneio", [this] {
        NotaS::DefinirNmerosdeSrie1Click(NotaSelecionada(), TipoListaNotas(cbo->currentIndex()));
    });
    liga(submenu(m, "Importação"), "Gerar Conversão de DI", NotaS::GerarConversodeDI1Click);
    liga(submenu(m, "Exportação"), "Declaração de Exportação (DU-E) da Nota Selecionada",
         [this] { PedeDeclaracaoExportacao(NotaSelecionada()); });
    liga(m, "Definir ítem a ser produzido com materiais desta nota",
         [this] { NotaS::Definirtemaserproduzidocommateriaisdestanota1Click(NotaSelecionada()); });
    QMenu* pedido = submenu(m, "Pedido de compra");
    liga(pedido, "Definir pedido de compra",
         [this] { NotaS::Definirpedidodecompra1Click(NotaSelecionada()); });
    liga(pedido, "Definir Item do Pedido de Compra",
         [this] { NotaS::DefinirItemdoPedidodeCompra1Click(NotaSelecionada()); });
    QMenu* vendedor = submenu(m, "Alterar Vendedor / Comissão");
    liga(vendedor, "Definir Vendedor", [this] { NotaS::DefinirVendedor1Click(NotaSelecionada()); });
    ligaLista(vendedor, "Definir Percentual Comissão", NotaS::DefinirPercentual1Click);
    ligaLista(vendedor, "Definir Valor Comissão", NotaS::DefinirValor1Click);
    m->addSeparator();
    QAction* excel = Acao(m, QStringLiteral("Exportar para Excel"));
    connect(excel, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { ExportarparaExcel1Click(); }); });

    for (const char* c :
         {"Venda NFC-e", "Definir dados de transporte",
          "Definir ítem a ser produzido com materiais desta nota", "Gerar Retorno WebVesko",
          "Gerar Retorno WebVesko - Marketplace", "Upload NFe Webvesko - NF Selecionada",
          "Upload NFe Webvesko - Data", "Apaga arquivos FTP ZORB", "Retorno de Envio para Exposição",
          "Envio para Exposição", "Venda Mercadoria Remetida em Consignação"})
        Mostra(QString::fromUtf8(c), false);

    mnuRes = new QMenu(this);
    mnuRes->setObjectName(QStringLiteral("mnuRes"));
    liga(mnuRes, "Reservar o orçamento selecionado",
         [this] { NotaS::Reservaooramentoselecionado1Click(NotaSelecionada()); });
    liga(mnuRes, "Remover reserva do orçamento selecionado",
         [this] { NotaS::Romoverreservadooramentoselecionado2Click(NotaSelecionada()); });

    mnuFil = new QMenu(this);
    mnuFil->setObjectName(QStringLiteral("mnuFil"));
    connect(Acao(mnuFil, QStringLiteral("Filtrar pelo Número")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { FiltrarpeloNmero1Click(); }); });
    connect(Acao(mnuFil, QStringLiteral("Filtrar pelo ID")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { FiltrarpeloID1Click(); }); });
    connect(Acao(mnuFil, QStringLiteral("Limpar Filtragem")), &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { LimparFiltragem1Click(); }); });
}

void TfrmNotaS::FormCreate() {
    str_pedido = new QStringList;
    RegistraCoresNotas(*grd);
    p_id_pedido = 0;
    str_pedido_not_num = QStringLiteral("0");
    str_pedido_emissao.clear();
    str_pedido_uf.clear();
    numero_pedido.clear();
    NOT_ID_FIL = 0;
    NOT_NUM_FIL = 0;
    if (!TemDireito(DireitoConsultaEntradas)) {
        cboES->setCurrentIndex(int(FiltroES::SoSaidas));
        cboES->setEnabled(false);
    }
    if (!TemDireito(DireitoConsultaSaidas)) {
        cboES->setCurrentIndex(int(FiltroES::SoEntradas));
        cboES->setEnabled(false);
    }
    cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    cboChange(cbo);
    if (Linhas() == 0) {
        cbo->setCurrentIndex(int(TipoListaNotas::Notas));
        cboChange(cbo);
    }
    // The web order system's items only for the group that uses it: offered to every company, they ran
    // against a system the company has no account in.
    if (isencao_pc::GrupoVesko())
        for (const char* c : {"Definir ítem a ser produzido com materiais desta nota",
                              "Gerar Retorno WebVesko", "Gerar Retorno WebVesko - Marketplace",
                              "Upload NFe Webvesko - NF Selecionada", "Upload NFe Webvesko - Data"})
            Mostra(QString::fromUtf8(c), true);
    HABILITA_NFCE = Bdfb->SelectUmValor(QStringLiteral("select HABILITA_NFCE from config")).trimmed();
    CaixaDaEstacao();
    if (ModoDesenvolvedor) {
        const QString amb = Bdfb->SelectUmValor(QStringLiteral("select amb_nfe from config")).trimmed();
        const int ambiente = amb.isEmpty() ? 2 : amb.toInt();
        const bool producao = ambiente == 1;
        frmTopo->labTopo->setText(frmTopo->labTopo->text() +
                                  (producao ? QStringLiteral(" AMBIENTE DE PRODUÇÂO")
                                            : QStringLiteral(" AMBIENTE DE HOMOLOGAÇÃO")));
        if (producao) frmTopo->labTopo->setStyleSheet(QStringLiteral("color: red"));
    }
}

void TfrmNotaS::CaixaDaEstacao() {
    bool numero = false;
    int id = LeRegistro(ChaveRegistroZorb, QStringLiteral("CAIXA")).trimmed().toInt(&numero);
    if (!numero) id = 0;
    const auto insere = [](int caixa) {
        Bdfb->ExecSQL(
            QStringLiteral("insert into NOTAS_CAIXAS(NCX_ID,NCX_NOME)values(%1,\"CAIXA %1\")").arg(caixa));
    };
    if (id == 0) {
        id = Bdfb->novo_id(QStringLiteral("NOTAS_CAIXAS"), QStringLiteral("NCX_ID"));
        NCX_ID = id;
        insere(id);
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("CAIXA"), QString::number(id));
    } else {
        NCX_ID = id;
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from NOTAS_CAIXAS where NCX_ID=%1").arg(id)) ==
            QLatin1String("0"))
            insere(id);
    }
}

void TfrmNotaS::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!ativado_) {
        ativado_ = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

bool TfrmNotaS::event(QEvent* evento) {
    const bool tratado = QDialog::event(evento);
    if (evento->type() == QEvent::WindowActivate) ExecutaProtegido([this] { FormActivate(); });
    return tratado;
}

bool TfrmNotaS::eventFilter(QObject* objeto, QEvent* evento) {
    switch (evento->type()) {
    case QEvent::MouseMove:
        if (objeto == panF) panF->raise();
        if (objeto == grd->viewport()) grd->raise();
        break;
    case QEvent::Resize:
        if (objeto == panF->parentWidget()) {
            // The panel lies over the lower part of the grid, centred.
            QWidget* corpo = panF->parentWidget();
            grd->setGeometry(corpo->rect());
            const QSize t = panF->sizeHint();
            const int largura = qMin(t.width(), corpo->width());
            panF->setGeometry((corpo->width() - largura) / 2, qMax(0, corpo->height() - t.height() - 10),
                              largura, t.height());
        }
        break;
    case QEvent::KeyPress:
        if (objeto == grd) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                ExecutaProtegido([this] { grdDblClick(); });
                return true;
            }
        }
        break;
    case QEvent::FocusOut:
        if (auto* lista = qobject_cast<QListWidget*>(objeto)) lista->clearSelection();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmNotaS::FormActivate() {
    ProcessaEventosDaRotina();
    if (Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() ==
        QLatin1String("N"))
        cmdProd->hide();
    else
        cmdProd->show();
    if (HABILITA_NFCE == QLatin1String("S")) {
        Mostra(QStringLiteral("Venda NFC-e"), true);
        chbOFF->show();
    }
    if (isencao_pc::GrupoVesko()) Mostra(QStringLiteral("Definir dados de transporte"), true);
    // asked once when the screen opens: every answer activates the window again
    if (!pendentesPerguntadas_) {
        pendentesPerguntadas_ = true;
        TransmitirNFCesOffPendentes();
    }
    setWindowTitle(
        QStringLiteral("Notas Fiscais ") + QStringLiteral("  ") +
        Bdfb->SelectUmValor(QStringLiteral("select NCX_NOME from NOTAS_CAIXAS where NCX_ID=%1").arg(NCX_ID)));
    // the unfinished work is shown early, long before it blocks confirmations
    if (NfePendente(false) >= Moeda(30)) NfePendente(true);
    PedAuto->start();
    if (ModoDesenvolvedor) Mostra(QStringLiteral("Apaga arquivos FTP ZORB"), true);
}

void TfrmNotaS::cmdFClick() {
    TransmitirNFCesOffPendentes();
    qG->clear();
    close();
}

void TfrmNotaS::cmdNovoClick() {
    PopupMenu1->popup(cmdNovo->mapToGlobal(QPoint(0, 45)));
}

void TfrmNotaS::cmdRClick() {
    if (Linhas() == 0) return;
    mnuRes->popup(cmdR->mapToGlobal(QPoint(0, cmdR->height())));
}

void TfrmNotaS::cmdFilClick() {
    mnuFil->popup(cmdFil->mapToGlobal(QPoint(0, cmdFil->height())));
}

void TfrmNotaS::grdDblClick() {
    const QString item = cbo->currentIndex() == int(TipoListaNotas::Orcamentos)
                             ? QStringLiteral("Alterar Orçamento Selecionado")
                             : QStringLiteral("Consultar Nota Selecionada");
    if (QAction* a = Item(item)) a->trigger();
}

void TfrmNotaS::ExportarparaExcel1Click() {
    grd->ParaPlanilha(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
}
