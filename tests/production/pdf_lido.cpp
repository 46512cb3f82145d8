#include "tests/production/pdf_lido.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// The streams of the file, inflated when they are FlateDecode.
QList<QByteArray> Fluxos(const QByteArray& pdf) {
    QList<QByteArray> fluxos;
    qsizetype pos = 0;
    while ((pos = pdf.indexOf("stream", pos)) >= 0) {
        if (pos >= 3 && pdf.mid(pos - 3, 3) == "end") {
            pos += 6;
            continue;
        }
        const qsizetype dicionario = pdf.lastIndexOf("<<", pos);
        qsizetype inicio = pos + 6;
        if (pdf.at(inicio) == '\r') ++inicio;
        if (pdf.at(inicio) == '\n') ++inicio;
        const qsizetype fim = pdf.indexOf("endstream", inicio);
        if (fim < 0) break;
        QByteArray dados = pdf.mid(inicio, fim - inicio);
        if (pdf.mid(dicionario, pos - dicionario).contains("FlateDecode")) {
            QByteArray comTamanho(4, '\0');
            qToBigEndian<quint32>(static_cast<quint32>(dados.size() * 20 + 1024), comTamanho.data());
            dados = qUncompress(comTamanho + dados);
        }
        fluxos << dados;
        pos = fim + 9;
    }
    return fluxos;
}

void LeMapa(const QByteArray& cmap, QHash<quint32, QString>& mapa) {
    static const QRegularExpression par(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression faixa(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<[0-9A-Fa-f]+>|\\[[^\\]]*\\])"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString texto = QString::fromLatin1(cmap);
    auto unicode = [](const QString& h) {
        QString s;
        for (qsizetype i = 0; i + 4 <= h.size(); i += 4)
            s += QChar(h.mid(i, 4).toUShort(nullptr, 16));
        return s;
    };
    qsizetype pos = 0;
    while ((pos = texto.indexOf(QStringLiteral("beginbfchar"), pos)) >= 0) {
        const qsizetype fim = texto.indexOf(QStringLiteral("endbfchar"), pos);
        auto it = par.globalMatch(texto.mid(pos, fim - pos));
        while (it.hasNext()) {
            const auto m = it.next();
            mapa.insert(m.captured(1).toUInt(nullptr, 16), unicode(m.captured(2)));
        }
        pos = fim;
    }
    pos = 0;
    while ((pos = texto.indexOf(QStringLiteral("beginbfrange"), pos)) >= 0) {
        const qsizetype fim = texto.indexOf(QStringLiteral("endbfrange"), pos);
        auto it = faixa.globalMatch(texto.mid(pos, fim - pos));
        while (it.hasNext()) {
            const auto m = it.next();
            const quint32 de = m.captured(1).toUInt(nullptr, 16), ate = m.captured(2).toUInt(nullptr, 16);
            const QString destino = m.captured(3);
            if (destino.startsWith(u'[')) {
                auto h = hex.globalMatch(destino);
                for (quint32 g = de; g <= ate && h.hasNext(); ++g)
                    mapa.insert(g, unicode(h.next().captured(1)));
            } else {
                const ushort primeiro = destino.mid(1, destino.size() - 2).toUShort(nullptr, 16);
                for (quint32 g = de; g <= ate; ++g)
                    mapa.insert(g, QString(QChar(ushort(primeiro + (g - de)))));
            }
        }
        pos = fim;
    }
}

// The text of one BT..ET object: each glyph drawn by "<id> Tj" after its "dx dy Td"; a move of more than
// one character's width stands for the blanks it skips (fixed-pitch fonts).
QString TextoDoObjeto(const QString& objeto, const QHash<quint32, QString>& mapa) {
    static const QRegularExpression passo(
        QStringLiteral("(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+Td|<([0-9A-Fa-f]*)>\\s*Tj"));
    struct Glifo {
        double x;
        QString texto;
    };
    QList<Glifo> glifos;
    double x = 0, largura = 0;
    bool primeiro = true;
    auto it = passo.globalMatch(objeto);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            const double dx = m.captured(1).toDouble();
            if (!primeiro && dx > 0 && (largura == 0 || dx < largura)) largura = dx;
            x += primeiro ? 0 : dx;
            primeiro = false;
            continue;
        }
        QString t;
        const QString h = m.captured(3);
        for (qsizetype i = 0; i + 4 <= h.size(); i += 4)
            t += mapa.value(h.mid(i, 4).toUInt(nullptr, 16));
        glifos.append({x, t});
    }
    QString linha;
    for (qsizetype i = 0; i < glifos.size(); ++i) {
        if (i > 0 && largura > 0) {
            const int brancos = qRound((glifos[i].x - glifos[i - 1].x) / largura) - 1;
            if (brancos > 0) linha += QString(brancos, u' ');
        }
        linha += glifos[i].texto;
    }
    return linha;
}

} // namespace

PdfLido LePdf(const QString& arquivo) {
    PdfLido lido;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return lido;
    const QByteArray pdf = f.readAll();
    lido.valido = pdf.startsWith("%PDF-");
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    lido.paginas = static_cast<int>(QString::fromLatin1(pdf).count(pagina));
    const QList<QByteArray> fluxos = Fluxos(pdf);
    QHash<quint32, QString> mapa;
    for (const QByteArray& s : fluxos)
        if (s.contains("begincmap")) LeMapa(s, mapa);
    for (const QByteArray& s : fluxos) {
        if (s.contains("begincmap")) continue;
        const QString conteudo = QString::fromLatin1(s);
        qsizetype pos = 0;
        while ((pos = conteudo.indexOf(QStringLiteral("BT\n"), pos)) >= 0) {
            const qsizetype fim = conteudo.indexOf(QStringLiteral("\nET"), pos);
            if (fim < 0) break;
            // The blank glyph may come back as the tab its font also draws with it.
            lido.linhas << TextoDoObjeto(conteudo.mid(pos, fim - pos), mapa).replace(u'\t', u' ');
            pos = fim + 3;
        }
    }
    return lido;
}
