#include "core/frmmsgzorb.h"

#include "core/dialogos_qt_apoio.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int LarguraMinima = 250;
constexpr int Margem = 20;

std::function<void()>& FimEmergencia() {
    // At once: nothing after the box may run, not even the destructors of open screens.
    static std::function<void()> fim = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    return fim;
}

} // namespace

int LarguraQuebraMensagem(int larguraTela) {
    return larguraTela * 3 / 4;
}

GeometriaMensagem CalculaGeometriaMensagem(int maisLarga, int linhas, int alturaLinha, int larguraTela) {
    GeometriaMensagem g;
    g.larguraTexto = std::max(maisLarga, LarguraMinima);
    g.larguraTexto = std::min(g.larguraTexto, LarguraQuebraMensagem(larguraTela));
    g.largura = g.larguraTexto + 80;
    g.alturaTexto = linhas * alturaLinha + 10;
    return g;
}

int IntervaloFechamentoMs(int segundos) {
    return segundos > 0 ? segundos * 1000 : 120000;
}

std::function<void()> InstalaFimEmergencia(std::function<void()> fim) {
    return std::exchange(FimEmergencia(), std::move(fim));
}

TfrmMsgZORB::TfrmMsgZORB(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMsgZORB"));
    setFont(FonteSansSerif(16, true));

    lab = new QPlainTextEdit(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setReadOnly(true);
    lab->setFrameShape(QFrame::NoFrame);
    lab->setFocusPolicy(Qt::NoFocus);
    lab->setLineWrapMode(QPlainTextEdit::NoWrap); // the lines come wrapped already
    lab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lab->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette cores = lab->palette();
    cores.setColor(QPalette::Base, cores.color(QPalette::Window));
    lab->setPalette(cores);

    labT = new QLabel(this);
    labT->setObjectName(QStringLiteral("labT"));
    labT->hide();

    cmd = new QPushButton(QStringLiteral("Seguir"), this);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmd->setDefault(true);
    connect(cmd, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        raise();
        activateWindow();
    });
    Timer1->start();

    timFecha = new QTimer(this);
    timFecha->setObjectName(QStringLiteral("timFecha"));
    timFecha->setSingleShot(true);
    connect(timFecha, &QTimer::timeout, cmd, &QPushButton::click);

    for (QWidget* filho : {static_cast<QWidget*>(lab), static_cast<QWidget*>(cmd)})
        filho->installEventFilter(this);
    installEventFilter(this);
    Monta({}, 0);
}

void TfrmMsgZORB::Monta(const QString& texto, int segundos) {
    const QRect tela = AreaTela(this);
    const int larguraTela = tela.width();
    const QFont fonte = labT->font();
    linhas = QuebraLinhas(NormalizaQuebras(texto), fonte, LarguraQuebraMensagem(larguraTela));
    const GeometriaMensagem g = CalculaGeometriaMensagem(LarguraMaisLonga(linhas, fonte), int(linhas.size()),
                                                         QFontMetrics(fonte).lineSpacing(), larguraTela);
    lab->setPlainText(linhas.join('\n'));
    // Taller than the screen, the text scrolls inside the box: the button stays on the screen.
    const int alturaMaxima = AlturaTextoNaTela(tela, 3 * Margem + AlturaBotao + 50);
    const bool dobra = g.alturaTexto > alturaMaxima;
    lab->setVerticalScrollBarPolicy(dobra ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int largura = g.largura + (dobra ? lab->verticalScrollBar()->sizeHint().width() : 0);
    lab->setGeometry(Margem, Margem, largura - 2 * Margem, dobra ? alturaMaxima : g.alturaTexto);
    cmd->setGeometry(Margem, lab->geometry().bottom() + 1 + 2 * Margem, largura - 2 * Margem, AlturaBotao);
    setFixedSize(largura, cmd->geometry().bottom() + 1 + 50);
    CentraNaTela(this);
    timFecha->setInterval(IntervaloFechamentoMs(segundos));
}

int TfrmMsgZORB::Mostra() {
    timFecha->start();
    const int resultado = exec();
    timFecha->stop();
    lab->clear();
    return resultado;
}

void TfrmMsgZORB::SaidaEmergencia() {
    QFile::remove(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") +
                                            QCoreApplication::applicationName() +
                                            QStringLiteral(".instancia")));
    FimEmergencia()();
    reject();
}

bool TfrmMsgZORB::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    switch (static_cast<QKeyEvent*>(evento)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        cmd->click();
        return true;
    case Qt::Key_F10:
        accept();
        return true;
    case Qt::Key_F12:
        SaidaEmergencia();
        return true;
    default:
        return QDialog::eventFilter(objeto, evento);
    }
}

void TfrmMsgZORB::paintEvent(QPaintEvent*) {
    DesenhaMoldura(this);
}
