#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmnotas_itens_lote.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos_qt_apoio.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/dialogos_nota_apoio.h"
#include "shell/instalacao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Read-only fields show the read-only colour, so the user sees at once what can't be typed.
void SoLeitura(QLineEdit* e, bool leitura) {
    e->setReadOnly(leitura);
    e->setStyleSheet(leitura ? QStringLiteral("QLineEdit{background:silver}") : QString());
}

QLineEdit* Campo(QWidget* pai, const char* nome, int largura = 0, bool leitura = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (largura > 0) e->setMaximumWidth(largura);
    if (leitura) SoLeitura(e, true);
    return e;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// Label above field, in column `coluna` of the grid layout.
void Rotulado(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* campo,
              int largura = 1) {
    auto* l = new QLabel(rotulo, campo->parentWidget());
    l->setBuddy(campo);
    grade->addWidget(l, linha * 2, coluna, 1, largura);
    grade->addWidget(campo, linha * 2 + 1, coluna, 1, largura);
}

} // namespace

TfrmNotaS_Itens::TfrmNotaS_Itens(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotaS_Itens"));
    setWindowTitle(QStringLiteral("Nota Fiscal "));
    resize(1180, 700);
    MontaCabecalho();
    MontaItens();
    MontaOpcoes();
    MontaTotais();

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->CorLinhaPar = 16773300;
    grd->CorLinhaImpar = 0xFFFFFF;
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popGrd = new QMenu(this);
    popGrd->setObjectName(QStringLiteral("popGrd"));
    DefinirItemProduzido =
        popGrd->addAction(QStringLiteral("Definir ítem a ser produzido com material selecionado"));
    AlternarIndustrializado = popGrd->addAction(QStringLiteral("Alternar entre Industrializado e Adquirido"));
    AlterarNotaSemItem = popGrd->addAction(QStringLiteral("Alterar Nota Fiscal sem Ítem"));
    auto* icms = new QMenu(QStringLiteral("Alterações de ICMS"), popGrd);
    icms->setObjectName(QStringLiteral("AlteracoesdeICMS1"));
    AlteracoesIcms = popGrd->addMenu(icms);
    InformarIpiDevolvido = popGrd->addAction(QStringLiteral("Informar IPI Devolvido"));
    // Shown by the opening; their handlers come with the item changes and the operations on all items.
    for (QAction* a : popGrd->actions())
        a->setVisible(false);
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this, popGrd](QPoint p) { popGrd->popup(grd->viewport()->mapToGlobal(p)); });

    radVC = new QGroupBox(QStringLiteral("Visão dos Campos"), this);
    radVC->setObjectName(QStringLiteral("radVC"));
    radVC->setMaximumWidth(120);
    new QVBoxLayout(radVC);

    auto* meio = new QHBoxLayout;
    meio->addWidget(panO);
    meio->addWidget(grd, 1);
    meio->addWidget(radVC);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(4, 4, 4, 4);
    tudo->addWidget(pan1);
    tudo->addWidget(panItens);
    tudo->addLayout(meio, 1);
    tudo->addWidget(panT);

    // FormCreate
    not_id_priv = 0;
    MUDOU_CFOP = false;
    TEM_DIFERIMENTO = false;
    FPedeSenhaValorAlto = true;
    rotina_local = 0;
    pedidoAutomatico = false;
    panItens->setFixedHeight(140);
    panItens->hide();
    edtDDI->setText(FormataData(HojeEmpresa()));
    if (InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa)) DefinirItemProduzido->setVisible(true);
    if (Bdfb &&
        Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")) == QStringLiteral("S"))
        AlternarIndustrializado->setVisible(true);

    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    LigaEntrada();
    LigaGradeAlteracoes(*this);
    LigaOperacoesLote(*this);
}

TfrmNotaS_Itens::~TfrmNotaS_Itens() {
    if (AoLiberar) AoLiberar(*this);
}

void TfrmNotaS_Itens::Liga(QPushButton* botao, void (TfrmNotaS_Itens::*acao)()) {
    connect(botao, &QPushButton::clicked, this,
            [this, acao] { ExecutaProtegido([this, acao] { (this->*acao)(); }); });
}

void TfrmNotaS_Itens::MontaCabecalho() {
    pan1 = new QFrame(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    pan1->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(pan1);
    g->setVerticalSpacing(1);
    labCT = new QLabel(pan1);
    labCT->setObjectName(QStringLiteral("labCT"));
    QFont negrito = labCT->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    labCT->setFont(negrito);
    g->addWidget(labCT, 0, 0, 1, 8);
    edtD = Campo(pan1, "edtD", 90, true);
    edtN = Campo(pan1, "edtN", 90, true);
    edtNo = Campo(pan1, "edtNo", 0, true);
    edtNo->setMaxLength(60);
    ForcaMaiusculas(edtNo);
    edtCFOP = Campo(pan1, "edtCFOP", 90, true);
    edtFP = Campo(pan1, "edtFP", 0, true);
    edtPes = Campo(pan1, "edtPes", 80, true);
    edtNC = Campo(pan1, "edtNC", 0, true);
    edtUF = Campo(pan1, "edtUF", 40, true);
    edtIE = Campo(pan1, "edtIE", 130, true);
    edtCD = Campo(pan1, "edtCD", 110, true);
    edtEnt = Campo(pan1, "edtEnt", 110, true);
    auto* linhas = new QGridLayout;
    g->addLayout(linhas, 1, 0, 1, 8);
    Rotulado(linhas, 0, 0, QStringLiteral("Data"), edtD);
    Rotulado(linhas, 0, 1, QStringLiteral("Número Nota"), edtN);
    Rotulado(linhas, 0, 2, QStringLiteral("Natureza da Operação"), edtNo, 3);
    Rotulado(linhas, 0, 5, QStringLiteral("CFOP"), edtCFOP);
    Rotulado(linhas, 0, 6, QStringLiteral("Condição de Pagamento"), edtFP, 2);
    Rotulado(linhas, 1, 0, QStringLiteral("Pessoa"), edtPes);
    linhas->addWidget(edtNC, 3, 1, 1, 3);
    Rotulado(linhas, 1, 4, QStringLiteral("UF"), edtUF);
    Rotulado(linhas, 1, 5, QStringLiteral("Inscrição Estadual"), edtIE);
    Rotulado(linhas, 1, 6, QStringLiteral("Crédito Disp."), edtCD);
    Rotulado(linhas, 1, 7, QStringLiteral("Valor Entrada"), edtEnt);
    cboUsoDest = new QComboBox(pan1);
    cboUsoDest->setObjectName(QStringLiteral("cboUsoDest"));
    cboUsoDest->addItems(OpcoesUsoDestinatario());
    labUsoDest = new QLabel(QStringLiteral("Uso do Destinatário"), pan1);
    labUsoDest->setBuddy(cboUsoDest);
    linhas->addWidget(labUsoDest, 4, 0, 1, 2);
    linhas->addWidget(cboUsoDest, 5, 0, 1, 2);
    cmdF = Botao(pan1, "cmdF", QStringLiteral("&Fechar Nota"));
    cmdTC = Botao(pan1, "cmdTC", QStringLiteral("Trocar CFOP"));
    cmdPag = Botao(pan1, "cmdPag", QStringLiteral("Pagamento"));
    cmdPag->hide();
    cmdDestinatario = Botao(pan1, "cmdDestinatario", QStringLiteral("Destinatário"));
    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {cmdF, cmdTC, cmdPag, cmdDestinatario})
        botoes->addWidget(b);
    botoes->addStretch();
    g->addLayout(botoes, 0, 8, 2, 1);
    Liga(cmdF, &TfrmNotaS_Itens::cmdFClick);
    Liga(cmdPag, &TfrmNotaS_Itens::cmdPagClick);
    Liga(cmdDestinatario, &TfrmNotaS_Itens::cmdDestinatarioClick);
}

void TfrmNotaS_Itens::MontaItens() {
    panItens = new QFrame(this);
    panItens->setObjectName(QStringLiteral("panItens"));
    panItens->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panItens);
    g->setVerticalSpacing(1);
    edtM = Campo(panItens, "edtM", 170);
    edtM->setMaxLength(20);
    edtDm = new QComboBox(panItens);
    edtDm->setObjectName(QStringLiteral("edtDm"));
    edtDm->setEditable(true);
    edtDm->lineEdit()->setMaxLength(100);
    edtQ = Campo(panItens, "edtQ", 100);
    edtP = Campo(panItens, "edtP", 120);
    edtVT = Campo(panItens, "edtVT", 120, true);
    edtAliqIPI = Campo(panItens, "edtAliqIPI", 70);
    edtDespesaI = Campo(panItens, "edtDespesaI", 110);
    edtStPago = Campo(panItens, "edtStPago", 90);
    edtLote = Campo(panItens, "edtLote", 80);
    chbTiraIPI = new QCheckBox(QStringLiteral("Tira IPI"), panItens);
    chbTiraIPI->setObjectName(QStringLiteral("chbTiraIPI"));
    labF = new QLabel(QStringLiteral("Finalidade"), panItens);
    labF->setObjectName(QStringLiteral("labF"));
    cboF = new QComboBox(panItens);
    cboF->setObjectName(QStringLiteral("cboF"));
    cboF->addItems({QStringLiteral("Industrialização"), QStringLiteral("Comercialização"),
                    QStringLiteral("Ativo Imobilizado"), QStringLiteral("Consumo")});
    cmdL = Botao(panItens, "cmdL", QStringLiteral("..."));
    cmdL->setToolTip(QStringLiteral("Localizar Produto"));
    cmdL->setMaximumWidth(30);
    Rotulado(g, 0, 0, QStringLiteral("Digite o Código do Produto"), edtM);
    g->addWidget(cmdL, 1, 1);
    g->addWidget(edtDm, 1, 2, 1, 5);
    Rotulado(g, 1, 0, QStringLiteral("Quantidade"), edtQ);
    Rotulado(g, 1, 2, QStringLiteral("Valor Unitário (R$)"), edtP);
    Rotulado(g, 1, 3, QStringLiteral("Valor Total (R$)"), edtVT);
    Rotulado(g, 1, 4, QStringLiteral("IPI (%)"), edtAliqIPI);
    Rotulado(g, 1, 5, QStringLiteral("Outras Despesas Ítem"), edtDespesaI);
    Rotulado(g, 1, 6, QStringLiteral("ST Pago"), edtStPago);
    Rotulado(g, 1, 7, QStringLiteral("Lote"), edtLote);
    g->addWidget(chbTiraIPI, 1, 8);
    g->addWidget(labF, 0, 8);
    g->addWidget(cboF, 1, 9);
    cmdII = Botao(panItens, "cmdII", QStringLiteral("Inserir"));
    BitBtn3 = Botao(panItens, "BitBtn3", QStringLiteral("Limpar"));
    cmdA = Botao(panItens, "cmdA", QStringLiteral("Alterar"));
    cmdRI = Botao(panItens, "cmdRI", QStringLiteral("Remover Ítem"));
    cmdFI = Botao(panItens, "cmdFI", QStringLiteral("Finalizar Ítens"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdII, BitBtn3, cmdA, cmdRI, cmdFI})
        botoes->addWidget(b);
    botoes->addStretch();
    g->addLayout(botoes, 4, 0, 1, 10);
    edtLote->hide();
    for (QLabel* l : panItens->findChildren<QLabel*>())
        if (l->buddy() == edtLote) l->hide(); // the lot's caption only with its field
    labF->hide();
    cboF->hide();
    Liga(cmdII, &TfrmNotaS_Itens::InsereItem);
    Liga(cmdL, &TfrmNotaS_Itens::cmdLClick);
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        ExecutaProtegido([this] {
            LimpaCamposItem();
            edtM->setFocus();
        });
    });
    LigaAlteracoesItens(*this);
    Liga(cmdFI, &TfrmNotaS_Itens::cmdFIClick);
}

void TfrmNotaS_Itens::MontaTotais() {
    panT = new QFrame(this);
    panT->setObjectName(QStringLiteral("panT"));
    panT->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panT);
    g->setVerticalSpacing(1);
    struct Def {
        QLineEdit** campo;
        const char* nome;
        const char* rotulo;
        QPushButton** botao = nullptr;
        const char* nomeBotao = nullptr;
    };
    const Def defs[] = {
        {&edtBCICMS, "edtBCICMS", "Base Cálculo ICMS"},
        {&edtVICMS, "edtVICMS", "Valor Total ICMS"},
        {&edtBC_S, "edtBC_S", "Base Cálculo ICMS ST"},
        {&edtV_S, "edtV_S", "Valor Total ICMS ST"},
        {&edtPis, "edtPis", "Valor do PIS"},
        {&edtCof, "edtCof", "Valor do COFINS"},
        {&edtVP, "edtVP", "Valor Total Produtos"},
        {&edtDesc, "edtDesc", "Valor Total Desconto", &cmdDesc, "cmdDesc"},
        {&edtF, "edtF", "Valor do Frete", &cmdFre, "cmdFre"},
        {&edtS, "edtS", "Valor do Seguro", &cmdS, "cmdS"},
        {&edtDes, "edtDes", "Outras Despesas", &cmdD, "cmdD"},
        {&edtII, "edtII", "Valor Total II"},
        {&edtVIPI, "edtVIPI", "Valor Total IPI", &cmdIPI, "cmdIPI"},
        {&edtVN, "edtVN", "Valor Total Nota", &cmdVT, "cmdVT"},
    };
    int i = 0;
    for (const Def& d : defs) {
        *d.campo = Campo(panT, d.nome, 0, true);
        QWidget* celula = *d.campo;
        if (d.botao) {
            auto* w = new QWidget(panT);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(1);
            (*d.campo)->setParent(w);
            *d.botao = Botao(w, d.nomeBotao, QStringLiteral("..."));
            (*d.botao)->setMaximumWidth(22);
            h->addWidget(*d.campo);
            h->addWidget(*d.botao);
            // The other value buttons and the expense menu get their handlers with the item changes.
            if (d.botao == &cmdFre) Liga(cmdFre, &TfrmNotaS_Itens::cmdFreClick);
            celula = w;
        }
        Rotulado(g, i / 7, i % 7, QString::fromUtf8(d.rotulo), celula);
        ++i;
    }
    cmdIPI->hide();
    cmdVT->hide();
    // The ST totals may be typed while the note is changed; consultation makes them read-only.
    for (QLineEdit* e : {edtBC_S, edtV_S})
        SoLeitura(e, false);
    edtIC = Campo(panT, "edtIC");
    edtIC->setMaxLength(200);
    edtO = Campo(panT, "edtO");
    edtO->setMaxLength(100);
    edtDE = Campo(panT, "edtDE", 110);
    Rotulado(g, 2, 0, QStringLiteral("Informações Complementares"), edtIC, 4);
    Rotulado(g, 2, 4, QStringLiteral("Observações (não sai na nota fiscal)"), edtO, 2);
    Rotulado(g, 2, 6, QStringLiteral("Despesa Extra N.F."), edtDE);
    panDI = new QGroupBox(panT);
    panDI->setObjectName(QStringLiteral("panDI"));
    auto* di = new QHBoxLayout(panDI);
    edtDI = Campo(panDI, "edtDI", 110);
    edtDI->setInputMask(QStringLiteral("99/9999999-9;_"));
    edtDDI = Campo(panDI, "edtDDI", 90);
    di->addWidget(new QLabel(QStringLiteral("Número da DI"), panDI));
    di->addWidget(edtDI);
    di->addWidget(new QLabel(QStringLiteral("Data da DI"), panDI));
    di->addWidget(edtDDI);
    g->addWidget(panDI, 6, 0, 1, 4);
    panDI->hide();
}

void TfrmNotaS_Itens::MontaOpcoes() {
    panO = new QFrame(this);
    panO->setObjectName(QStringLiteral("panO"));
    panO->setStyleSheet(QStringLiteral("QFrame#panO{background:#0000c0}"));
    panO->setFixedWidth(250);
    auto* v = new QVBoxLayout(panO);
    cmdNovo = Botao(panO, "cmdNovo", QStringLiteral("Acessar Ítens"));
    cmdT = Botao(panO, "cmdT", QStringLiteral("Transporte"));
    BitBtn8 = Botao(panO, "BitBtn8", QStringLiteral("Acessar Mensagens Corpo Nota"));
    cmdRef = Botao(panO, "cmdRef", QStringLiteral("Documentos fiscais referenciados"));
    cmdTransito = Botao(panO, "cmdTransito", QStringLiteral("Mudar Código do Produto em Trânsito"));
    cmdDE = Botao(panO, "cmdDE", QStringLiteral("Redefinir Despesa Extra N.F."));
    for (QPushButton* b : {cmdNovo, cmdT, BitBtn8, cmdRef, cmdTransito, cmdDE}) {
        b->setMinimumHeight(34);
        v->addWidget(b);
    }
    v->addStretch();
    Liga(cmdNovo, &TfrmNotaS_Itens::cmdNovoClick);
    Liga(cmdT, &TfrmNotaS_Itens::cmdTClick);
    Liga(BitBtn8, &TfrmNotaS_Itens::BitBtn8Click);
    Liga(cmdRef, &TfrmNotaS_Itens::cmdRefClick);
}

bool TfrmNotaS_Itens::ModoAlteracao() const {
    return !cmdNovo->isHidden();
}

void TfrmNotaS_Itens::ModoConsulta() {
    cmdNovo->hide();
    for (QLineEdit* e : {edtBC_S, edtV_S, edtIC, edtO, edtDE, edtDI, edtDDI})
        SoLeitura(e, true);
    cboUsoDest->setEnabled(false);
    panDI->setEnabled(false);
}

void TfrmNotaS_Itens::LimpaCamposItem() {
    edtM->clear();
    edtDm->clear();
    edtDm->clearEditText();
    edtQ->clear();
    edtP->clear();
    edtVT->clear();
    edtLote->clear();
    edtAliqIPI->setText(QStringLiteral("0"));
    edtDespesaI->setText(QStringLiteral("0"));
    edtStPago->setText(QStringLiteral("0"));
    campo_inserindo_item_icms_cst.clear();
    campo_inserindo_item_icms_rbc = Moeda(0);
    campo_inserindo_item_pis_valor = Moeda(0);
    campo_inserindo_item_cof_valor = Moeda(0);
    campo_inserindo_item_pis_aliq = Moeda(0);
    campo_inserindo_item_cof_aliq = Moeda(0);
    campo_inserindo_item_dii = 0;
    ITN_ID_ALTERACAO_ITEM = 0; // an emptied line abandons an alteration
    Ipi_ent = {};
    ipiCusto_ent = Moeda(0);
    vProd_ent = Moeda(-1);
    creditoSimples_ent = false;
    cstDocumento_ent.clear();
    aliqSt_ent = Moeda(-1);
    baseIcms_ent = Moeda(-1);
}

void TfrmNotaS_Itens::cmdNovoClick() {
    pan1->hide();
    LimpaCamposItem();
    panItens->show();
    edtM->setFocus();
}

void TfrmNotaS_Itens::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (aberto_) return;
    aberto_ = true;
    // The whole height of the screen goes to the grid and the totals, the title bar within it.
    CabeNaTela(this, true);
    bool aberto = false;
    ExecutaProtegido([this, &aberto] {
        FormActivate();
        aberto = true;
    });
    // an import's document entered halfway is undone: nothing of it stays open while the user types
    if (!aberto) ExecutaProtegido([this] { FechaCarga(false); });
}

void TfrmNotaS_Itens::closeEvent(QCloseEvent* evento) {
    str_pedido.clear();
    QDialog::closeEvent(evento);
}

void TfrmNotaS_Itens::edtNoEnter() {
    if (ModoAlteracao()) SoLeitura(edtNo, false);
}

void TfrmNotaS_Itens::edtNoExit() {
    SoLeitura(edtNo, true);
}

bool TfrmNotaS_Itens::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtNo && evento->type() == QEvent::FocusIn) edtNoEnter();
    if (objeto == edtNo && evento->type() == QEvent::FocusOut) edtNoExit();
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        bool consumida = false;
        ExecutaProtegido([&] {
            consumida = TeclaEntrada(objeto, k->key()) || TeclaForm(k->key(), k->modifiers(), k->text());
        });
        if (consumida) return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmNotaS_Itens::EmbuteIcmsItens(int not_id) {
    EmbuteIcmsNosItens(*this, not_id);
}

TotaisNota TfrmNotaS_Itens::TotaisDaTela() const {
    auto le = [](const QLineEdit* e) {
        Moeda m;
        return LeValorDigitado(e->text().trimmed(), m) ? m : Moeda(0);
    };
    TotaisNota t;
    t.produtos = le(edtVP);
    t.ipi = le(edtVIPI);
    t.despesas = le(edtDes);
    t.frete = le(edtF);
    t.seguro = le(edtS);
    t.desconto = le(edtDesc);
    t.total = le(edtVN);
    t.bcIcms = le(edtBCICMS);
    t.icms = le(edtVICMS);
    t.bcSt = le(edtBC_S);
    t.st = le(edtV_S);
    t.pis = le(edtPis);
    t.cofins = le(edtCof);
    return t;
}

void TfrmNotaS_Itens::CalculaTotais(bool SoImpostos, bool RecalculaIcms, bool RecalculaPisCofins) {
    TotaisNota t = TotaisDaTela();
    CalculaTotaisNota(Get_NotId(), CFOP_ARMAZENADO, SoImpostos, RecalculaIcms, RecalculaPisCofins, t);
    const std::pair<QLineEdit*, Moeda> campos[] = {
        {edtVP, t.produtos}, {edtVIPI, t.ipi},  {edtDes, t.despesas}, {edtVN, t.total}, {edtBCICMS, t.bcIcms},
        {edtVICMS, t.icms},  {edtBC_S, t.bcSt}, {edtV_S, t.st},       {edtPis, t.pis},  {edtCof, t.cofins},
    };
    for (const auto& [campo, valor] : campos)
        campo->setText(FormataValorVirgula(valor));
}

void TfrmNotaS_Itens::RecalculaIcmsItens(int not_id) {
    ::RecalculaIcmsItens(not_id);
}
