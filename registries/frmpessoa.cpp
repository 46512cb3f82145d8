// The persons registry: its widgets, its looks per state and the keys it filters. The rules (loading,
// checks, saving, the insert panel) are in pessoa_regras.cpp.
#include "registries/frmpessoa.h"

#include "core/aborta.h"
#include "core/dialogos_qt_apoio.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "shell/botoes_figura.h"
#include "shell/mdmo.h"
#include "taxrules/retencao_fonte.h"

#include <QComboBox>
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
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor CorSomenteLeitura(0xC0, 0xC0, 0xC0);

QLineEdit* Entrada(QWidget* pai, const char* nome, int maximo = 0) {
    auto* entrada = new QLineEdit(pai);
    entrada->setObjectName(QLatin1String(nome));
    if (maximo > 0) entrada->setMaxLength(maximo);
    return entrada;
}

TLabeledComboBox* Lista(QWidget* pai, const char* nome, const QString& titulo, const QStringList& itens) {
    auto* lista = new TLabeledComboBox(pai);
    lista->setObjectName(QLatin1String(nome));
    lista->setCaption(titulo);
    lista->setItems(itens);
    lista->setItemIndex(0);
    lista->setMinimumHeight(lista->AlturaDesejada());
    return lista;
}

QDateEdit* Data(QWidget* pai, const char* nome) {
    auto* data = new QDateEdit(pai);
    data->setObjectName(QLatin1String(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

const QString TextoInformacao = QStringLiteral(
    "\n     O campo Logradouro deve ser preenchido com o resultado da operação \"Busca CEP\" no site dos "
    "Correios.\n\n     O restante do endereço deve ser peenchido nos campos Número e Complemento.\n");

} // namespace

TfrmPessoa::TfrmPessoa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmPessoa"));
    resize(900, 640);
    MontaTela();
    LigaEventos();
    // FormCreate.
    cmdC1Click();
    cli_consulta = 0;
    LimpaCampos();
    BloqueiaCampos();
}

TfrmPessoa::~TfrmPessoa() = default;

template <typename Metodo> void TfrmPessoa::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

QWidget* TfrmPessoa::Rotulado(const QString& rotulo, QWidget* controle, QLabel** label) {
    auto* caixa = new QWidget(controle->parentWidget());
    auto* vertical = new QVBoxLayout(caixa);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(1);
    auto* rot = new QLabel(rotulo, caixa);
    vertical->addWidget(rot);
    controle->setParent(caixa);
    vertical->addWidget(controle);
    caixas_.insert(controle, caixa);
    if (label) *label = rot;
    return caixa;
}

void TfrmPessoa::MontaTela() {
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Cadastro de Clientes / Fornecedores"));

    // Button bar.
    panBot = new QWidget(this);
    panBot->setObjectName(QStringLiteral("panBot"));
    cmdCons =
        BotaoPapel(panBot, "cmdCons", QStringLiteral("Consultar"), 0, QStyle::SP_FileDialogContentsView);
    cmdNovo1 = BotaoPapel(panBot, "cmdNovo1", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdModificar1 =
        BotaoPapel(panBot, "cmdModificar1", QStringLiteral("Alterar"), 2, QStyle::SP_FileDialogDetailedView);
    cmdO = BotaoPapel(panBot, "cmdO", QStringLiteral("Outras..."), 9, QStyle::SP_FileDialogListView);
    cmdF = BotaoPapel(panBot, "cmdF", QStringLiteral("&Fechar"), 4, QStyle::SP_DialogCloseButton);
    auto* barra = new QHBoxLayout(panBot);
    for (QPushButton* b : {cmdCons, cmdNovo1, cmdModificar1, cmdO})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(cmdF);

    mnu = new QMenu(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    connect(mnu->addAction(QStringLiteral("Informações Bancárias")), &QAction::triggered, this,
            [this] { Protegido(&TfrmPessoa::mnuInformacoesBancariasClick); });
    connect(mnu->addAction(QStringLiteral("Histórico de Ocorrências")), &QAction::triggered, this,
            [this] { Protegido(&TfrmPessoa::mnuHistoricoOcorrenciasClick); });
    connect(mnu->addAction(QStringLiteral("Listagem")), &QAction::triggered, this,
            [this] { Protegido(&TfrmPessoa::mnuListagemClick); });
    connect(mnu->addAction(QStringLiteral("Listagem manutenção")), &QAction::triggered, this,
            [this] { Protegido(&TfrmPessoa::mnuListagemmanutenoClick); });
    connect(mnu->addAction(QStringLiteral("Validação Cadastro")), &QAction::triggered, this,
            [this] { Protegido(&TfrmPessoa::mnuManutenoTelefonesClick); });

    // Data panel.
    panForm1 = new QWidget(this);
    panForm1->setObjectName(QStringLiteral("panForm1"));
    QWidget* p = panForm1;
    edtCodigo = Entrada(p, "edtCodigo");
    edtPessoa = Entrada(p, "edtPessoa");
    edtNome = Entrada(p, "edtNome", 100);
    edtA = Entrada(p, "edtA", 60);
    edtCpfCnpj = Entrada(p, "edtCpfCnpj");
    edtIE = Entrada(p, "edtIE", 14);
    edtIM = Entrada(p, "edtIM", 20);
    edtEndereco = Entrada(p, "edtEndereco", 60);
    edtNum = Entrada(p, "edtNum", 10);
    edtComplem = Entrada(p, "edtComplem", 60);
    edtBairro = Entrada(p, "edtBairro", 30);
    edtCod_Cidade = Entrada(p, "edtCod_Cidade");
    edtCep = Entrada(p, "edtCep", 9);
    edtCod_Pais = Entrada(p, "edtCod_Pais");
    edtTelDDD = Entrada(p, "edtTelDDD", 6);
    edtTel = Entrada(p, "edtTel", 20);
    edtFaxDDD = Entrada(p, "edtFaxDDD", 6);
    edtFax = Entrada(p, "edtFax", 20);
    edtCelDDD = Entrada(p, "edtCelDDD", 6);
    edtCel = Entrada(p, "edtCel", 20);
    edtContato = Entrada(p, "edtContato", 20);
    edtEmail = Entrada(p, "edtEmail", 150);
    edtV = Entrada(p, "edtV");
    edtNV = Entrada(p, "edtNV");
    edtCV = Entrada(p, "edtCV");
    edtLC = Entrada(p, "edtLC");
    edtPD = Entrada(p, "edtPD");
    for (QLineEdit* e : {edtNome, edtA, edtIE, edtIM, edtEndereco, edtNum, edtComplem, edtBairro, edtContato})
        ForcaMaiusculas(e);
    connect(edtEmail, &QLineEdit::textEdited, edtEmail, [this](const QString& texto) {
        if (texto != texto.toLower()) {
            const int cursor = edtEmail->cursorPosition();
            edtEmail->setText(texto.toLower());
            edtEmail->setCursorPosition(cursor);
        }
    });

    panUF = new QWidget(p);
    panUF->setObjectName(QStringLiteral("panUF"));
    cboUF = new QComboBox(panUF);
    cboUF->setObjectName(QStringLiteral("cboUF"));
    (new QHBoxLayout(panUF))->setContentsMargins(0, 0, 0, 0);
    panUF->layout()->addWidget(cboUF);
    panCidade = new QWidget(p);
    panCidade->setObjectName(QStringLiteral("panCidade"));
    cboCidade = new QComboBox(panCidade);
    cboCidade->setObjectName(QStringLiteral("cboCidade"));
    cboCidade->setEditable(true);
    cboCidade->setInsertPolicy(QComboBox::NoInsert);
    cboCidade->setMaxVisibleItems(25);
    (new QHBoxLayout(panCidade))->setContentsMargins(0, 0, 0, 0);
    panCidade->layout()->addWidget(cboCidade);
    panPais = new QWidget(p);
    panPais->setObjectName(QStringLiteral("panPais"));
    cboPais = new QComboBox(panPais);
    cboPais->setObjectName(QStringLiteral("cboPais"));
    (new QHBoxLayout(panPais))->setContentsMargins(0, 0, 0, 0);
    panPais->layout()->addWidget(cboPais);

    const QStringList naoSim = {QStringLiteral("NÃO"), QStringLiteral("SIM")};
    cboT = Lista(p, "cboT", QStringLiteral("É Transportadora?"), naoSim);
    cboCF = Lista(
        p, "cboCF", QStringLiteral("É Cliente /Fornecedor?"),
        {QStringLiteral("CLIENTE"), QStringLiteral("FORNECEDOR"), QStringLiteral("CLIENTE E FORNECEDOR")});
    cboV = Lista(p, "cboV", QStringLiteral("É Vendedor?"), naoSim);
    cboAtivo = Lista(p, "cboAtivo", QStringLiteral("Situação"),
                     {QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    QStringList naturezas = {QStringLiteral("(não informada)")};
    for (const NaturezaRetencaoFonte& n : NaturezasRetencaoFonte())
        naturezas << QLatin1String(n.codigo) + QStringLiteral(" - ") + QString::fromUtf8(n.descricao);
    cboNatRet =
        Lista(p, "cboNatRet", QStringLiteral("Natureza da Retenção na Fonte (PIS/COFINS)"), naturezas);
    cmdV = BotaoPapel(p, "cmdV", QString(), 0, QStyle::SP_FileDialogContentsView);
    cmdV->setToolTip(QStringLiteral("Escolher o vendedor"));
    cmdLV = BotaoPapel(p, "cmdLV", QString(), 3, QStyle::SP_DialogResetButton);
    cmdLV->setToolTip(QStringLiteral("Limpar o vendedor"));

    panD = new QWidget(p);
    panD->setObjectName(QStringLiteral("panD"));
    radD = new QGroupBox(panD);
    radD->setObjectName(QStringLiteral("radD"));
    radDConsumidor = new QRadioButton(QStringLiteral("Consumidor Final"), radD);
    radDRevendedor = new QRadioButton(QStringLiteral("Revendedor"), radD);
    auto* grupoD = new QHBoxLayout(radD);
    grupoD->setContentsMargins(6, 2, 6, 2);
    grupoD->addWidget(radDConsumidor);
    grupoD->addWidget(radDRevendedor);
    (new QHBoxLayout(panD))->setContentsMargins(0, 0, 0, 0);
    panD->layout()->addWidget(radD);

    panDT_CAD = new QWidget(p);
    panDT_CAD->setObjectName(QStringLiteral("panDT_CAD"));
    cboDT_CAD = Data(panDT_CAD, "cboDT_CAD");
    (new QHBoxLayout(panDT_CAD))->setContentsMargins(0, 0, 0, 0);
    panDT_CAD->layout()->addWidget(cboDT_CAD);
    panDT_ABER = new QWidget(p);
    panDT_ABER->setObjectName(QStringLiteral("panDT_ABER"));
    cboDT_ABER = Data(panDT_ABER, "cboDT_ABER");
    // A birth date not known is shown blank: its lowest date stands for none.
    cboDT_ABER->setMinimumDate(SemNascimento);
    cboDT_ABER->setSpecialValueText(QStringLiteral(" "));
    (new QHBoxLayout(panDT_ABER))->setContentsMargins(0, 0, 0, 0);
    panDT_ABER->layout()->addWidget(cboDT_ABER);

    labUsuC = new QLabel(p);
    labUsuC->setObjectName(QStringLiteral("labUsuC"));
    labUsuA = new QLabel(p);
    labUsuA->setObjectName(QStringLiteral("labUsuA"));
    img = new QLabel(p);
    img->setObjectName(QStringLiteral("img"));
    img->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    panI = new QLabel(TextoInformacao, this);
    panI->setObjectName(QStringLiteral("panI"));
    panI->setWordWrap(true);
    panI->setFrameShape(QFrame::Box);
    panI->setAutoFillBackground(true);
    panI->setStyleSheet(QStringLiteral("background:#FFFFE1;"));
    panI->resize(360, 110);
    panI->hide();

    cmdA = BotaoPapel(p, "cmdA", QStringLiteral("Anterior"), 7, QStyle::SP_ArrowLeft);
    cmdP = BotaoPapel(p, "cmdP", QStringLiteral("Próximo"), 8, QStyle::SP_ArrowRight);
    cmdOk1 = BotaoPapel(p, "cmdOk1", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC1 = BotaoPapel(p, "cmdC1", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);

    auto linhaCampos = [](std::initializer_list<std::pair<QWidget*, int>> campos) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        for (const auto& [w, esticar] : campos)
            h->addWidget(w, esticar);
        return h;
    };
    auto fone = [&](QLineEdit* ddd, QLineEdit* numero, const QString& rotulo) {
        auto* caixa = new QWidget(p);
        auto* grade = new QGridLayout(caixa);
        grade->setContentsMargins(0, 0, 0, 0);
        grade->setVerticalSpacing(1);
        grade->addWidget(new QLabel(rotulo, caixa), 0, 0, 1, 2);
        ddd->setParent(caixa);
        numero->setParent(caixa);
        ddd->setMaximumWidth(45);
        grade->addWidget(ddd, 1, 0);
        grade->addWidget(numero, 1, 1);
        return caixa;
    };
    labCpfCnpj = nullptr;
    QLabel* labNasc = nullptr;
    edtCodigo->setMaximumWidth(90);
    edtCod_Cidade->setMaximumWidth(90);
    edtCod_Pais->setMaximumWidth(90);
    cboUF->setMinimumWidth(60);
    auto* vendedor = new QWidget(p);
    {
        auto* grade = new QGridLayout(vendedor);
        grade->setContentsMargins(0, 0, 0, 0);
        grade->setVerticalSpacing(1);
        grade->addWidget(new QLabel(QStringLiteral("Vendedor dessa Pessoa"), vendedor), 0, 0, 1, 4);
        edtV->setParent(vendedor);
        edtNV->setParent(vendedor);
        cmdV->setParent(vendedor);
        cmdLV->setParent(vendedor);
        edtV->setMaximumWidth(60);
        grade->addWidget(edtV, 1, 0);
        grade->addWidget(edtNV, 1, 1);
        grade->addWidget(cmdV, 1, 2);
        grade->addWidget(cmdLV, 1, 3);
    }
    caixas_.insert(edtV, vendedor);

    auto* dados = new QVBoxLayout;
    dados->setSpacing(6);
    dados->addLayout(linhaCampos({{Rotulado(QStringLiteral("Código"), edtCodigo), 0},
                                  {Rotulado(QStringLiteral("Pessoa"), edtPessoa), 0},
                                  {Rotulado(QStringLiteral("Nome / Razão Social"), edtNome), 3},
                                  {Rotulado(QStringLiteral("Nome Fantasia"), edtA), 2}}));
    dados->addLayout(linhaCampos({{Rotulado(QStringLiteral("CPF / CNPJ"), edtCpfCnpj, &labCpfCnpj), 2},
                                  {Rotulado(QStringLiteral("Inscrição Estadual"), edtIE), 2},
                                  {Rotulado(QStringLiteral("Inscrição Municipal"), edtIM), 2},
                                  {cboAtivo, 1},
                                  {Rotulado(QStringLiteral("Data Cadastro"), panDT_CAD), 1},
                                  {Rotulado(QStringLiteral("Data Nascimento"), panDT_ABER, &labNasc), 1}}));
    labDT_ABER = labNasc;
    auto* endereco = linhaCampos({{Rotulado(QStringLiteral("Logradouro"), edtEndereco), 4},
                                  {Rotulado(QStringLiteral("Numero"), edtNum), 1},
                                  {Rotulado(QStringLiteral("Complemento"), edtComplem), 2},
                                  {Rotulado(QStringLiteral("Bairro"), edtBairro), 2}});
    endereco->addWidget(img, 0, Qt::AlignBottom);
    dados->addLayout(endereco);
    dados->addLayout(linhaCampos({{Rotulado(QStringLiteral("País"), panPais), 2},
                                  {Rotulado(QStringLiteral("Código País"), edtCod_Pais), 0},
                                  {Rotulado(QStringLiteral("UF"), panUF), 0},
                                  {Rotulado(QStringLiteral("Cidade"), panCidade), 3},
                                  {Rotulado(QStringLiteral("Código Cidade"), edtCod_Cidade), 0},
                                  {Rotulado(QStringLiteral("Cep"), edtCep), 1}}));
    dados->addLayout(linhaCampos({{fone(edtTelDDD, edtTel, QStringLiteral("DDD   Telefone")), 1},
                                  {fone(edtFaxDDD, edtFax, QStringLiteral("DDD   Fax")), 1},
                                  {fone(edtCelDDD, edtCel, QStringLiteral("DDD   Celular")), 1},
                                  {Rotulado(QStringLiteral("Contato"), edtContato), 1},
                                  {Rotulado(QStringLiteral("E-mail"), edtEmail), 2}}));
    dados->addLayout(linhaCampos({{cboT, 1}, {cboCF, 1}, {cboV, 1}, {panD, 2}}));
    dados->addLayout(linhaCampos({{cboNatRet, 1}}));
    dados->addLayout(linhaCampos({{vendedor, 3},
                                  {Rotulado(QStringLiteral("Comissão Vend. (%)"), edtCV), 1},
                                  {Rotulado(QStringLiteral("Limite de Crédito"), edtLC), 1},
                                  {Rotulado(QStringLiteral("Prazo em Dias"), edtPD), 1}}));
    auto* rodape = new QHBoxLayout;
    auto* auditoria = new QVBoxLayout;
    auditoria->addWidget(labUsuC);
    auditoria->addWidget(labUsuA);
    rodape->addLayout(auditoria, 1);
    for (QPushButton* b : {cmdA, cmdP, cmdOk1, cmdC1})
        rodape->addWidget(b);
    dados->addStretch();
    dados->addLayout(rodape);
    auto* margens = new QVBoxLayout(panForm1);
    margens->setContentsMargins(10, 6, 10, 6);
    margens->addLayout(dados);

    // Insert panel, centred over the form.
    panInsert = new QFrame(this);
    panInsert->setObjectName(QStringLiteral("panInsert"));
    static_cast<QFrame*>(panInsert)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(panInsert)->setFrameShadow(QFrame::Raised);
    panInsert->setAutoFillBackground(true);
    radFJE = new QGroupBox(panInsert);
    radFJE->setObjectName(QStringLiteral("radFJE"));
    const QString opcoes[3] = {QStringLiteral("Pessoa Física"), QStringLiteral("Pessoa Jurídica"),
                               QStringLiteral("Estrangeiro")};
    auto* grupoFJE = new QVBoxLayout(radFJE);
    for (int i = 0; i < 3; ++i) {
        radFJEOpcoes[i] = new QRadioButton(opcoes[i], radFJE);
        grupoFJE->addWidget(radFJEOpcoes[i]);
    }
    labInsertCpfCnpj = new QLabel(QStringLiteral("CNPJ"), panInsert);
    labInsertCpfCnpj->setObjectName(QStringLiteral("labInsertCpfCnpj"));
    edtInsertCpfCnpj = Entrada(panInsert, "edtInsertCpfCnpj");
    cmdInsertOk =
        BotaoPapel(panInsert, "cmdInsertOk", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdInsertCancela = BotaoPapel(panInsert, "cmdInsertCancela", QStringLiteral("Cancelar"), 6,
                                  QStyle::SP_DialogCancelButton);
    auto* insercao = new QVBoxLayout(panInsert);
    insercao->addWidget(radFJE);
    insercao->addStretch();
    insercao->addWidget(labInsertCpfCnpj);
    insercao->addWidget(edtInsertCpfCnpj);
    insercao->addSpacing(6);
    auto* botoesInsercao = new QHBoxLayout;
    botoesInsercao->addWidget(cmdInsertOk);
    botoesInsercao->addWidget(cmdInsertCancela);
    insercao->addLayout(botoesInsercao);
    panInsert->resize(300, 230);
    panInsert->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addWidget(panBot);
    tudo->addWidget(panForm1, 1);
    tudo->addStretch();

    controlesDados_ = {edtCodigo,   edtPessoa, edtNome,    edtA,      edtCpfCnpj,    edtIE,  edtIM,
                       edtEndereco, edtNum,    edtComplem, edtBairro, edtCod_Cidade, edtCep, edtCod_Pais,
                       edtTelDDD,   edtTel,    edtFaxDDD,  edtFax,    edtCelDDD,     edtCel, edtContato,
                       edtEmail,    edtV,      edtNV,      edtCV,     edtLC,         edtPD};
}

void TfrmPessoa::LigaEventos() {
    connect(cmdCons, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdConsClick); });
    connect(cmdNovo1, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdNovo1Click); });
    connect(cmdModificar1, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmPessoa::cmdModificar1Click); });
    connect(cmdO, &QPushButton::clicked, this,
            [this] { mnu->popup(geometry().topLeft() + QPoint(320, 90)); });
    connect(cmdF, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdFClick); });
    connect(cmdOk1, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdOk1Click); });
    connect(cmdC1, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdC1Click); });
    connect(cmdA, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdAClick); });
    connect(cmdP, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdPClick); });
    connect(cmdV, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdVClick); });
    connect(cmdLV, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdLVClick); });
    for (QRadioButton* r : radFJEOpcoes)
        connect(r, &QRadioButton::clicked, this, [this] { Protegido(&TfrmPessoa::radFJEClick); });
    connect(edtInsertCpfCnpj, &QLineEdit::textChanged, this,
            [this] { Protegido(&TfrmPessoa::edtInsertCpfCnpjChange); });
    connect(cmdInsertOk, &QPushButton::clicked, this, [this] { Protegido(&TfrmPessoa::cmdInsertOkClick); });
    connect(cmdInsertCancela, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmPessoa::cmdInsertCancelaClick); });
    connect(cboPais, &QComboBox::currentIndexChanged, this, [this] {
        if (!preenchendo_) Protegido(&TfrmPessoa::cboPaisChange);
    });
    connect(cboUF, &QComboBox::currentIndexChanged, this, [this] {
        if (!preenchendo_) Protegido(&TfrmPessoa::cboUFChange);
    });
    // Enter walks the controls and no quote reaches a text; the information panel follows the mouse.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TfrmPessoa::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == img) {
        if (evento->type() == QEvent::Enter) {
            panI->move(img->mapTo(this, QPoint(img->width() + 4, 0)) - QPoint(panI->width(), -24));
            panI->raise();
            panI->show();
        } else if (evento->type() == QEvent::Leave) {
            panI->hide();
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->text() == u"\"" || tecla->text() == u"'") return true;
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && !qobject_cast<QPushButton*>(objeto)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmPessoa::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!ativado_) {
        ativado_ = true;
        Protegido(&TfrmPessoa::FormActivate);
    }
}

void TfrmPessoa::FormActivate() {
    panInsert->move((width() - panInsert->width()) / 2, (height() - panInsert->height()) / 2);
    if (EmpresaDoGrupo != u'S') return;
    for (QWidget* w :
         {static_cast<QWidget*>(edtIM), static_cast<QWidget*>(edtLC), static_cast<QWidget*>(edtPD),
          static_cast<QWidget*>(edtCV), static_cast<QWidget*>(edtV), static_cast<QWidget*>(panD),
          static_cast<QWidget*>(cboV), static_cast<QWidget*>(panDT_ABER)})
        Mostra(w, false);
}

void TfrmPessoa::Mostra(QWidget* controle, bool mostra) {
    controle->setVisible(mostra);
    if (QWidget* caixa = caixas_.value(controle)) caixa->setVisible(mostra);
}

void TfrmPessoa::SomenteLeitura(QWidget* controle, bool somenteLeitura) {
    if (auto* e = qobject_cast<QLineEdit*>(controle)) e->setReadOnly(somenteLeitura);
    QPalette paleta = controle->palette();
    paleta.setColor(QPalette::Base, somenteLeitura ? CorSomenteLeitura : QColor(Qt::white));
    controle->setPalette(paleta);
}

int TfrmPessoa::OpcaoFJE() const {
    for (int i = 0; i < 3; ++i)
        if (radFJEOpcoes[i]->isChecked()) return i;
    return -1;
}

void TfrmPessoa::DefineOpcaoFJE(int opcao) {
    if (opcao >= 0 && opcao < 3) radFJEOpcoes[opcao]->setChecked(true);
}

bool TfrmPessoa::Revendedor() const {
    return radDRevendedor->isChecked();
}

void TfrmPessoa::DefineRevendedor(bool revendedor) {
    (revendedor ? radDRevendedor : radDConsumidor)->setChecked(true);
}

void TfrmPessoa::AjustaTela() {
    if (acao == u'X') {
        panBot->show();
        panForm1->hide();
        LimpaCampos();
        return;
    }
    const QChar tipo = edtPessoa->text().isEmpty() ? QChar() : edtPessoa->text().at(0);
    const bool reduzido = EmpresaDoGrupo == u'S';
    if (tipo == u'J' && !reduzido) {
        Mostra(edtA, true);
    } else {
        edtA->clear();
        Mostra(edtA, false);
    }
    const bool estrangeiro = tipo == u'E';
    if (estrangeiro) {
        edtCpfCnpj->clear();
        edtCod_Cidade->clear();
    }
    Mostra(edtCpfCnpj, !estrangeiro);
    Mostra(edtCod_Cidade, !estrangeiro);
    Mostra(cboT, !estrangeiro);
    // A natural person may hold a state registration too (a rural producer): the notes to it carry it.
    if (tipo == u'E') edtIE->clear();
    Mostra(edtIE, tipo != u'E');
    if (tipo == u'J') {
        Mostra(edtIM, true);
        Mostra(panD, TemDireito(50) && !reduzido);
    } else {
        edtIM->clear();
        Mostra(edtIM, false);
        Mostra(panD, false);
    }
    const bool fisica = tipo == u'F';
    if (labDT_ABER) labDT_ABER->setVisible(fisica);
    panDT_ABER->setVisible(fisica && !reduzido);
    if (QWidget* caixa = caixas_.value(panDT_ABER)) caixa->setVisible(fisica);

    if (acao == u'C') {
        panBot->show();
        panForm1->show();
        BloqueiaCampos();
        Mostra(edtCodigo, true);
        labUsuC->show();
        labUsuA->show();
        return;
    }
    LiberaCampos();
    // The city list was left empty while the state list was locked.
    if (cboUF->currentIndex() >= 0 && cboCidade->count() == 0) {
        const QString cidade = cboCidade->currentText();
        cboUFChange();
        cboCidade->setEditText(cidade);
    }
    panBot->hide();
    panForm1->show();
    if (!TemDireito(68)) {
        SomenteLeitura(edtLC, true);
        SomenteLeitura(edtPD, true);
    }
    const bool novo = acao == u'I';
    Mostra(edtCodigo, !novo);
    labUsuC->setVisible(!novo);
    labUsuA->setVisible(!novo);
    if (novo) cboAtivo->setReadOnly(true);
}

void TfrmPessoa::LimpaCampos() {
    for (QWidget* w : controlesDados_)
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    preenchendo_ = true;
    cboUF->clear();
    cboCidade->clear();
    cboCidade->setEditText(QString());
    cboPais->clear();
    preenchendo_ = false;
    edtLC->setText(QStringLiteral("0,00"));
    edtPD->setText(QStringLiteral("0"));
    edtCV->setText(QStringLiteral("0"));
    cboCF->setItemIndex(0);
    cboV->setItemIndex(0);
    cboT->setItemIndex(0);
    DefineRevendedor(false);
    cboAtivo->setItemIndex(0);
    cboNatRet->setItemIndex(0);
    labUsuC->clear();
    labUsuA->clear();
    cboDT_CAD->setDate(DataHoraServidor.date().isValid() ? DataHoraServidor.date() : HojeEmpresa());
    // The person's birth date is asked, never assumed to be today.
    cboDT_ABER->setDate(SemNascimento);
    for (QPushButton* b : {cmdA, cmdP, cmdOk1, cmdC1})
        b->hide();
}

void TfrmPessoa::BloqueiaCampos() {
    for (QWidget* w : controlesDados_)
        SomenteLeitura(w, true);
    for (QWidget* w : {panUF, panCidade, panPais, static_cast<QWidget*>(radD), panDT_CAD, panDT_ABER})
        w->setEnabled(false);
    for (TLabeledComboBox* c : {cboT, cboCF, cboV, cboAtivo, cboNatRet})
        c->setReadOnly(true);
    cmdV->hide();
    cmdLV->hide();
    cmdA->show();
    cmdP->show();
    cmdOk1->hide();
    cmdC1->hide();
}

void TfrmPessoa::LiberaCampos() {
    for (QLineEdit* e : {edtNome,   edtA,     edtIE,      edtIM,  edtEndereco, edtNum, edtComplem,
                         edtBairro, edtCep,   edtTelDDD,  edtTel, edtFaxDDD,   edtFax, edtCelDDD,
                         edtCel,    edtEmail, edtContato, edtLC,  edtPD,       edtCV})
        SomenteLeitura(e, false);
    for (QWidget* w : {panUF, panCidade, panPais, static_cast<QWidget*>(radD), panDT_CAD, panDT_ABER})
        w->setEnabled(true);
    for (TLabeledComboBox* c : {cboT, cboCF, cboV, cboAtivo, cboNatRet})
        c->setReadOnly(false);
    const bool vendedorVisivel = EmpresaDoGrupo != u'S';
    cmdV->setVisible(vendedorVisivel);
    cmdLV->setVisible(vendedorVisivel);
    cmdA->hide();
    cmdP->hide();
    cmdOk1->show();
    cmdC1->show();
}

void TfrmPessoa::cmdFClick() {
    close();
}
