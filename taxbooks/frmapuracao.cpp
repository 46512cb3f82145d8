#include "taxbooks/frmapuracao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/frmtopo.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/telas_livros.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QStringList TitulosItens = {
    QStringLiteral("Cfop"),       QStringLiteral("Valor Contábil"), QStringLiteral("Base Calc. ICMS"),
    QStringLiteral("Valor ICMS"), QStringLiteral("Base Calc. IPI"), QStringLiteral("Valor IPI")};

TZorbDBGrid* Grade(QWidget* pai, const char* nome) {
    auto* g = GradeLivros(pai, nome);
    MenuExportaPlanilha(*g);
    return g;
}

QLineEdit* Total(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QListWidget* Lista(QWidget* pai, const char* nome) {
    auto* l = new QListWidget(pai);
    l->setObjectName(QLatin1String(nome));
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSize(8);
    l->setFont(fonte);
    return l;
}

// A summary page: its list over the buttons that insert and remove adjustments.
QWidget* PaginaResumo(QWidget* pagina, QListWidget* lista, QPushButton* insere, QPushButton* retira) {
    auto* tudo = new QVBoxLayout(pagina);
    tudo->addWidget(lista, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(insere);
    botoes->addWidget(retira);
    botoes->addStretch();
    tudo->addLayout(botoes);
    return pagina;
}

// The totals row under a CFOP grid: "Totais" and the five captioned amounts.
QGridLayout* LinhaTotais(QWidget* pai, const std::array<QLineEdit*, 5>& edits) {
    static const char* const rotulos[] = {"Valor Contábil", "Base Calc. Icms", "Valor Icms", "Base Calc. Ipi",
                                          "Valor Ipi"};
    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Totais"), pai), 1, 0);
    for (int i = 0; i < 5; ++i) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), pai), 0, i + 1);
        grade->addWidget(edits[i], 1, i + 1);
    }
    return grade;
}

} // namespace

AcoesCreditosApuracao& CreditosApuracao() {
    static AcoesCreditosApuracao acoes;
    return acoes;
}

TfrmApuracao::TfrmApuracao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmApuracao"));
    setWindowTitle(QStringLiteral("Apuração"));
    resize(1120, 660);

    frmTopo1 = new TfrmTopo(this);
    frmTopo1->labTopo->setText(QStringLiteral("Apuração"));

    ZorbDBGrid1 = Grade(this, "ZorbDBGrid1");
    ZorbDBGrid1->setMaximumWidth(140);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));

    // "Valores Fiscais": entry and exit lines with their totals.
    auto* pagValores = new QWidget(pc);
    ZorbDBGrid2 = Grade(pagValores, "ZorbDBGrid2");
    ZorbDBGrid3 = Grade(pagValores, "ZorbDBGrid3");
    labEnt_VC = Total(pagValores, "labEnt_VC");
    labEnt_BC_ICMS = Total(pagValores, "labEnt_BC_ICMS");
    labEnt_V_ICMS = Total(pagValores, "labEnt_V_ICMS");
    labEnt_BC_IPI = Total(pagValores, "labEnt_BC_IPI");
    labEnt_V_IPI = Total(pagValores, "labEnt_V_IPI");
    labSai_VC = Total(pagValores, "labSai_VC");
    labSai_BC_ICMS = Total(pagValores, "labSai_BC_ICMS");
    labSai_V_ICMS = Total(pagValores, "labSai_V_ICMS");
    labSai_BC_IPI = Total(pagValores, "labSai_BC_IPI");
    labSai_V_IPI = Total(pagValores, "labSai_V_IPI");
    auto* valores = new QVBoxLayout(pagValores);
    valores->addWidget(new QLabel(QStringLiteral("Entradas"), pagValores));
    valores->addWidget(ZorbDBGrid2, 1);
    valores->addLayout(
        LinhaTotais(pagValores, {labEnt_VC, labEnt_BC_ICMS, labEnt_V_ICMS, labEnt_BC_IPI, labEnt_V_IPI}));
    valores->addWidget(new QLabel(QStringLiteral("Saídas"), pagValores));
    valores->addWidget(ZorbDBGrid3, 1);
    valores->addLayout(
        LinhaTotais(pagValores, {labSai_VC, labSai_BC_ICMS, labSai_V_ICMS, labSai_BC_IPI, labSai_V_IPI}));
    pc->addTab(pagValores, QStringLiteral("Valores Fiscais"));

    // The two summaries with their adjustment buttons.
    auto* pagIcms = new QWidget(pc);
    lbx = Lista(pagIcms, "lbx");
    Button1 = BotaoSemFigura(pagIcms, "Button1", QStringLiteral("Inserir Ajuste ICMS"));
    Button2 = BotaoSemFigura(pagIcms, "Button2", QStringLiteral("Remover Ajuste ICMS"));
    pc->addTab(PaginaResumo(pagIcms, lbx, Button1, Button2), QStringLiteral("Resumo Apuração ICMS"));

    auto* pagIpi = new QWidget(pc);
    lbxI = Lista(pagIpi, "lbxI");
    Button5 = BotaoSemFigura(pagIpi, "Button5", QStringLiteral("Inserir Ajuste IPI"));
    Button6 = BotaoSemFigura(pagIpi, "Button6", QStringLiteral("Remover Ajuste IPI"));
    pc->addTab(PaginaResumo(pagIpi, lbxI, Button5, Button6), QStringLiteral("Resumo Apuração IPI"));
    pc->setCurrentIndex(0);

    cmdGA = BotaoSemFigura(this, "cmdGA", QStringLiteral("Gerar Apuração"));
    cmdRM = BotaoSemFigura(this, "cmdRM", QStringLiteral("Recalcular Mês"));
    cmdCred = BotaoSemFigura(this, "cmdCred", QStringLiteral("Créditos Fiscais"));
    cmdRf = BotaoSemFigura(this, "cmdRf", QStringLiteral("Receitas Financeiras"));
    cmdAA = BotaoSemFigura(this, "cmdAA", QStringLiteral("Apagar Apuração"));
    cmdReab = BotaoSemFigura(this, "cmdReab", QStringLiteral("Reaberturas"));
    Button4 = BotaoSemFigura(this, "Button4", QStringLiteral("Fechar"));

    menuCred = new QMenu(this);
    menuCred->setObjectName(QStringLiteral("menuCred"));
    const AcoesCreditosApuracao& creditos = CreditosApuracao();
    const auto itemCredito = [this](const QString& texto, const std::function<void(int)>& acao) {
        QAction* item = menuCred->addAction(texto);
        item->setEnabled(bool(acao));
        connect(item, &QAction::triggered, this, [this, acao] {
            ExecutaProtegido([this, acao] {
                if (acao) acao(ApuracaoAtual());
            });
        });
    };
    itemCredito(QStringLiteral("Controle de Créditos Fiscais – PIS/PASEP "), creditos.ControlePis);
    itemCredito(QStringLiteral("Controle de Créditos Fiscais – COFINS "), creditos.ControleCofins);
    itemCredito(QStringLiteral("Repetir Créditos Fiscais do Mês Anterior"), creditos.RepeteMesAnterior);
    menuRF = new QMenu(this);
    menuRF->setObjectName(QStringLiteral("menuRF"));
    menuRF->addAction(QStringLiteral("Inserir"));
    menuRF->addAction(QStringLiteral("Repetir"));
    menuRF->addAction(QStringLiteral("Apagar"));

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(ZorbDBGrid1);
    corpo->addWidget(pc, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdGA, cmdRM, cmdCred, cmdRf, cmdAA, cmdReab})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(Button4);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo1);
    auto* meio = new QVBoxLayout;
    meio->setContentsMargins(6, 0, 6, 0);
    meio->addLayout(corpo, 1);
    meio->addLayout(botoes);
    tudo->addLayout(meio, 1);

    connect(cmdGA, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdGAClick); });
    connect(cmdRM, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdRMClick); });
    connect(cmdCred, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdCredClick); });
    connect(cmdRf, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdRfClick); });
    connect(cmdAA, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdAAClick); });
    connect(cmdReab, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::cmdReabClick); });
    connect(Button4, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::Button4Click); });
    connect(Button1, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::Button1Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::Button2Click); });
    connect(Button5, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::Button5Click); });
    connect(Button6, &QPushButton::clicked, this, [this] { Protegido(&TfrmApuracao::Button6Click); });
}

TfrmApuracao::~TfrmApuracao() = default;

template <typename Metodo> void TfrmApuracao::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmApuracao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmApuracao::FormActivate);
}

void TfrmApuracao::FormActivate() {
    aberto_ = true;
    AtualizaApuracoes();
}

void TfrmApuracao::LigaCursor() {
    // Every change of the selected month shows it. Called once, with the grid's only model: Qt refuses a
    // unique connection of a lambda, which would leave the month never shown.
    connect(ZorbDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmApuracao::qAfterScroll); });
}

void TfrmApuracao::AtualizaApuracoes() {
    if (!q_) {
        AbreNaGrade(*ZorbDBGrid1, q_, QStringLiteral("select * from apuracao order by apu_ano,apu_mes"), {},
                    this);
        ZorbDBGrid1->verticalHeader()->hide();
        LigaCursor();
    }
    Bdfb->Posiciona_Ultimo(*ZorbDBGrid1);
    ArrumaGradeMeses();
    MostraItensApuracao();
}

void TfrmApuracao::ArrumaGradeMeses() {
    // Reopening the query resets the header: only month and year are shown.
    const QSqlRecord r = q_->record();
    const int mes = r.indexOf(QStringLiteral("APU_MES"));
    const int ano = r.indexOf(QStringLiteral("APU_ANO"));
    for (int i = 0; i < r.count(); ++i)
        ZorbDBGrid1->setColumnHidden(i, i != mes && i != ano);
    q_->setHeaderData(mes, Qt::Horizontal, QStringLiteral("Mês"));
    q_->setHeaderData(ano, Qt::Horizontal, QStringLiteral("Ano"));
    ZorbDBGrid1->setColumnWidth(mes, 50);
    ZorbDBGrid1->setColumnWidth(ano, 60);
    QHeaderView* cabecalho = ZorbDBGrid1->horizontalHeader();
    if (cabecalho->visualIndex(mes) > cabecalho->visualIndex(ano))
        cabecalho->moveSection(cabecalho->visualIndex(mes), cabecalho->visualIndex(ano));
}

int TfrmApuracao::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

QVariant TfrmApuracao::Campo(const char* coluna) const {
    const QModelIndex atual = ZorbDBGrid1->currentIndex();
    if (Linhas() == 0 || !atual.isValid()) return {};
    return q_->record(atual.row()).value(QLatin1String(coluna));
}

int TfrmApuracao::ApuracaoAtual() const {
    return Campo("APU_ID").toInt();
}

int TfrmApuracao::MesAtual() const {
    return Campo("APU_MES").toInt();
}

int TfrmApuracao::AnoAtual() const {
    return Campo("APU_ANO").toInt();
}

void TfrmApuracao::SelecionaApuracao(int apu_id) {
    Bdfb->Posiciona_Registro(*ZorbDBGrid1, QStringLiteral("APU_ID"), QString::number(apu_id), u'A');
    ArrumaGradeMeses();
    MostraItensApuracao();
}

void TfrmApuracao::qAfterScroll() {
    MostraItensApuracao();
}

void TfrmApuracao::AbreItens(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo,
                             const QString& condicao) {
    AbreNaGrade(grade, modelo,
                QStringLiteral("select api_cfop,api_vc,api_bc_icms,api_v_icms,api_bc_ipi,api_v_ipi from "
                               "apuracao_item where apu_id=") +
                    QString::number(ApuracaoAtual()) + condicao + QStringLiteral(" order by api_cfop"),
                TitulosItens, this);
}

void TfrmApuracao::MostraItensApuracao() {
    const std::array<QLineEdit*, 10> totais = {labEnt_VC,     labEnt_BC_ICMS, labEnt_V_ICMS,  labEnt_BC_IPI,
                                               labEnt_V_IPI,  labSai_VC,      labSai_BC_ICMS, labSai_V_ICMS,
                                               labSai_BC_IPI, labSai_V_IPI};
    if (ApuracaoAtual() == 0) {
        ZorbDBGrid2->setModel(nullptr);
        ZorbDBGrid3->setModel(nullptr);
        qE_.reset();
        qS_.reset();
        for (QLineEdit* e : totais)
            e->clear();
        lbx->clear();
        lbxI->clear();
        return;
    }
    AbreItens(*ZorbDBGrid2, qE_, QStringLiteral(" and api_cfop<5000"));
    AbreItens(*ZorbDBGrid3, qS_, QStringLiteral(" and api_cfop>5000"));
    static const char* const colunas[] = {
        "APU_ENT_VC", "APU_ENT_BC_ICMS", "APU_ENT_V_ICMS", "APU_ENT_BC_IPI", "APU_ENT_V_IPI",
        "APU_SAI_VC", "APU_SAI_BC_ICMS", "APU_SAI_V_ICMS", "APU_SAI_BC_IPI", "APU_SAI_V_IPI"};
    for (int i = 0; i < 10; ++i)
        totais[i]->setText(FormataValorMilhar(Moeda::DeDouble(Campo(colunas[i]).toDouble())));
    ResumoApuracaoIcms();
    ResumoApuracaoIpi();
}

void TfrmApuracao::ResumoApuracaoIcms() {
    lbx->clear();
    lbx->addItems(::ResumoApuracaoIcms(ApuracaoAtual()));
}

void TfrmApuracao::ResumoApuracaoIpi() {
    lbxI->clear();
    lbxI->addItems(::ResumoApuracaoIpi(ApuracaoAtual()));
}

void TfrmApuracao::HabilitaBotoes(bool habilitado) {
    for (QPushButton* b : {cmdGA, cmdCred, cmdRf, cmdAA, cmdRM})
        b->setEnabled(habilitado);
}

void TfrmApuracao::cmdCredClick() {
    menuCred->popup(mapToGlobal(QPoint(cmdCred->x() + 200, cmdCred->y() + 70)));
}

void TfrmApuracao::cmdRfClick() {
    menuRF->popup(mapToGlobal(QPoint(cmdRf->x() + 200, cmdRf->y() + 70)));
}

void TfrmApuracao::Button4Click() {
    reject();
}
