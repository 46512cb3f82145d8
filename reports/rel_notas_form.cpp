/*
 * Builds the notes report dialog in code, keeps its controls consistent with one another and turns
 * them into a listing or a spreadsheet. Control changes run slots that rebuild the kind list and
 * show or hide dependent fields; the report button then settles kinds and period, takes a snapshot
 * of the options, writes the heading and passes the snapshot to the row and summary builders. An
 * automatic run takes the same path: once `automatico` holds 1 or 2, showing the dialog fills the
 * controls and runs the report button's code, which saves and sends the file instead of displaying
 * it. Three static function holders let other code supply the products report, the extra check and
 * the upload.
 */
#include "reports/rel_notas_form.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "reports/rel_itens_form.h"
#include "shell/instalacao.h"
#include "taxrules/isencao_regras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a titled box of exclusive radio buttons and hands their QButtonGroup back through
// `grupo`. The form reads choices by button id, so the order of `itens` is part of the logic: with
// "Válidas", "Canceladas" the ids are 0 and 1, and Validade() == 1 means cancelled.
QGroupBox* Grupo(QWidget* pai, const char* nome, const QString& titulo, const QStringList& itens,
                 QButtonGroup*& grupo, bool duasColunas) {
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    // The cast gives both branches of the conditional one common pointer type; without it the two
    // layout classes would not combine.
    QBoxLayout* l = duasColunas ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    grupo = new QButtonGroup(g);
    for (const QString& item : itens) {
        auto* r = new QRadioButton(item, g);
        // The size is taken before the button joins the group, so the first gets id 0 and the
        // second id 1.
        grupo->addButton(r, static_cast<int>(grupo->buttons().size()));
        l->addWidget(r);
    }
    // `itens` must hold at least one caption, as button 0 is used unconditionally. Having one
    // checked from the start also keeps checkedId() from returning -1.
    grupo->button(0)->setChecked(true);
    return g;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

QLineEdit* Edit(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    return e;
}

// The three branches that see the substitution recomputation, a per-company switch.
bool FilialRecalculoST() {
    return InterruptorEmpresa(QStringLiteral("RecalculoST"), CNPJEmpresa);
}

// FiltroTiposNota compares this count with 0 to recognise a list where every kind was unticked.
int Marcados(const QListWidget* lista) {
    int n = 0;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) ++n;
    return n;
}

// Empty text, another format or an impossible day such as 31/02/2024 gives an invalid date, which
// OpcoesRelNotas::TemPeriodo reports as no period.
QDate LeData(const QLineEdit* e) {
    return QDate::fromString(e->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// One holder shared by all instances of the form, filled from RelatorioItensNotas() on the first
// call. It is returned by reference, so an assignment through it changes the products report for
// later runs as well.
TfrmRES::RelatorioItens& TfrmRES::Itens() {
    static RelatorioItens itens = RelatorioItensNotas();
    return itens;
}

// Starts empty. FormCreate enables the check button according to this value, so it has to be
// assigned before the form is constructed for the button to be usable.
std::function<void(TfrmRES&)>& TfrmRES::ConferenciaProssoft() {
    static std::function<void(TfrmRES&)> conferencia;
    return conferencia;
}

// Shared by all instances and replaceable, with an upload as the default. GravaAutomatico calls it
// without testing for a target, so a replacement must not be an empty function, which would throw.
std::function<bool(const QString&)>& TfrmRES::EnviaArquivoAutomatico() {
    static std::function<bool(const QString&)> envia = [](const QString& arquivo) {
        return TfrmWeb::Upload_Zorb(EnderecoFabricante(QStringLiteral("/upload/upload.php")),
                                    plataforma::MapeiaCaminho(arquivo));
    };
    return envia;
}

// The order matters: all controls exist before the signals are connected, and FormCreate runs last
// because its first refresh writes to the title, the kind list and two of the checkboxes. Initial
// states set before the connections trigger no slot.
TfrmRES::TfrmRES(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmRES"));
    setWindowTitle(QStringLiteral("Relatório de Notas Fiscais"));
    resize(760, 600);
    auto* principal = new QVBoxLayout(this);
    frmTopo1 = new TfrmTopo(this);
    frmTopo1->setObjectName(QStringLiteral("frmTopo1"));
    frmTopo1->setFixedHeight(TfrmTopo::Altura);
    principal->addWidget(frmTopo1);

    auto* corpo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    rad = Grupo(this, "rad", QStringLiteral("Tipo de Relatório"),
                {QStringLiteral("Notas Fiscais"), QStringLiteral("Produtos")}, grpRad, true);
    esquerda->addWidget(rad);

    auto* periodo = new QGridLayout;
    labD1 = new QLabel(QStringLiteral("Período"), this);
    edtD1 = Edit(this, "edtD1", true);
    edtD2 = Edit(this, "edtD2", true);
    cmdDP = new QPushButton(QStringLiteral("Definir Período"), this);
    cmdDP->setObjectName(QStringLiteral("cmdDP"));
    periodo->addWidget(labD1, 0, 0, 1, 2);
    periodo->addWidget(edtD1, 1, 0);
    periodo->addWidget(edtD2, 1, 1);
    periodo->addWidget(cmdDP, 1, 2);
    esquerda->addLayout(periodo);

    radFC = Grupo(this, "radFC", QString(), {QStringLiteral("Todas"), QStringLiteral("De Uma Pessoa ")},
                  grpRadFC, true);
    esquerda->addWidget(radFC);
    auto* pessoa = new QGridLayout;
    labFC = new QLabel(QStringLiteral("Pessoa Física / Jurídica"), this);
    edtFC = Edit(this, "edtFC", true);
    edtFC->setMaximumWidth(80);
    edtNFC = Edit(this, "edtNFC", true);
    cmdFC = new QPushButton(QStringLiteral("Selecionar Pessoa"), this);
    cmdFC->setObjectName(QStringLiteral("cmdFC"));
    pessoa->addWidget(labFC, 0, 0, 1, 2);
    pessoa->addWidget(edtFC, 1, 0);
    pessoa->addWidget(edtNFC, 1, 1);
    pessoa->addWidget(cmdFC, 1, 2);
    esquerda->addLayout(pessoa);

    radC = Grupo(this, "radC", QStringLiteral("Só Notas Fiscais"),
                 {QStringLiteral("Válidas"), QStringLiteral("Canceladas")}, grpRadC, true);
    esquerda->addWidget(radC);

    auto* opcoes = new QGridLayout;
    cbxT = Caixa(this, "cbxT", QStringLiteral("Transportadora"));
    cbxEx = Caixa(this, "cbxEx", QStringLiteral("Excel"));
    cbxEx->setChecked(true);
    chkDI = Caixa(this, "chkDI", QStringLiteral("DI"));
    chkRST = Caixa(this, "chkRST", QStringLiteral("Recalculo ST"));
    chkUltimaEntrada = Caixa(this, "chkUltimaEntrada", QStringLiteral("Última Entrada"));
    chkSF = Caixa(this, "chkSF", QStringLiteral("Só Faturamento"));
    chbRecPC = Caixa(this, "chbRecPC", QStringLiteral("Rec. P/C"));
    opcoes->addWidget(cbxT, 0, 0);
    opcoes->addWidget(cbxEx, 0, 1);
    opcoes->addWidget(chkDI, 0, 2);
    opcoes->addWidget(chkUltimaEntrada, 1, 0);
    opcoes->addWidget(chkSF, 1, 1);
    opcoes->addWidget(chbRecPC, 1, 2);
    opcoes->addWidget(chkRST, 2, 0);
    esquerda->addLayout(opcoes);
    labFilCFOP = new QLabel(QStringLiteral("Filtro de Um CFOP"), this);
    edtFilCFOP = Edit(this, "edtFilCFOP", false);
    // Four characters fit a CFOP typed without its dot: "5101" fits, while "5.101" has five.
    edtFilCFOP->setMaxLength(4);
    edtFilCFOP->setMaximumWidth(80);
    esquerda->addWidget(labFilCFOP);
    esquerda->addWidget(edtFilCFOP);
    BitBtn1 = new QPushButton(QStringLiteral("Conferência Prossoft"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    esquerda->addWidget(BitBtn1);
    esquerda->addStretch();
    corpo->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* direcoes = new QHBoxLayout;
    chkEntradas = Caixa(this, "chkEntradas", QStringLiteral("Entradas"));
    chkSaidas = Caixa(this, "chkSaidas", QStringLiteral("Saídas"));
    chkCTC = Caixa(this, "chkCTC", QStringLiteral("Conhecimentos"));
    chkNS = Caixa(this, "chkNS", QStringLiteral("Serviço"));
    for (auto* c : {chkEntradas, chkSaidas, chkCTC, chkNS})
        direcoes->addWidget(c);
    cmdTudo = new QToolButton(this);
    cmdTudo->setObjectName(QStringLiteral("cmdTudo"));
    cmdTudo->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cmdNada = new QToolButton(this);
    cmdNada->setObjectName(QStringLiteral("cmdNada"));
    cmdNada->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    direcoes->addStretch();
    direcoes->addWidget(cmdTudo);
    direcoes->addWidget(cmdNada);
    direita->addLayout(direcoes);
    chkUnicoES = new QListWidget(this);
    chkUnicoES->setObjectName(QStringLiteral("chkUnicoES"));
    chkUnicoES->setMinimumWidth(380);
    direita->addWidget(chkUnicoES);
    corpo->addLayout(direita, 1);
    principal->addLayout(corpo, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    cmdL = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                           QStringLiteral("Gerar Relatório"), this);
    cmdL->setObjectName(QStringLiteral("cmdL"));
    cmdL->setDefault(true);
    cmdF =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Fechar"), this);
    cmdF->setObjectName(QStringLiteral("cmdF"));
    botoes->addWidget(cmdL);
    botoes->addWidget(cmdF);
    principal->addLayout(botoes);

    // A one-shot second that closes the dialog after an automatic run; in a manual session nothing
    // starts it.
    timFechar = new QTimer(this);
    timFechar->setObjectName(QStringLiteral("timFechar"));
    timFechar->setInterval(1000);
    timFechar->setSingleShot(true);

    // These match the initial choices of notes, every person and no direction ticked. The slots
    // show them again when a choice makes them relevant.
    for (QWidget* oculto :
         {static_cast<QWidget*>(cmdFC), static_cast<QWidget*>(labFC), static_cast<QWidget*>(edtFC),
          static_cast<QWidget*>(edtNFC), static_cast<QWidget*>(chkRST), static_cast<QWidget*>(chkSF),
          static_cast<QWidget*>(chbRecPC), static_cast<QWidget*>(chkDI)})
        oculto->setVisible(false);

    // The inner lambda takes no arguments, so signals carrying a bool, an int or nothing can all
    // drive the same kind of parameterless method.
    auto liga = [this](auto* emissor, auto sinal, void (TfrmRES::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    // toggled also fires when code changes a box, so setChecked in chkSFClick or FormActivate
    // rebuilds the list without an explicit call. It stays silent when the state does not change.
    for (auto* c : {chkEntradas, chkSaidas, chkCTC, chkNS})
        liga(c, &QCheckBox::toggled, &TfrmRES::chkEntradasClick);
    liga(chkSF, &QCheckBox::toggled, &TfrmRES::chkSFClick);
    liga(cmdDP, &QPushButton::clicked, &TfrmRES::cmdDPClick);
    // idClicked reports user clicks and not setChecked, which is why setTipo, setPessoa and
    // setValidade call the matching slot themselves.
    liga(grpRadC, &QButtonGroup::idClicked, &TfrmRES::radCClick);
    liga(grpRad, &QButtonGroup::idClicked, &TfrmRES::radClick);
    liga(grpRadFC, &QButtonGroup::idClicked, &TfrmRES::radFCClick);
    liga(cmdFC, &QPushButton::clicked, &TfrmRES::cmdFCClick);
    liga(cmdTudo, &QToolButton::clicked, &TfrmRES::cmdTudoClick);
    liga(cmdNada, &QToolButton::clicked, &TfrmRES::cmdNadaClick);
    liga(cmdL, &QPushButton::clicked, &TfrmRES::cmdLClick);
    liga(timFechar, &QTimer::timeout, &TfrmRES::timFecharTimer);
    // Code 2 is neither QDialog's Rejected (0) nor Accepted (1), so a caller can tell this button
    // from the other ways of closing.
    connect(cmdF, &QPushButton::clicked, this, [this] { done(2); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ExecutaProtegido([this] {
            if (ConferenciaProssoft()) ConferenciaProssoft()(*this);
        });
    });
    FormCreate();
}

// Runs a member function inside ExecutaProtegido, so the slots connected through `liga` and the
// queued activation share one way of handling exceptions.
template <typename Metodo> void TfrmRES::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

// Resets `automatico`, so a caller wanting an automatic run must set it after construction and
// before the dialog is shown.
void TfrmRES::FormCreate() {
    automatico = 0;
    BitBtn1->setEnabled(static_cast<bool>(ConferenciaProssoft()));
    // With both directions still unticked this leaves the kind list empty and the title naming
    // entries and exits together.
    chkEntradasClick();
}

void TfrmRES::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Activation is where the automatic run starts; queued so the caller's modal loop is running.
    QTimer::singleShot(0, this, [this] { Protegido(&TfrmRES::FormActivate); });
}

int TfrmRES::Tipo() const {
    return grpRad->checkedId();
}

// Selects notes (0) or products (1) from code. An index without a button is not accepted: the
// pointer is used unchecked.
void TfrmRES::setTipo(int indice) {
    grpRad->button(indice)->setChecked(true);
    radClick();
}

int TfrmRES::Pessoa() const {
    return grpRadFC->checkedId();
}

// Index 1 has the same effect as a user's click and opens the client search, so it is not a silent
// setter.
void TfrmRES::setPessoa(int indice) {
    grpRadFC->button(indice)->setChecked(true);
    radFCClick();
}

int TfrmRES::Validade() const {
    return grpRadC->checkedId();
}

void TfrmRES::setValidade(int indice) {
    grpRadC->button(indice)->setChecked(true);
    radCClick();
}

// Ticks or unticks the first kind whose caption matches exactly, case included. It returns false
// when the caption is not listed, as happens while its direction is unticked. Set the directions
// first, because a later change of them rebuilds the list and discards the marks.
bool TfrmRES::MarcaTipo(const QString& legenda, bool marcado) {
    for (int i = 0; i < chkUnicoES->count(); ++i)
        if (chkUnicoES->item(i)->text() == legenda) {
            chkUnicoES->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

// Four boxes lead here, so toggling "Conhecimentos" or "Serviço" also rebuilds the list and ticks
// all its kinds again. Entries are placed before exits, and this order is kept in the options and
// in the numbered description.
void TfrmRES::chkEntradasClick() {
    if (chkEntradas->isChecked() && !chkSaidas->isChecked())
        frmTopo1->labTopo->setText(QStringLiteral("  Relatório de Entradas"));
    else if (chkSaidas->isChecked() && !chkEntradas->isChecked())
        frmTopo1->labTopo->setText(QStringLiteral("  Relatório de Saídas"));
    else
        frmTopo1->labTopo->setText(QStringLiteral("  Relatório de Entradas e Saídas"));
    chkUnicoES->clear();
    QStringList tipos;
    if (chkEntradas->isChecked()) tipos << TiposNotaEntrada();
    if (chkSaidas->isChecked()) tipos << TiposNotaSaida();
    for (const QString& t : tipos) {
        auto* item = new QListWidgetItem(t, chkUnicoES);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Both boxes are cleared before their visibility is decided, since Opcoes reads chkDI without
    // checking whether it is shown; a tick left on a hidden box would still affect the report.
    chkRST->setChecked(false);
    chkRST->setVisible(chkSaidas->isChecked() && FilialRecalculoST());
    chkDI->setChecked(false);
    chkDI->setVisible(chkEntradas->isChecked());
}

// Ticking forces both directions on, and their toggled signals refresh the kind list. Unticking
// leaves the directions as they are.
void TfrmRES::chkSFClick() {
    if (!chkSF->isChecked()) return;
    chkEntradas->setChecked(true);
    chkSaidas->setChecked(true);
}

void TfrmRES::cmdDPClick() {
    QDateTime d1(LeData(edtD1), QTime(0, 0));
    QDateTime d2(LeData(edtD2), QTime(0, 0));
    // One invalid date is enough to replace both. With a server date of 31/03/2024 the dialog
    // proposes 01/03/2024 to 31/03/2024.
    if (!d1.date().isValid() || !d2.date().isValid()) {
        d2 = QDateTime(DataHoraServidor.date(), QTime(0, 0));
        d1 = d2.addDays(-30);
    }
    // Cancelling leaves both fields as they were, so a first-time cancel keeps them empty and
    // FiltroTiposNota then finds no period.
    if (!PedeIntervaloDatas(
            QStringLiteral("\rDetermine o intervalo de datas para a \rseleção das notas fiscais:"), d1, d2))
        return;
    edtD1->setText(FormataData(d1.date()));
    edtD2->setText(FormataData(d2.date()));
}

// Cancelled notes exist as a notes report only. The type goes back to 0 before its box is hidden,
// otherwise a products choice could stay active out of sight; setTipo also clears the options that
// belong to products.
void TfrmRES::radCClick() {
    const bool canceladas = Validade() == 1;
    if (canceladas) setTipo(0);
    rad->setVisible(!canceladas);
}

// Clears the options of the products report before hiding them. chkSF keeps its tick when products
// is selected again, while chbRecPC is cleared on every call.
void TfrmRES::radClick() {
    chbRecPC->setChecked(false);
    chbRecPC->setVisible(false);
    if (Tipo() == 1) {
        chkSF->setVisible(true);
        chbRecPC->setVisible(isencao_pc::GrupoVesko());
    } else {
        chkSF->setChecked(false);
        chkSF->setVisible(false);
    }
}

// Also serves the select button, so choosing again starts by dropping the previous person. If that
// search is cancelled, the form returns to "Todas" rather than to the earlier choice.
void TfrmRES::radFCClick() {
    edtFC->clear();
    edtNFC->clear();
    const bool umaPessoa = Pessoa() == 1;
    for (QWidget* w : {static_cast<QWidget*>(cmdFC), static_cast<QWidget*>(labFC),
                       static_cast<QWidget*>(edtFC), static_cast<QWidget*>(edtNFC)})
        w->setVisible(umaPessoa);
    if (!umaPessoa) return;
    int id = 0;
    // Both the 'L' answer and a nonzero id are required. setPessoa(0) re-enters this method once;
    // that inner call finds Pessoa() == 0, hides the person fields and returns, so the recursion
    // ends there.
    if (LocalizaCliente(id, QString(), QString(), false) != u'L' || id == 0) {
        setPessoa(0);
        return;
    }
    edtFC->setText(QString::number(id));
    edtNFC->setText(TTab_CLIENTE::PNOME(id));
}

void TfrmRES::cmdFCClick() {
    radFCClick();
}

void TfrmRES::cmdTudoClick() {
    for (int i = 0; i < chkUnicoES->count(); ++i)
        chkUnicoES->item(i)->setCheckState(Qt::Checked);
}

// Leaving the list like this does not produce an empty report: FiltroTiposNota treats no tick at
// all as every kind.
void TfrmRES::cmdNadaClick() {
    for (int i = 0; i < chkUnicoES->count(); ++i)
        chkUnicoES->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmRES::timFecharTimer() {
    timFechar->stop();
    close();
}

// Copies the controls by value, so later changes in the form do not reach a snapshot already
// taken. Call it after anything that may alter the ticks or the period.
OpcoesRelNotas TfrmRES::Opcoes() const {
    OpcoesRelNotas o;
    o.d1 = LeData(edtD1);
    o.d2 = LeData(edtD2);
    o.canceladas = Validade() == 1;
    // isHidden looks at the field's own state and not at whether the dialog is on screen, so this
    // also works before the form is shown. With the field hidden, p_id stays 0, meaning every
    // person.
    if (!edtFC->isHidden()) {
        o.p_id = InteiroDigitado(edtFC->text());
        o.pessoa = edtNFC->text();
    }
    o.entradas = chkEntradas->isChecked();
    o.saidas = chkSaidas->isChecked();
    for (int i = 0; i < chkUnicoES->count(); ++i)
        o.tipos.append({chkUnicoES->item(i)->text(), chkUnicoES->item(i)->checkState() == Qt::Checked});
    o.transportadora = cbxT->isChecked();
    o.di = chkDI->isChecked();
    o.conhecimentos = chkCTC->isChecked();
    o.filtroCfop = edtFilCFOP->text();
    o.automatico = automatico != 0;
    return o;
}

// Settles the kinds and the period before a report, and may change the form while doing so. It
// returns false, leaving both output arguments untouched, when there is still no valid period.
bool TfrmRES::FiltroTiposNota(QString& condicao, QStringList& descricao) {
    // Must be evaluated before cmdTudoClick, which ticks everything. An empty list, with neither
    // direction chosen, does not count as "none ticked".
    const bool nenhum = chkUnicoES->count() > 0 && Marcados(chkUnicoES) == 0;
    QStringList descricaoTipos;
    if (nenhum) {
        cmdTudoClick();
        // The list still counts as having an unticked kind: every kind is described one by one.
        descricaoTipos << QStringLiteral("Tipos de Notas Selecionadas:");
        for (int i = 0; i < chkUnicoES->count(); ++i)
            descricaoTipos << QStringLiteral("   ") + QString::number(i + 1) + u'.' +
                                  chkUnicoES->item(i)->text();
    }
    // Asks for a period only when the first date is blank; an automatic run has filled it by now
    // and sees no dialog.
    if (edtD1->text().trimmed().isEmpty()) cmdDPClick();
    // Taken after the two steps above so that it includes the restored ticks and the period just
    // entered.
    const OpcoesRelNotas o = Opcoes();
    if (!o.TemPeriodo()) return false;
    QStringList descricaoCondicao;
    condicao = CondicaoRelNotas(o, descricaoCondicao);
    // When every kind had been unticked, the condition comes from the fully ticked list but the
    // text printed is the numbered list built above.
    descricao << (nenhum ? descricaoTipos : descricaoCondicao);
    return true;
}

// Produces the whole report in a fixed order: options, heading, rows, CFOP summary, then output.
// The early returns come before any row is written, and the unique_ptr releases the spreadsheet
// object on each of them.
void TfrmRES::cmdLClick() {
    std::unique_ptr<TPlanilha> planilha = std::make_unique<TPlanilha>(
        Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
    QStringList lista, descricao;
    QString condicao;
    if (!FiltroTiposNota(condicao, descricao)) return;
    // Read again here because FiltroTiposNota may have ticked all kinds or filled in the dates.
    const OpcoesRelNotas o = Opcoes();
    const bool excel = cbxEx->isChecked();
    const bool produtos = Tipo() == 1;
    const RelatorioItens& itens = Itens();
    // Both functions are required, one for the column heading and one for the rows. Testing them
    // now avoids stopping after half a heading; Resumo is optional and tested where it is used.
    if (produtos && (!itens.Monta || !itens.Cabecalho)) {
        MostraMensagem(QStringLiteral("O relatório de produtos não está disponível nesta versão."));
        return;
    }
    const QString canceladas = o.canceladas ? QStringLiteral("Canceladas ") : QString();
    const QString periodo = FormataData(o.d1) + QStringLiteral(" a ") + FormataData(o.d2);
    const QString linhaPessoa =
        QStringLiteral("Pessoa: ") + edtFC->text() + QStringLiteral(" - ") + edtNFC->text();
    bool custo = false;
    // Asked only in a products report, and then only in a manual run with exits ticked, with the
    // focus on No. Otherwise `custo` stays false, so an automatic run never waits for an answer.
    auto perguntaCusto = [&] {
        if (automatico == 0 && chkSaidas->isChecked())
            custo = PerguntaSN(QStringLiteral("Deseja exibir também o preço de custo?"), FocoNao);
    };
    if (excel) {
        if (!planilha->Excel_ou_Calc_Instalado()) return;
        planilha->AddLinha(QStringLiteral("Relação de Notas Fiscais - ") + frmTopo1->labTopo->text() + u' ' +
                           canceladas + QStringLiteral(" no Intervalo de ") + periodo +
                           QStringLiteral(" - Unidade: ") + FormataCPFCNPJ(CNPJEmpresa));
        if (o.p_id != 0) planilha->AddLinha(linhaPessoa);
        planilha->AddLinha();
        for (const QString& d : descricao)
            planilha->AddLinha(d);
        planilha->AddLinha();
        if (produtos) {
            perguntaCusto();
            itens.Cabecalho(*this, lista, planilha.get(), custo);
        } else {
            planilha->Cabecario(CabecalhoPlanilhaNotas(o));
            planilha->Tipos(TiposPlanilhaNotas(o));
        }
    } else {
        TdmoB::CabecarioEmpresa(lista);
        lista << QStringLiteral("<hr>")
              << frmTopo1->labTopo->text() + u' ' + canceladas + QStringLiteral("no Intervalo de ") + periodo;
        if (o.p_id != 0) lista << linhaPessoa;
        lista << QStringLiteral("<hr>") << descricao << QStringLiteral("<hr>");
        if (produtos) {
            perguntaCusto();
            itens.Cabecalho(*this, lista, nullptr, custo);
        } else {
            lista << CabecalhoListagemNotas(o);
        }
        lista << QString();
    }
    // A null destination tells the builders to write to `lista`; otherwise the rows go to the
    // spreadsheet. Lines still added to `lista` in spreadsheet mode are never displayed.
    TPlanilha* destino = excel ? planilha.get() : nullptr;
    if (produtos) {
        const QString produto = itens.Monta(*this, lista, destino, custo);
        lista << QStringLiteral("<hr>");
        if (itens.Resumo) itens.Resumo(*this, lista, produto);
    } else {
        TotaisNotas totais;
        MontaRelatorioNotas(o, lista, destino, totais);
    }
    lista << QStringLiteral("<hr>");
    TotaisNotas resumo;
    // The call must stay on the left of &&, because it writes the summary itself. With !excel
    // first, a spreadsheet would lose its summary. The closing line is left to the listing, since
    // in a spreadsheet formulas do the sums and `resumo` stays 0.
    if (MontaListaNotasResumoCfop(o, lista, destino, resumo) && !excel)
        lista << QStringLiteral("<hr>") << LinhaTotalResumoCfop(resumo);
    // Leaves before anything is displayed. What is saved is the spreadsheet object, so an
    // automatic run depends on cbxEx being ticked, as FormActivate ensures.
    if (automatico != 0) {
        GravaAutomatico(*planilha);
        return;
    }
    if (excel)
        planilha->Mostrar();
    else
        MostraListagem(lista);
}

// Saves and sends the spreadsheet. False means that no file was saved; a failed upload still
// returns true and is recorded separately in enviadoAutomatico_.
bool TfrmRES::GravaAutomatico(TPlanilha& planilha) {
    // Nobody reads a message here: the monthly chain reports what is missing.
    const QString pasta = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\Arquivos_Automaticos"));
    if (!QDir().mkpath(pasta)) return false;
    const QString arquivo = planilha.Gerar(ArquivoAutomaticoNotas(CNPJEmpresa, LeData(edtD1)), false);
    if (arquivo.isEmpty()) return false;
    // Stored before the upload, so the path of the saved file remains known whatever the upload
    // returns.
    arquivoAutomatico_ = arquivo;
    // Starting a running timer restarts it, so the second begins again from the moment the file
    // was saved.
    timFechar->start();
    // The chain goes on either way; a refused upload keeps the month from being recorded as done.
    enviadoAutomatico_ = EnviaArquivoAutomatico()(arquivo);
    return true;
}

void TfrmRES::FormActivate() {
    // Values other than 1 and 2 leave the form to the user, which is the case after a plain
    // construction.
    if (automatico != 1 && automatico != 2) return;
    // Closes itself whatever the report's outcome: nobody is there to close it.
    timFechar->start();
    // Boxes that were unticked emit toggled here and rebuild the list with every kind ticked, so
    // the automatic report leaves no kind out.
    chkEntradas->setChecked(true);
    chkSaidas->setChecked(true);
    chkCTC->setChecked(true);
    chkNS->setChecked(true);
    setTipo(1);
    cbxEx->setChecked(true);
    QDate d1, d2;
    // The mode doubles as the number of months to go back: with a server date in March, 1 selects
    // February and 2 selects January.
    PeriodoAutomaticoNotas(automatico, DataHoraServidor, d1, d2);
    edtD1->setText(FormataData(d1));
    edtD2->setText(FormataData(d2));
    // Only the silent abort ends here. Other exceptions pass on to the ExecutaProtegido call
    // around this method, and the timer started above closes the form in either case.
    try {
        cmdLClick();
    } catch (const AbortaSilencioso&) {
        // Told by the chain: no spreadsheet was saved.
    }
}
