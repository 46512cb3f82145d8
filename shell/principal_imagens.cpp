#include "shell/principal_imagens.h"

#include "core/dialogos_qt_apoio.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QPixmap FundoPrincipal(const QSize& tamanho) {
    QPixmap fundo(tamanho);
    fundo.fill(Qt::transparent);
    QPainter pintor(&fundo);
    pintor.setRenderHint(QPainter::Antialiasing);
    QLinearGradient luz(0, 0, 0, tamanho.height());
    luz.setColorAt(0.0, QColor(255, 255, 255, 150));
    luz.setColorAt(0.18, QColor(255, 255, 255, 40));
    luz.setColorAt(0.75, QColor(255, 255, 255, 0));
    luz.setColorAt(1.0, QColor(0, 0, 40, 45));
    pintor.fillRect(fundo.rect(), luz);
    QRadialGradient brilho(tamanho.width() * 0.68, tamanho.height() * 0.52, tamanho.width() * 0.42);
    brilho.setColorAt(0.0, QColor(255, 255, 255, 90));
    brilho.setColorAt(1.0, QColor(255, 255, 255, 0));
    pintor.fillRect(fundo.rect(), brilho);
    // The name of the program, faint, where no screen is open yet.
    QFont marca = FonteTimes(118, true, true);
    pintor.setFont(marca);
    pintor.setPen(QColor(255, 255, 255, 110));
    const QRect area(int(tamanho.width() * 0.40), int(tamanho.height() * 0.32), int(tamanho.width() * 0.56),
                     int(tamanho.height() * 0.34));
    pintor.drawText(area.translated(3, 3), Qt::AlignCenter, QStringLiteral("Zorb"));
    pintor.setPen(QColor(40, 40, 120, 60));
    pintor.drawText(area, Qt::AlignCenter, QStringLiteral("Zorb"));
    return fundo;
}

QPixmap FaixaPrincipal(const QSize& tamanho) {
    QPixmap faixa(tamanho);
    QPainter pintor(&faixa);
    QLinearGradient fundo(0, 0, tamanho.width(), tamanho.height());
    fundo.setColorAt(0.0, QColor(0, 32, 96));
    fundo.setColorAt(0.6, QColor(0, 70, 150));
    fundo.setColorAt(1.0, QColor(20, 110, 190));
    pintor.fillRect(faixa.rect(), fundo);
    QLinearGradient brilho(0, 0, tamanho.width(), 0);
    brilho.setColorAt(0.0, QColor(255, 255, 255, 50));
    brilho.setColorAt(0.5, QColor(255, 255, 255, 0));
    pintor.fillRect(faixa.rect(), brilho);
    return faixa;
}

namespace {

// A folder, open or closed, of the given size and colour.
QPixmap Pasta(int lado, QColor cor, bool aberta) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal u = lado / 16.0;
    pintor.setPen(QPen(cor.darker(170), u * 0.8));
    pintor.setBrush(cor.darker(115));
    QPainterPath fundo;
    fundo.moveTo(1 * u, 3 * u);
    fundo.lineTo(6 * u, 3 * u);
    fundo.lineTo(7.5 * u, 4.5 * u);
    fundo.lineTo(15 * u, 4.5 * u);
    fundo.lineTo(15 * u, 14 * u);
    fundo.lineTo(1 * u, 14 * u);
    fundo.closeSubpath();
    pintor.drawPath(fundo);
    QLinearGradient frente(0, 6 * u, 0, 14 * u);
    frente.setColorAt(0, cor.lighter(140));
    frente.setColorAt(1, cor);
    pintor.setBrush(frente);
    QPainterPath tampa;
    if (aberta) {
        tampa.moveTo(3.5 * u, 7 * u);
        tampa.lineTo(15.5 * u, 7 * u);
        tampa.lineTo(13 * u, 14 * u);
        tampa.lineTo(1 * u, 14 * u);
    } else {
        tampa.moveTo(1 * u, 6 * u);
        tampa.lineTo(15 * u, 6 * u);
        tampa.lineTo(15 * u, 14 * u);
        tampa.lineTo(1 * u, 14 * u);
    }
    tampa.closeSubpath();
    pintor.drawPath(tampa);
    return p;
}

// A sheet with lines, or a pointer to it when selected.
QPixmap Folha(int lado, bool selecionada) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal u = lado / 16.0;
    pintor.setPen(QPen(QColor(60, 60, 90), u * 0.8));
    pintor.setBrush(selecionada ? QColor(255, 250, 200) : QColor(250, 250, 255));
    QPainterPath folha;
    folha.moveTo(3 * u, 1.5 * u);
    folha.lineTo(10 * u, 1.5 * u);
    folha.lineTo(13 * u, 4.5 * u);
    folha.lineTo(13 * u, 14.5 * u);
    folha.lineTo(3 * u, 14.5 * u);
    folha.closeSubpath();
    pintor.drawPath(folha);
    pintor.setPen(QPen(QColor(70, 100, 170), u * 0.9));
    for (int i = 0; i < 4; ++i)
        pintor.drawLine(QPointF(5 * u, (6 + 2 * i) * u), QPointF(11 * u, (6 + 2 * i) * u));
    if (selecionada) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(200, 60, 30));
        pintor.drawEllipse(QPointF(12.5 * u, 12.5 * u), 2.6 * u, 2.6 * u);
    }
    return p;
}

// A small diamond for the third level.
QPixmap Marcador(int lado, bool selecionado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal m = lado / 2.0, r = lado * 0.28;
    QPainterPath losango;
    losango.moveTo(m, m - r);
    losango.lineTo(m + r, m);
    losango.lineTo(m, m + r);
    losango.lineTo(m - r, m);
    losango.closeSubpath();
    pintor.setPen(QPen(QColor(30, 60, 120), 1));
    pintor.setBrush(selecionado ? QColor(200, 60, 30) : QColor(70, 130, 210));
    pintor.drawPath(losango);
    return p;
}

} // namespace

QList<QPixmap> ImagensNos() {
    return {
        Pasta(22, QColor(230, 170, 40), false),
        Pasta(22, QColor(240, 190, 60), true),
        Folha(18, false),
        Folha(18, true),
        Marcador(16, false),
        Marcador(16, true),
    };
}
