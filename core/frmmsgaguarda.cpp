#include "core/frmmsgaguarda.h"

#include "core/dialogos_qt_apoio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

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
    // The routine runs on the main thread: this is where the box paints and sees its keys.
    QCoreApplication::processEvents();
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
