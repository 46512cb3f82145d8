// The product registry's widgets, their connections and the form's creation.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos_qt_apoio.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"
#include "registries/frmestoque.h"
#include "shell/botoes_figura.h"
#include "shell/instalacao.h"
#include "shell/mdmo.h"
#include "taxrules/piscofins_produto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPushButton* Picker(QWidget* pai, const char* nome) {
    QPushButton* b = BotaoPapel(pai, nome, QString(), 0, QStyle::SP_FileDialogContentsView);
    b->setFixedWidth(28);
    return b;
}

QLineEdit* Entrada(QWidget* pai, const char* nome, int maximo = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

QLabel* Rotulo(QWidget* pai, const QString& texto) {
    return new QLabel(texto, pai);
}

} // namespace

TfrmEstoque::TfrmEstoque(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmEstoque"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    setFont(FonteSansSerif(11, true));
    MontaTela();
    Liga();
    ExecutaProtegido([this] { FormCreate(); });
    for (auto& [painel, combo] : paineis_)
        if (auto* c = qobject_cast<QComboBox*>(combo)) escolhasIniciais_.emplace_back(c, c->currentIndex());
}

TfrmEstoque::~TfrmEstoque() = default;

// A combo box in its own borderless panel; the panel hands the focus on to it.
static QComboBox* ComboEmPainel(QWidget* pai, const char* painel, const char* nome, QWidget*& pan,
                                const QStringList& itens) {
    pan = new QWidget(pai);
    pan->setObjectName(QLatin1String(painel));
    pan->setFocusPolicy(Qt::StrongFocus);
    auto* cbo = new QComboBox(pan);
    cbo->setObjectName(QLatin1String(nome));
    cbo->addItems(itens);
    cbo->setCurrentIndex(-1);
    auto* l = new QHBoxLayout(pan);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cbo);
    return cbo;
}

void TfrmEstoque::MontaTela() {
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Cadastro de Produtos"));

    cmdCons = BotaoPapel(this, "cmdCons", QStringLiteral("Consultar"), 0, QStyle::SP_FileDialogContentsView);
    cmdNovo1 = BotaoPapel(this, "cmdNovo1", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdModificar1 =
        BotaoPapel(this, "cmdModificar1", QStringLiteral("Alterar"), 2, QStyle::SP_FileDialogDetailedView);
    cmdO = BotaoPapel(this, "cmdO", QStringLiteral("Outras..."), 10, QStyle::SP_FileDialogListView);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("&Fechar"), 4, QStyle::SP_DialogCloseButton);
    cmdOk1 = BotaoPapel(this, "cmdOk1", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC1 = BotaoPapel(this, "cmdC1", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);

    panForm1 = new QWidget(this);
    panForm1->setObjectName(QStringLiteral("panForm1"));
    QWidget* p = panForm1;
    edtF = Entrada(p, "edtF");
    cmdFam = Picker(p, "cmdFam");
    edtCodigo = Entrada(p, "edtCodigo", 20);
    ForcaMaiusculas(edtCodigo);
    cboTP = ComboEmPainel(p, "panTP", "cboTP", panTP,
                          {QStringLiteral("MATÉRIA-PRIMA"), QStringLiteral("MATERIAL REVENDA"),
                           QStringLiteral("KIT SEMI-DESMONTADO"), QStringLiteral("PRODUTO INDUSTRIALIZADO"),
                           QStringLiteral("MATERIAL CONSUMO"), QStringLiteral("EMBALAGEM"),
                           QStringLiteral("ATIVO IMOBILIZADO"), QStringLiteral("AUXILIAR DE PRODUÇÃO"),
                           QStringLiteral("MATERIAL EM COMODATO")});
    cboTI =
        ComboEmPainel(p, "panTi", "cboTI", panTi, {QStringLiteral("AQUISIÇÃO"), QStringLiteral("PRODUÇÃO")});
    panTi->setEnabled(false);
    edtDe = Entrada(p, "edtDe", 100);
    ForcaMaiusculas(edtDe);
    edtU = Entrada(p, "edtU", 2);
    ForcaMaiusculas(edtU);
    cmdU = Picker(p, "cmdU");
    cboA = ComboEmPainel(p, "panA", "cboA", panA, {QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    cmdA = BotaoPapel(p, "cmdA", QStringLiteral("Anterior"), 7, QStyle::SP_ArrowLeft);
    cmdP = BotaoPapel(p, "cmdP", QStringLiteral("Próximo"), 8, QStyle::SP_ArrowRight);

    auto* topo = new QGridLayout;
    topo->addWidget(Rotulo(p, QStringLiteral("Família")), 0, 0);
    auto* fam = new QHBoxLayout;
    fam->addWidget(edtF);
    fam->addWidget(cmdFam);
    topo->addLayout(fam, 1, 0);
    topo->addWidget(Rotulo(p, QStringLiteral("Código")), 0, 1);
    topo->addWidget(edtCodigo, 1, 1);
    topo->addWidget(Rotulo(p, QStringLiteral("Tipo de Produto")), 0, 2);
    topo->addWidget(panTP, 1, 2);
    topo->addWidget(Rotulo(p, QStringLiteral("Tipo de Entrada")), 0, 3);
    topo->addWidget(panTi, 1, 3);
    topo->addWidget(Rotulo(p, QStringLiteral("Descrição")), 2, 0, 1, 2);
    topo->addWidget(edtDe, 3, 0, 1, 2);
    topo->addWidget(Rotulo(p, QStringLiteral("Unidade")), 2, 2);
    auto* uni = new QHBoxLayout;
    uni->addWidget(edtU);
    uni->addWidget(cmdU);
    topo->addLayout(uni, 3, 2);
    topo->addWidget(Rotulo(p, QStringLiteral("Situação")), 2, 3);
    topo->addWidget(panA, 3, 3);

    pg = new QTabWidget(p);
    pg->setObjectName(QStringLiteral("pg"));

    // Page 1: product data.
    pag1 = new QWidget;
    pag1->setObjectName(QStringLiteral("pag1"));
    edtNCM = Entrada(pag1, "edtNCM");
    edtNCM->setInputMask(QStringLiteral("9999.99.99;_"));
    cmdNCM = Picker(pag1, "cmdNCM");
    edtDescNcm = Entrada(pag1, "edtDescNcm");
    cboSoftware = ComboEmPainel(pag1, "panSoftware", "cboSoftware", panSoftware,
                                {QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cboNS = ComboEmPainel(pag1, "panNS", "cboNS", panNS,
                          {QStringLiteral("Não Controla"), QStringLiteral("Série de Componentes"),
                           QStringLiteral("Série de Produtos"), QStringLiteral("Série do Fabricante")});
    cboRNS = ComboEmPainel(pag1, "panRNS", "cboRNS", panRNS, {QStringLiteral("Não"), QStringLiteral("Sim")});
    labRNS = Rotulo(pag1, QStringLiteral("Repete NS"));
    edtDeG = Entrada(pag1, "edtDeG", 20);
    edtPN = Entrada(pag1, "edtPN", 50);
    edtDeCF = Entrada(pag1, "edtDeCF", 29);
    edtMsgNf = Entrada(pag1, "edtMsgNf", 150);
    edtFci = Entrada(pag1, "edtFci", 36);
    edtCest = Entrada(pag1, "edtCest", 9);
    edtFab = Entrada(pag1, "edtFab");
    edtFab->setReadOnly(true);
    cmdFab = Picker(pag1, "cmdFab");
    auto* g1 = new QGridLayout(pag1);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Código NCM")), 0, 0);
    auto* ncm = new QHBoxLayout;
    ncm->addWidget(edtNCM);
    ncm->addWidget(cmdNCM);
    g1->addLayout(ncm, 1, 0);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Descrição NCM")), 0, 1, 1, 2);
    g1->addWidget(edtDescNcm, 1, 1, 1, 2);
    g1->addWidget(Rotulo(pag1, QStringLiteral("É Software")), 0, 3);
    g1->addWidget(panSoftware, 1, 3);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Numeração de Série")), 2, 0);
    g1->addWidget(panNS, 3, 0);
    g1->addWidget(labRNS, 2, 1);
    g1->addWidget(panRNS, 3, 1);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Descrição Genérica")), 2, 2);
    g1->addWidget(edtDeG, 3, 2);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Part Number")), 2, 3);
    g1->addWidget(edtPN, 3, 3);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Descrição NFC-e")), 4, 0);
    g1->addWidget(edtDeCF, 5, 0);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Mensagem Nota Fiscal")), 4, 1, 1, 3);
    g1->addWidget(edtMsgNf, 5, 1, 1, 3);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Número da FCI (para XML da NFe)")), 6, 0, 1, 2);
    g1->addWidget(edtFci, 7, 0, 1, 2);
    g1->addWidget(Rotulo(pag1, QStringLiteral("Fabricante")), 6, 2, 1, 2);
    auto* fab = new QHBoxLayout;
    fab->addWidget(edtFab);
    fab->addWidget(cmdFab);
    g1->addLayout(fab, 7, 2, 1, 2);
    g1->addWidget(Rotulo(pag1, QStringLiteral("CEST (substituição tributária)")), 8, 0);
    g1->addWidget(edtCest, 9, 0);
    g1->setRowStretch(10, 1);
    pg->addTab(pag1, QStringLiteral("Dados do Produto"));

    // Page 2: tax situation.
    pag2 = new QWidget;
    pag2->setObjectName(QStringLiteral("pag2"));
    cboO = ComboEmPainel(
        pag2, "panO", "cboO", panO,
        {QStringLiteral("0 - Nacional 100%"), QStringLiteral("1 - Importado com similar (Exceto 6)"),
         QStringLiteral("2 - Nacionalizada com similar (Exceto 7)"),
         QStringLiteral("3 - Nacional (Maior que 40% e menor ou igual a 70% de importação)"),
         QStringLiteral("4 - Nacional com PPB"),
         QStringLiteral("5 - Nacional (Menor ou igual a 40% de importação)"),
         QStringLiteral("6 - Importado sem similar"), QStringLiteral("7 - Nacionalizada sem similar"),
         QStringLiteral("8 - Nacional (Maior que 70% de importação)")});
    cboO->setMaxVisibleItems(9);
    edtIPI = Entrada(pag2, "edtIPI");
    cboPPB = ComboEmPainel(pag2, "panPPB", "cboPPB", panPPB, {QStringLiteral("Sim"), QStringLiteral("Não")});
    // The order of the marks FundoDoCadastro reads: goods in general, listed by kind, left out.
    cboFundo = ComboEmPainel(pag2, "panFundo", "cboFundo", panFundo,
                             {QStringLiteral("Mercadoria em geral"),
                              QStringLiteral("Listada pela lei do fundo"), QStringLiteral("Fora do fundo")});
    QStringList situacoes;
    for (const SituacaoPisCofinsProduto& s : SituacoesPisCofinsProduto())
        situacoes << QString::fromUtf8(s.texto);
    cboPisCofins = ComboEmPainel(pag2, "panPisCofins", "cboPisCofins", panPisCofins, situacoes);
    edtNatRec = Entrada(pag2, "edtNatRec", 3);
    panPB = new QWidget(pag2);
    panPB->setObjectName(QStringLiteral("panPB"));
    chkPB = new QCheckBox(QStringLiteral("Benefício IOS"), panPB);
    chkPB->setObjectName(QStringLiteral("chkPB"));
    (new QHBoxLayout(panPB))->addWidget(chkPB);
    labCST = Rotulo(pag2, QStringLiteral("Código Situação Tributaria"));
    edtSt_int = Entrada(pag2, "edtSt_int", 3);
    edtSt_fora = Entrada(pag2, "edtSt_fora", 3);
    edtSt_ex = Entrada(pag2, "edtSt_ex", 3);
    cmdST_int = Picker(pag2, "cmdST_int");
    cmdST_fora = Picker(pag2, "cmdST_fora");
    cmdST_ex = Picker(pag2, "cmdST_ex");
    edtBC_int = Entrada(pag2, "edtBC_int");
    edtBC_fora = Entrada(pag2, "edtBC_fora");
    edtBC_ex = Entrada(pag2, "edtBC_ex");
    edtMva_int = Entrada(pag2, "edtMva_int");
    edtMva_fora = Entrada(pag2, "edtMva_fora");
    edtIEST = Entrada(pag2, "edtIEST", 18);
    cboST = ComboEmPainel(pag2, "panST", "cboST", panST, LegendasST_CF());
    edtUT = Entrada(pag2, "edtUT", 6);
    ForcaMaiusculas(edtUT);
    edtUTF = Entrada(pag2, "edtUTF");
    auto* g2 = new QGridLayout(pag2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Origem do Produto")), 0, 0, 1, 2);
    g2->addWidget(panO, 1, 0, 1, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("IPI % de Saída")), 0, 2);
    g2->addWidget(edtIPI, 1, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Tem PPB")), 0, 3);
    g2->addWidget(panPPB, 1, 3);
    g2->addWidget(panPB, 1, 4);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Fundo de Combate à Pobreza")), 2, 4);
    g2->addWidget(panFundo, 3, 4);
    g2->addWidget(labCST, 2, 1);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Base ICMS (%)")), 2, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("MVA (%)")), 2, 3);
    const char* linhas[] = {"Op. Interna", "Op. Interestatual", "Op. Exterior"};
    QLineEdit* codigos[] = {edtSt_int, edtSt_fora, edtSt_ex};
    QPushButton* pickers[] = {cmdST_int, cmdST_fora, cmdST_ex};
    QLineEdit* bases[] = {edtBC_int, edtBC_fora, edtBC_ex};
    QLineEdit* margens[] = {edtMva_int, edtMva_fora, nullptr};
    for (int i = 0; i < 3; ++i) {
        codigos[i]->setFixedWidth(60);
        g2->addWidget(Rotulo(pag2, QString::fromUtf8(linhas[i])), 3 + i, 0);
        auto* cst = new QHBoxLayout;
        cst->addWidget(codigos[i]);
        cst->addWidget(pickers[i]);
        cst->addStretch();
        g2->addLayout(cst, 3 + i, 1);
        g2->addWidget(bases[i], 3 + i, 2);
        if (margens[i]) g2->addWidget(margens[i], 3 + i, 3);
    }
    g2->addWidget(Rotulo(pag2, QStringLiteral("Inscrição Estadual Substituto Tributário")), 6, 0, 1, 2);
    g2->addWidget(edtIEST, 7, 0, 1, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Sit. Trib. Cupom")), 6, 2);
    g2->addWidget(panST, 7, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Unidade Tributária")), 6, 3);
    g2->addWidget(edtUT, 7, 3);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Fator Unid. Trib.")), 6, 4);
    g2->addWidget(edtUTF, 7, 4);
    g2->addWidget(Rotulo(pag2, QStringLiteral("PIS/COFINS na venda")), 8, 0, 1, 2);
    g2->addWidget(panPisCofins, 9, 0, 1, 2);
    g2->addWidget(Rotulo(pag2, QStringLiteral("Natureza da Receita (EFD-Contribuições)")), 8, 2, 1, 2);
    g2->addWidget(edtNatRec, 9, 2);
    g2->setRowStretch(10, 1);
    pg->addTab(pag2, QStringLiteral("Situação Tributária"));

    // Page 3: complementary data.
    pag3 = new QWidget;
    pag3->setObjectName(QStringLiteral("pag3"));
    edtQT_CX = Entrada(pag3, "edtQT_CX");
    edtMin = Entrada(pag3, "edtMin");
    edtEAN = Entrada(pag3, "edtEAN", 14);
    cboLP = ComboEmPainel(pag3, "panLP", "cboLP", panLP, {QStringLiteral("Sim"), QStringLiteral("Não")});
    edtPeso = Entrada(pag3, "edtPeso");
    edtL = Entrada(pag3, "edtL", 20);
    edtGM = Entrada(pag3, "edtGM");
    cmdGM = Picker(pag3, "cmdGM");
    edtObs = Entrada(pag3, "edtObs", 100);
    labUsuC = Rotulo(pag3, QStringLiteral("Usuário que cadastrou:"));
    labUsuA = Rotulo(pag3, QStringLiteral("Usuário que alterou:"));
    auto* g3 = new QGridLayout(pag3);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Qtd. por Embalagem")), 0, 0);
    g3->addWidget(edtQT_CX, 1, 0);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Estoq. Mínimo")), 0, 1);
    g3->addWidget(edtMin, 1, 1);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Código EAN")), 0, 2);
    g3->addWidget(edtEAN, 1, 2);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Livro Produção")), 0, 3);
    g3->addWidget(panLP, 1, 3);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Peso Liq.(Kg)")), 2, 0);
    g3->addWidget(edtPeso, 3, 0);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Localização")), 2, 1);
    g3->addWidget(edtL, 3, 1);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Grupo de Materiais")), 2, 2, 1, 2);
    auto* gm = new QHBoxLayout;
    gm->addWidget(edtGM);
    gm->addWidget(cmdGM);
    g3->addLayout(gm, 3, 2, 1, 2);
    g3->addWidget(Rotulo(pag3, QStringLiteral("Observação")), 4, 0, 1, 4);
    g3->addWidget(edtObs, 5, 0, 1, 4);
    g3->addWidget(labUsuC, 6, 0, 1, 4);
    g3->addWidget(labUsuA, 7, 0, 1, 4);
    g3->setRowStretch(8, 1);
    pg->addTab(pag3, QStringLiteral("Dados Complementares"));

    auto* passos = new QHBoxLayout;
    passos->addWidget(cmdA);
    passos->addWidget(cmdP);
    passos->addStretch();
    auto* form = new QVBoxLayout(panForm1);
    form->addLayout(topo);
    form->addWidget(pg, 1);
    form->addLayout(passos);

    auto* acima = new QHBoxLayout;
    acima->addWidget(cmdCons);
    acima->addWidget(cmdNovo1);
    acima->addWidget(cmdModificar1);
    acima->addWidget(cmdO);
    acima->addStretch();
    acima->addWidget(cmdF);
    auto* abaixo = new QHBoxLayout;
    abaixo->addStretch();
    abaixo->addWidget(cmdOk1);
    abaixo->addWidget(cmdC1);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 4);
    tudo->addWidget(frmTopo);
    tudo->addLayout(acima);
    tudo->addWidget(panForm1, 1);
    // While the form is hidden the room goes below the buttons: the title stays at the top.
    tudo->addStretch(0);
    tudo->addLayout(abaixo);
    setFixedSize(820, 560);

    mnu = new QMenu(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    FamliasdeProdutos1 = mnu->addAction(QStringLiteral("Famílias de Produtos"));
    Componentes1 = mnu->addAction(QStringLiteral("Componentes de Produção"));
    GruposdeMateriais1 = mnu->addAction(QStringLiteral("Grupos de Materiais"));
    DescriesSecundrias1 = mnu->addAction(QStringLiteral("Descrições Secundárias"));
    VerificatributaoSergipe1 = mnu->addAction(QStringLiteral("Verifica tributação Sergipe"));
    VerificamovimentaaoSergipe1 = mnu->addAction(QStringLiteral("Verifica movimentaçao Sergipe"));
    VerificatributaoBahia1 = mnu->addAction(QStringLiteral("Verifica tributação Bahia"));
    const DadosParceiro parceiro = LeDadosParceiro();
    PlanilhaParceiro1 = mnu->addAction(QStringLiteral("Planilha ") + parceiro.Nome);
    PlanilhaParceiroCadastro1 =
        mnu->addAction(QStringLiteral("Planilha ") + parceiro.Nome + QStringLiteral(" Cadastro"));
    for (QAction* a : {VerificatributaoSergipe1, VerificamovimentaaoSergipe1, VerificatributaoBahia1,
                       PlanilhaParceiro1, PlanilhaParceiroCadastro1})
        a->setVisible(false);

    paineis_ = {{panTP, cboTP},       {panTi, cboTI},   {panA, cboA},   {panSoftware, cboSoftware},
                {panNS, cboNS},       {panRNS, cboRNS}, {panO, cboO},   {panPPB, cboPPB},
                {panFundo, cboFundo}, {panST, cboST},   {panLP, cboLP}, {panPisCofins, cboPisCofins}};
    for (auto& [painel, combo] : paineis_)
        painel->installEventFilter(this);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
}

template <typename Metodo> void TfrmEstoque::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmEstoque::Liga() {
    const auto liga = [this](QPushButton* b, void (TfrmEstoque::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { Protegido(m); });
    };
    liga(cmdCons, &TfrmEstoque::cmdConsClick);
    liga(cmdNovo1, &TfrmEstoque::cmdNovo1Click);
    liga(cmdModificar1, &TfrmEstoque::cmdModificar1Click);
    liga(cmdO, &TfrmEstoque::cmdOClick);
    liga(cmdF, &TfrmEstoque::cmdFClick);
    liga(cmdOk1, &TfrmEstoque::cmdOk1Click);
    liga(cmdC1, &TfrmEstoque::cmdC1Click);
    liga(cmdA, &TfrmEstoque::cmdAClick);
    liga(cmdP, &TfrmEstoque::cmdPClick);
    liga(cmdU, &TfrmEstoque::cmdUClick);
    liga(cmdFam, &TfrmEstoque::cmdFamClick);
    liga(cmdGM, &TfrmEstoque::cmdGMClick);
    liga(cmdFab, &TfrmEstoque::cmdFabClick);
    liga(cmdNCM, &TfrmEstoque::cmdNCMClick);
    liga(cmdST_int, &TfrmEstoque::cmdST_intClick);
    liga(cmdST_fora, &TfrmEstoque::cmdST_foraClick);
    liga(cmdST_ex, &TfrmEstoque::cmdST_exClick);
    connect(cboTP, &QComboBox::activated, this, [this] { Protegido(&TfrmEstoque::cboTPClick); });
    connect(cboNS, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmEstoque::cboNSChange); });
    connect(cboSoftware, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmEstoque::cboNSChange); });
    connect(cboA, &QComboBox::currentIndexChanged, this, [this](int i) {
        cboA->setStyleSheet(i == 1 ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    });
    connect(edtNCM, &QLineEdit::textChanged, this, [this] { Protegido(&TfrmEstoque::edtNCMChange); });
    for (QLineEdit* codigo : {edtSt_int, edtSt_fora})
        connect(codigo, &QLineEdit::textChanged, this,
                [this] { Protegido(&TfrmEstoque::MargensPelosCodigos); });
    const auto menu = [this](QAction* a, void (TfrmEstoque::*m)()) {
        connect(a, &QAction::triggered, this, [this, m] { Protegido(m); });
    };
    menu(FamliasdeProdutos1, &TfrmEstoque::FamliasdeProdutos1Click);
    menu(Componentes1, &TfrmEstoque::Componentes1Click);
    menu(GruposdeMateriais1, &TfrmEstoque::GruposdeMateriais1Click);
    menu(DescriesSecundrias1, &TfrmEstoque::DescriesSecundrias1Click);
    menu(VerificatributaoSergipe1, &TfrmEstoque::VerificatributaoSergipe1Click);
    menu(VerificamovimentaaoSergipe1, &TfrmEstoque::VerificamovimentaaoSergipe1Click);
    menu(VerificatributaoBahia1, &TfrmEstoque::VerificatributaoBahia1Click);
    menu(PlanilhaParceiro1, &TfrmEstoque::PlanilhaParceiro1Click);
    menu(PlanilhaParceiroCadastro1, &TfrmEstoque::PlanilhaParceiroCadastro1Click);
}

void TfrmEstoque::FormCreate() {
    cmdC1Click();
    SoCadastrar = u'N';
    Mat_Consulta.clear();
    frmTopo->MostraOcultarInativos(true);
    pg->setCurrentIndex(0);
    VerificatributaoSergipe1->setVisible(UFEmpresa == QLatin1String("SE"));
    VerificamovimentaaoSergipe1->setVisible(UFEmpresa == QLatin1String("SE"));
    VerificatributaoBahia1->setVisible(UFEmpresa == QLatin1String("BA"));
    if (InterruptorEmpresa(InterruptorSerieAlfa, CNPJEmpresa))
        cboNS->addItem(QStringLiteral("Série de Produtos Alfa"));
    const bool parceiro = InterruptorEmpresa(InterruptorPlanilhaParceiro, CNPJEmpresa);
    PlanilhaParceiro1->setVisible(parceiro);
    PlanilhaParceiroCadastro1->setVisible(parceiro);
}

void TfrmEstoque::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!ativado_) {
        ativado_ = true;
        Protegido(&TfrmEstoque::FormActivate);
    }
}

void TfrmEstoque::FormActivate() {
    bool ok = false;
    const int largura = Bdfb->SelectUmValor(QStringLiteral("select LENG_MAT_ID from config")).toInt(&ok);
    if (ok && largura > 0) edtCodigo->setMaxLength(largura);
    if (SimplesNacional) labCST->setText(QStringLiteral("CSOSN"));
}

void TfrmEstoque::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (evento->key() == Qt::Key_Escape) {
        cmdFClick();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TfrmEstoque::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(evento)->text();
        if (t == QLatin1String("\"") || t == QLatin1String("'")) return true;
    }
    if (evento->type() == QEvent::FocusIn)
        for (auto& [painel, combo] : paineis_)
            if (objeto == painel) combo->setFocus();
    return QDialog::eventFilter(objeto, evento);
}
