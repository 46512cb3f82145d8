#include "core/frmtopo.h"

#include "core/dialogos_qt_apoio.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const QColor CorTexto(255, 255, 155);

void PintaTexto(QLabel* rotulo) {
    QPalette cores = rotulo->palette();
    cores.setColor(QPalette::WindowText, CorTexto);
    rotulo->setPalette(cores);
}

} // namespace

QPixmap BannerTopo(int largura, int altura) {
    QPixmap banner(largura, altura);
    QPainter pintor(&banner);
    QLinearGradient fundo(0, 0, largura, 0);
    fundo.setColorAt(0.0, QColor(0, 32, 96));
    fundo.setColorAt(0.55, QColor(0, 70, 150));
    fundo.setColorAt(1.0, QColor(20, 110, 190));
    pintor.fillRect(banner.rect(), fundo);
    QLinearGradient brilho(0, 0, 0, altura);
    brilho.setColorAt(0.0, QColor(255, 255, 255, 60));
    brilho.setColorAt(0.5, QColor(255, 255, 255, 0));
    brilho.setColorAt(1.0, QColor(0, 0, 0, 50));
    pintor.fillRect(banner.rect(), brilho);
    pintor.setPen(QColor(255, 255, 155, 160));
    pintor.drawLine(0, altura - 1, largura, altura - 1);
    return banner;
}

TfrmTopo::TfrmTopo(QWidget* pai) : QFrame(pai) {
    setObjectName(QStringLiteral("frmTopo"));
    setFixedHeight(Altura);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setPixmap(BannerTopo(1600, Altura));
    img->setScaledContents(true);

    labTopo = new QLabel(this);
    labTopo->setObjectName(QStringLiteral("labTopo"));
    labTopo->setTextFormat(Qt::PlainText);
    labTopo->setFont(FonteTimes(32, true, true));
    PintaTexto(labTopo);

    lab = new QLabel(QStringLiteral("Ocultar Inativos"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setFont(FonteTimes(16, true, false));
    lab->setCursor(Qt::PointingHandCursor);
    PintaTexto(lab);
    lab->installEventFilter(this);

    chb = new QCheckBox(this);
    chb->setObjectName(QStringLiteral("chb"));
    chb->setChecked(true);
    chb->setFocusPolicy(Qt::NoFocus);

    MostraOcultarInativos(false);
    Posiciona();
}

void TfrmTopo::MostraOcultarInativos(bool mostra) {
    lab->setVisible(mostra);
    chb->setVisible(mostra);
}

bool TfrmTopo::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == lab && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        chb->click();
        return true;
    }
    return QFrame::eventFilter(objeto, evento);
}

void TfrmTopo::resizeEvent(QResizeEvent* evento) {
    QFrame::resizeEvent(evento);
    Posiciona();
}

void TfrmTopo::Posiciona() {
    img->setGeometry(0, 0, width(), Altura);
    const int alturaTitulo = labTopo->sizeHint().height();
    labTopo->setGeometry(17, (Altura - alturaTitulo) / 2, std::max(width() - 17, 0), alturaTitulo);
    const QSize rotulo = lab->sizeHint();
    const QSize caixa = chb->sizeHint();
    const int esquerdaRotulo = width() - 16 - rotulo.width();
    lab->setGeometry(esquerdaRotulo, (Altura - rotulo.height()) / 2, rotulo.width(), rotulo.height());
    chb->setGeometry(esquerdaRotulo - 4 - caixa.width(), (Altura - caixa.height()) / 2, caixa.width(),
                     caixa.height());
    labTopo->lower();
    img->lower();
}
