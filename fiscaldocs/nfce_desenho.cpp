// The receipt laid out on narrow pages: each text goes at the current position and moves it down by
// its height, a rule or the QR code that would not fit in what is left of the page goes to the next
// one, and a page that is full continues on the next at its top.
#include "fiscaldocs/nfce.h"

#include "core/gravaarquivo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qrencode.h>

namespace {

// Where one step landed.
struct Colocado {
    const PassoNFCe* passo;
    int pagina;
    double y;
};

// Also answers how far down the last page was used.
std::vector<Colocado> Coloca(const DadosNFCe& d, int& paginas, double* usadoUltima = nullptr) {
    std::vector<Colocado> colocados;
    int pagina = 1;
    double y = 0, usado = 0;
    const auto proxima = [&] {
        ++pagina;
        y = 0;
        usado = 0;
    };
    const auto ate = [&](double fim) { usado = std::max(usado, fim); };
    for (const PassoNFCe& p : d.passos) {
        switch (p.tipo) {
        case PassoNFCe::Texto:
            colocados.push_back({&p, pagina, y});
            ate(y + p.Altura());
            if (p.mesmaLinha) break;
            y += p.Altura();
            if (y + p.Altura() > AlturaPaginaNFCe) proxima();
            break;
        case PassoNFCe::Regra:
            if (AlturaPaginaNFCe - y < LadoQRCodeNFCe) proxima();
            colocados.push_back({&p, pagina, y + 0.03});
            ate(y + 0.05);
            y += 0.05;
            if (y > AlturaPaginaNFCe) proxima();
            break;
        case PassoNFCe::Imagem:
            if (AlturaPaginaNFCe - y < LadoQRCodeNFCe) proxima();
            colocados.push_back({&p, pagina, y});
            ate(y + LadoQRCodeNFCe);
            y += LadoQRCodeNFCe;
            if (y > AlturaPaginaNFCe) proxima();
            break;
        case PassoNFCe::Espaco:
            y += p.espaco;
            break;
        }
    }
    paginas = pagina;
    if (usadoUltima) *usadoUltima = usado;
    return colocados;
}

// The report's fonts by their installed counterparts.
QFont Fonte(const PassoNFCe& p) {
    QString familia = QStringLiteral("DejaVu Sans");
    QFont::StyleHint dica = QFont::SansSerif;
    if (p.fonte == QStringLiteral("Lucida Sans Typewriter")) {
        familia = QStringLiteral("DejaVu Sans Mono");
        dica = QFont::Monospace;
    } else if (p.fonte == QStringLiteral("Times New Roman")) {
        familia = QStringLiteral("DejaVu Serif");
        dica = QFont::Serif;
    }
    QFont f(familia);
    f.setStyleHint(dica);
    f.setPointSizeF(p.tamanho);
    f.setBold(p.negrito);
    return f;
}

QString SemEspacosFinais(const QString& texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto[n - 1] == u' ')
        --n;
    return texto.left(n);
}

void DesenhaTexto(QPainter& p, double k, double margem, const Colocado& c) {
    const PassoNFCe& passo = *c.passo;
    QFont f;
    const QString texto = TextoDesenhadoNFCe(passo, *p.device(), f);
    if (texto.isEmpty()) return;
    const double largura = passo.largura * k;
    p.setFont(f);
    p.setPen(Qt::black);
    Qt::Alignment a = Qt::AlignLeft;
    if (passo.alinhamento == u'C') a = Qt::AlignHCenter;
    if (passo.alinhamento == u'D') a = Qt::AlignRight;
    const QRectF r((margem + passo.esquerda) * k, c.y * k, largura, passo.Altura() * k);
    p.drawText(r, a | Qt::AlignVCenter | Qt::TextSingleLine, texto);
}

} // namespace

QString TextoDesenhadoNFCe(const PassoNFCe& passo, QPaintDevice& dispositivo, QFont& fonte) {
    QString texto = SemEspacosFinais(passo.texto);
    fonte = Fonte(passo);
    if (texto.isEmpty()) return texto;
    // A line wider than the paper is drawn smaller, never cut: a value keeps every digit.
    const double largura = passo.largura * dispositivo.logicalDpiY();
    QPaintDevice* medidor = &dispositivo;
    const double medida = QFontMetricsF(fonte, medidor).horizontalAdvance(texto);
    if (largura > 0 && medida > largura) fonte.setPointSizeF(passo.tamanho * largura / medida * 0.98);
    return texto;
}

double LarguraPaginaNFCe(double margem) {
    return margem + LarguraTextoNFCe + 0.1;
}

QImage ImagemQRCodeNFCe(const QString& texto) {
    if (texto.isEmpty()) return {};
    const QByteArray dados = QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
    QRcode* qr =
        QRcode_encodeData(static_cast<int>(dados.size()),
                          reinterpret_cast<const unsigned char*>(dados.constData()), 0, QR_ECLEVEL_L);
    if (!qr) return {};
    constexpr int Silencio = 3;
    const int lado = qr->width + 2 * Silencio;
    QImage imagem(lado, lado, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    imagem.fill(0);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1) imagem.setPixel(x + Silencio, y + Silencio, 1);
    QRcode_free(qr);
    return imagem;
}

void PaginaNFCe(DadosNFCe& d) {
    double usado = 0;
    Coloca(d, d.paginas, &usado);
    // roll paper: the last page ends a little after what it holds
    d.alturaUltima = std::min(AlturaPaginaNFCe, usado + 0.3);
}

QPageLayout LayoutPaginaNFCe(const DadosNFCe& d, int pagina) {
    const double altura = pagina < d.paginas ? AlturaPaginaNFCe : d.alturaUltima;
    return QPageLayout(QPageSize(QSizeF(LarguraPaginaNFCe(d.margem), altura), QPageSize::Inch, QString(),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

void DesenhaPaginaNFCe(QPainter& p, const DadosNFCe& d, int pagina) {
    int paginas = 0;
    const std::vector<Colocado> colocados = Coloca(d, paginas);
    const double k = p.device()->logicalDpiY();
    QImage qr;
    for (const Colocado& c : colocados) {
        if (c.pagina != pagina) continue;
        switch (c.passo->tipo) {
        case PassoNFCe::Texto:
            DesenhaTexto(p, k, d.margem, c);
            break;
        case PassoNFCe::Regra:
            p.setPen(QPen(Qt::black, 4.0 / 300 * k));
            p.drawLine(QPointF(d.margem * k, c.y * k), QPointF((d.margem + LarguraTextoNFCe) * k, c.y * k));
            break;
        case PassoNFCe::Imagem: {
            if (qr.isNull()) qr = ImagemQRCodeNFCe(d.qrCode);
            if (qr.isNull()) break;
            const QRectF r((d.margem + (LarguraTextoNFCe - LadoQRCodeNFCe) / 2) * k, c.y * k,
                           LadoQRCodeNFCe * k, LadoQRCodeNFCe * k);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(r, qr);
            p.restore();
            break;
        }
        case PassoNFCe::Espaco:
            break;
        }
    }
}

namespace {

bool EscrevePdfNFCe(DadosNFCe& d, QIODevice& destino) {
    QPdfWriter pdf(&destino);
    pdf.setResolution(300);
    pdf.setPageLayout(LayoutPaginaNFCe(d, 1));
    pdf.setTitle(d.titulo);
    pdf.setCreator(QStringLiteral("Zorb"));
    QPainter p;
    if (!p.begin(&pdf)) return false;
    for (int pagina = 1; pagina <= d.paginas; ++pagina) {
        if (pagina > 1) {
            pdf.setPageLayout(LayoutPaginaNFCe(d, pagina));
            if (!pdf.newPage()) {
                p.end();
                return false;
            }
        }
        DesenhaPaginaNFCe(p, d, pagina);
    }
    return p.end();
}

} // namespace

bool GravaPdfNFCe(DadosNFCe& d, const QString& arquivo) {
    PaginaNFCe(d);
    return GravaArquivoPorDispositivo(arquivo,
                                      [&d](QIODevice& destino) { return EscrevePdfNFCe(d, destino); });
}

QImage ImagemPaginaNFCe(DadosNFCe& d, int pagina, int dpi) {
    PaginaNFCe(d);
    const double altura = pagina < d.paginas ? AlturaPaginaNFCe : d.alturaUltima;
    QImage imagem(qRound(LarguraPaginaNFCe(d.margem) * dpi), qRound(altura * dpi), QImage::Format_RGB32);
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    DesenhaPaginaNFCe(p, d, pagina);
    p.end();
    return imagem;
}
