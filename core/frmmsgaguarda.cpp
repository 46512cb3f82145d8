#include "core/frmmsgaguarda.h"

#include "core/dialogos_qt_apoio.h"
#include "core/rotina_em_curso.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <utility>

QPointer<TfrmMsgAguarda> frmMsgAguarda;

namespace {

std::function<void()>& PedidoFimAplicacao() {
    static std::function<void()> pedido = [] { QCoreApplication::quit(); };
    return pedido;
}

bool HaTelas() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void Pinta() {
    // The routine runs on the main thread: this is where the box paints and sees its keys. The timers
    // that fire here are told a routine is under way.
    ProcessaEventosDaRotina();
}

void PintaTexto(QLabel* rotulo, const QColor& cor) {
    QPalette cores = rotulo->palette();
    cores.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(cores);
}

} // namespace

std::function<void()> InstalaPedidoFimAplicacao(std::function<void()> pedido) {
    return std::exchange(PedidoFimAplicacao(), std::move(pedido));
}

TfrmMsgAguarda::TfrmMsgAguarda(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMsgAguarda"));
    constexpr int largura = 500, altura = 380;

    bev = new PainelElevado(this);
    bev->setObjectName(QStringLiteral("bev"));
    bev->setGeometry(0, 0, largura, altura);

    labAguarde = new QLabel(QStringLiteral("Aguarde..."), bev);
    labAguarde->setFont(FonteSansSerif(24, true));
    labAguarde->setAlignment(Qt::AlignCenter);
    PintaTexto(labAguarde, Qt::red);
    labAguarde->setGeometry(0, 16, largura, 40);

    labM = new QLabel(bev);
    labM->setObjectName(QStringLiteral("labM"));
    labM->setTextFormat(Qt::PlainText);
    labM->setFont(FonteSansSerif(16, true));
    labM->setAlignment(Qt::AlignCenter);
    labM->setWordWrap(true);
    PintaTexto(labM, QColor(0, 0, 128));
    labM->setGeometry((largura - 449) / 2, 64, 449, 249);

    pbr = new QProgressBar(bev);
    pbr->setObjectName(QStringLiteral("pbr"));
    pbr->setGeometry(25, 330, largura - 50, 24);
    pbr->hide();

    cmdDesistir = new QPushButton(QStringLiteral("Desistir"), bev);
    cmdDesistir->setObjectName(QStringLiteral("cmdDesistir"));
    cmdDesistir->setFont(FonteSansSerif(14, true));
    // never the default: an Enter meant for the screen behind must not give the wait up
    cmdDesistir->setAutoDefault(false);
    cmdDesistir->setFocusPolicy(Qt::NoFocus);
    cmdDesistir->setGeometry((largura - 160) / 2, altura - 52, 160, 34);
    cmdDesistir->hide();

    setFixedSize(largura, altura);
    CentraNaTela(this);
}

void TfrmMsgAguarda::keyPressEvent(QKeyEvent* evento) {
    const bool ctrl = evento->modifiers() & Qt::ControlModifier;
    if ((ctrl && evento->key() == Qt::Key_F) || evento->text() == QChar(6)) {
        close();
        return;
    }
    if ((ctrl && evento->key() == Qt::Key_X) || evento->text() == QChar(24)) {
        PedidoFimAplicacao()();
        return;
    }
    if (evento->key() == Qt::Key_Escape && cmdDesistir->isVisible()) {
        cmdDesistir->click();
        return;
    }
    // The box answers no other key: Esc must not hide it in the middle of the work.
    evento->accept();
}

void MostraAguarde(const QString& texto) {
    if (!HaTelas()) return;
    if (!frmMsgAguarda) {
        frmMsgAguarda = new TfrmMsgAguarda;
        frmMsgAguarda->show();
    }
    frmMsgAguarda->labM->setText(texto);
    Pinta();
}

void ProgressoAguarde(int posicao, int maximo) {
    if (!frmMsgAguarda) return;
    frmMsgAguarda->pbr->setMaximum(maximo);
    frmMsgAguarda->pbr->setValue(posicao);
    frmMsgAguarda->pbr->show();
    Pinta();
}

void FechaAguarde() {
    if (!frmMsgAguarda) return;
    frmMsgAguarda->close();
    delete frmMsgAguarda.data();
    frmMsgAguarda = nullptr;
}

int EsperaAntesDaCaixaMs = 700;

namespace {
// Elapsed time only: a clock that a change of the machine's date never moves.
qint64 MilissegundosMonotonicos() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

EsperaServidor::EsperaServidor(const QString& quem, int prazoSilencioSegundos)
    : quem_(quem), prazo_(prazoSilencioSegundos), inicio_(MilissegundosMonotonicos()) {}

EsperaServidor::~EsperaServidor() {
    QObject::disconnect(ligacao_);
    if (!mostrou_ || !frmMsgAguarda) return;
    if (criou_) {
        FechaAguarde();
        return;
    }
    frmMsgAguarda->cmdDesistir->hide();
    frmMsgAguarda->labM->setText(textoAnterior_);
}

QString EsperaServidor::Texto(const QString& quem, int segundos, int prazoSilencioSegundos) {
    return QStringLiteral("Aguardando a resposta de %1 há %2 s.\n\nSem resposta, a espera termina sozinha "
                          "após %3 s sem receber nada.\n\n\"Desistir\" (ou Esc) interrompe a espera agora.")
        .arg(quem)
        .arg(segundos)
        .arg(prazoSilencioSegundos);
}

bool EsperaServidor::Continua() {
    if (desistiu_) return false;
    // the box lives on the screens' thread; a call made elsewhere just waits
    if (!HaTelas() || QThread::currentThread() != QCoreApplication::instance()->thread()) return true;
    const qint64 agora = MilissegundosMonotonicos();
    if (agora - inicio_ < EsperaAntesDaCaixaMs) return true;
    if (!mostrou_) {
        mostrou_ = true;
        criou_ = !frmMsgAguarda;
        if (criou_) {
            frmMsgAguarda = new TfrmMsgAguarda;
            // nothing behind it is clicked while the call is under way
            frmMsgAguarda->setWindowModality(Qt::ApplicationModal);
            frmMsgAguarda->show();
        } else {
            textoAnterior_ = frmMsgAguarda->labM->text();
        }
        frmMsgAguarda->cmdDesistir->show();
        ligacao_ = QObject::connect(frmMsgAguarda->cmdDesistir, &QPushButton::clicked, frmMsgAguarda,
                                    [this] { desistiu_ = true; });
    }
    if (!frmMsgAguarda) return !desistiu_;
    // the text each second; the events more often, so that the box stays painted and "Desistir" answers
    if (agora - ultimaPintura_ >= 1000 || ultimaPintura_ == 0) {
        ultimaPintura_ = agora;
        frmMsgAguarda->labM->setText(Texto(quem_, int((agora - inicio_) / 1000), prazo_));
    }
    Pinta();
    return !desistiu_;
}
