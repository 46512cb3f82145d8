#include "taxbooks/frmaf.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/frmtopo.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "shell/botoes_figura.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "taxbooks/prosoft.h"
#include "taxbooks/spedcupom.h"
#include "taxbooks/updown.h"
#include "taxbooks/xml_periodo.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

QString ArquivoEFDContribuicoesDoMes(int n) {
    // Until the generator says otherwise, nothing was written.
    FalhaUltimoSpedContribuicoesAutomatico() = QStringLiteral("arquivo não gerado");
    TfrmAF form;
    form.op = n == 2 ? QStringLiteral("20") : QStringLiteral("19");
    form.exec();
    return FalhaUltimoSpedContribuicoesAutomatico();
}

void CadeiaMensalAF(int n) {
    const ResultadoMensal cadeia = CadeiaMensal(n);
    // The steps report their own results; what this version lacks or what failed is said, not passed over.
    QStringList texto;
    if (!cadeia.naoProduzidos.isEmpty())
        texto << QStringLiteral("Não produzido nesta versão:\r\r") +
                     cadeia.naoProduzidos.join(QStringLiteral("\r"));
    if (!cadeia.falhas.isEmpty())
        texto << QStringLiteral("Falhas:\r\r") + cadeia.falhas.join(QStringLiteral("\r"));
    if (!texto.isEmpty()) MostraMensagem(texto.join(QStringLiteral("\r\r")));
}

GeradoresAF& GeradoresFormAF() {
    static GeradoresAF geradores = [] {
        GeradoresAF g;
        g.GeraSpedFiscal = GeraSpedFiscal;
        g.GeraSpedContribuicoes = GeraSpedContribuicoes;
        g.GeraProsoft = [](TfrmAF& form) { form.FechaAoTerminar = GeraProsoft(form); };
        g.GeraSpedCupom = [](TfrmAF& form) { GeraSpedCupom(form); };
        g.ExportaXmlPeriodo = [](TfrmAF& form) { ExportaXmlPeriodo(form); };
        g.CadeiaMensal = CadeiaMensalAF;
        return g;
    }();
    return geradores;
}

// The monthly run and F5/F6 write the EFD-Contribuições file through this form with job "19" or "20",
// which generates on activation and closes itself.
namespace {
[[maybe_unused]] const bool etapaMensalLigada =
    (EtapasMensalSpedc().ArquivoEFDContribuicoes = ArquivoEFDContribuicoesDoMes, true);
} // namespace

QDate PeriodoPadraoAF(const QString& op, QDate hoje) {
    const int meses = (op == u"9" || op == u"20") ? 2 : 1;
    return PrimeiroDiaMes(hoje).addMonths(-meses);
}

QString TituloAF(const QString& op) {
    if (op == u"1") return QStringLiteral("Integração Prosoft");
    if (op == u"7") return QStringLiteral("Sped");
    if (op == u"8") return QStringLiteral("Integração por XML");
    if (op == u"9") return QStringLiteral("Sped Contribuições");
    if (op == u"19" || op == u"20") return QStringLiteral("Sped Contribuições Automático");
    return QStringLiteral("Geração do Sintegra");
}

QString TituloProgressoAF(const QString& op, int feitas) {
    return TituloAF(op) + QStringLiteral(" - notas lidas: %1").arg(feitas);
}

TfrmAF::TfrmAF(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAF"));
    setWindowTitle(QStringLiteral("Geração de Arquivos Fiscais"));
    constexpr int largura = 520, margem = 150;

    frmTopo1 = new TfrmTopo(this);
    frmTopo1->setObjectName(QStringLiteral("frmTopo1"));
    frmTopo1->labTopo->setText(QStringLiteral("Geração do Sintegra"));
    frmTopo1->setGeometry(0, 0, largura, TfrmTopo::Altura);

    edtM = new TLabeledEdit(QStringLiteral("Mês"), this);
    edtM->setObjectName(QStringLiteral("edtM"));
    edtM->Posiciona(margem, 70, 60);
    updM = new TUpDown(1, 12, 1, this);
    updM->setObjectName(QStringLiteral("updM"));
    updM->setGeometry(margem + 60, 70, 18, 24);
    updM->Associa(edtM);

    edtA = new TLabeledEdit(QStringLiteral("Ano"), this);
    edtA->setObjectName(QStringLiteral("edtA"));
    edtA->Posiciona(margem + 100, 70, 70);
    updA = new TUpDown(2003, 2100, 2003, this);
    updA->setObjectName(QStringLiteral("updA"));
    updA->setGeometry(margem + 170, 70, 18, 24);
    updA->Associa(edtA);

    labT = new QLabel(QStringLiteral("Tipo de Arquivo"), this);
    labT->setObjectName(QStringLiteral("labT"));
    labT->setGeometry(margem, 104, 200, 16);
    labT->hide();
    cboT = new QComboBox(this);
    cboT->setObjectName(QStringLiteral("cboT"));
    cboT->addItems({QStringLiteral("1-Normal"), QStringLiteral("2-Retificação")});
    cboT->setCurrentIndex(0);
    cboT->setGeometry(margem, 122, 188, 24);

    labK = new QLabel(this);
    labK->setObjectName(QStringLiteral("labK"));
    labK->setGeometry(10, 150, largura - 20, 60);
    labK->setWordWrap(true);
    labK->hide();

    edtDI = new TLabeledEdit(QStringLiteral("Dia Inicial"), this);
    edtDI->setObjectName(QStringLiteral("edtDI"));
    edtDI->setText(QStringLiteral("1"));
    edtDI->Posiciona(margem, 174, 80);
    edtDI->hide();
    edtDF = new TLabeledEdit(QStringLiteral("Dia Final"), this);
    edtDF->setObjectName(QStringLiteral("edtDF"));
    edtDF->setText(QStringLiteral("31"));
    edtDF->Posiciona(margem + 108, 174, 80);
    edtDF->hide();

    cmdOk = BotaoPapel(this, "cmdOk", QStringLiteral("Gerar"), FiguraConfirma, QStyle::SP_DialogApplyButton);
    cmdOk->setGeometry(largura / 2 - 130, 216, 120, 32);
    cmdC = BotaoPapel(this, "cmdC", QStringLiteral("Cancelar"), FiguraCancela, QStyle::SP_DialogCancelButton);
    cmdC->setGeometry(largura / 2 + 10, 216, 120, 32);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAF::cmdOkClick);
    connect(cmdC, &QPushButton::clicked, this, &TfrmAF::cmdCClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    InformarIDs1 = PopupMenu1->addAction(QStringLiteral("Informar IDs"));
    InformarIDs1->setObjectName(QStringLiteral("InformarIDs1"));
    connect(InformarIDs1, &QAction::triggered, this, &TfrmAF::InformarIDs1Click);

    timFechar = new QTimer(this);
    timFechar->setObjectName(QStringLiteral("timFechar"));
    timFechar->setInterval(1000);
    connect(timFechar, &QTimer::timeout, this, &TfrmAF::timFecharTimer);

    connect(updM, &TUpDown::ChangingEx, this, &TfrmAF::updMChangingEx);
    connect(updA, &TUpDown::ChangingEx, this, &TfrmAF::updAChangingEx);

    // F5 and F6 reach the form from any of its controls.
    for (const int tecla : {116, 117}) {
        auto* atalho = new QShortcut(QKeySequence(tecla == 116 ? Qt::Key_F5 : Qt::Key_F6), this);
        atalho->setContext(Qt::WindowShortcut);
        connect(atalho, &QShortcut::activated, this, [this, tecla] { FormKeyDown(tecla); });
    }

    setFixedSize(largura, 268);
    CentraNaTela(this);
}

void TfrmAF::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    // The unattended jobs generate at activation; that runs once the form is on screen.
    QTimer::singleShot(0, this, &TfrmAF::FormActivate);
}

void TfrmAF::contextMenuEvent(QContextMenuEvent* evento) {
    PopupMenu1->popup(evento->globalPos());
}

void TfrmAF::FormActivate() {
    if (ativado_) return;
    ativado_ = true;
    // the Sintegra's and both EFDs' files can be rectifying ones
    if (op != u"S" && op != u"7" && op != u"9") {
        labT->hide();
        cboT->hide();
    }
    frmTopo1->labTopo->setText(TituloAF(op));
    if (op == u"7") labK->show();
    if (op == u"1") {
        edtDI->show();
        edtDF->show();
    }
    // the company's calendar, as the inventory's month box: both propose the month being closed
    const QDate periodo = PeriodoPadraoAF(op, HojeEmpresa());
    updM->setPosition(periodo.month());
    updA->setPosition(periodo.year());
    DiasDoMes(periodo.month(), periodo.year());
    if (op == u"19" || op == u"20") {
        cmdOkClick();
        // Nobody is there to close it: the form closes even when the run stopped short.
        if (!timFechar->isActive()) timFechar->start();
    }
}

void TfrmAF::Executa(const std::function<void(TfrmAF&)>& gerador) {
    if (gerador)
        gerador(*this);
    else
        MostraMensagem(QStringLiteral("Geração não instalada neste programa: ") + TituloAF(op) + u'.');
}

void TfrmAF::cmdOkClick() {
    // The generators count the notes they walk in the caption; once they end, the screen shows its own
    // name again instead of the last count.
    struct TituloDevolvido {
        TfrmAF& form;
        const QString titulo = form.windowTitle();
        ~TituloDevolvido() { form.setWindowTitle(titulo); }
    } devolvido{*this};
    const GeradoresAF& g = GeradoresFormAF();
    if (op == u"1") {
        if (!g.GeraProsoft || !g.GeraSpedCupom) {
            Executa({});
            return;
        }
        FechaAoTerminar = false;
        g.GeraProsoft(*this);
        g.GeraSpedCupom(*this);
        // The export asked for the screen to close once the coupon file is done too.
        if (FechaAoTerminar) reject();
    } else if (op == u"7") {
        Executa(g.GeraSpedFiscal);
    } else if (op == u"8") {
        Executa(g.ExportaXmlPeriodo);
    } else if (op == u"9" || op == u"19" || op == u"20") {
        Executa(g.GeraSpedContribuicoes);
    }
}

void TfrmAF::cmdCClick() {
    reject();
}

void TfrmAF::timFecharTimer() {
    timFechar->stop();
    reject();
}

void TfrmAF::FormKeyDown(int key) {
    if (key != 116 && key != 117) return;
    const auto& cadeia = GeradoresFormAF().CadeiaMensal;
    (cadeia ? cadeia : CadeiaMensalAF)(key == 116 ? 1 : 2);
}

void TfrmAF::InformarIDs1Click() {
    QString texto = ids_filtragem;
    if (PedeTexto(QStringLiteral("Informe ids das notas para filtragem:"), texto)) ids_filtragem = texto;
    MostraMensagem(ids_filtragem);
}

void TfrmAF::DiasDoMes(int mes, int ano) {
    edtDI->setText(QStringLiteral("1"));
    edtDF->setText(QString::number(QDate(ano, mes, 1).daysInMonth()));
    if (op == u"7") labK->setText(AvisoBlocoK(QDate(ano, mes, 1)));
}

void TfrmAF::updMChangingEx(int novo) {
    if (novo >= 1 && novo <= 12) DiasDoMes(novo, updA->Position());
}

void TfrmAF::updAChangingEx(int novo) {
    if (novo >= 2000 && novo <= 2077) DiasDoMes(updM->Position(), novo);
}

QDate TfrmAF::Inicio() const {
    return QDate(updA->Position(), updM->Position(), 1);
}

QDate TfrmAF::Fim() const {
    return UltimoDiaMes(Inicio());
}

// From the up-downs, as the period: a text typed and refused never names the file.
QString TfrmAF::TextoAno() const {
    return QString::number(updA->Position());
}

QString TfrmAF::TextoMes() const {
    return QString::number(updM->Position()).rightJustified(2, u'0');
}

QString TfrmAF::CodFin() const {
    return cboT->currentIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1");
}

void TfrmAF::GeraBloco0Cadastros(QStringList& participantes, QStringList& itens, QStringList& unidades,
                                 QStringList& naturezas, QStringList& textos, QStringList& servicos,
                                 QStringList& contas, QDate fim, QStringList* avisos) {
    ::GeraBloco0Cadastros(op, participantes, itens, unidades, naturezas, textos, servicos, contas, fim,
                          avisos);
}

void TfrmAF::GeraBloco9(QStringList& arquivo) {
    ::GeraBloco9(arquivo);
}
