#include "platform/codepage.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace plataforma {

namespace {

// iconv stops at the first character it can't convert; we replace it and go on.
QByteArray Converte(const char* de, const char* para, const QByteArray& entrada, int larguraEntrada,
                    const QByteArray& substituto) {
    iconv_t cd = iconv_open(para, de);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray saida;
    saida.reserve(entrada.size() * 2 + 16);
    char* in = const_cast<char*>(entrada.constData());
    size_t inRestante = static_cast<size_t>(entrada.size());
    char buffer[4096];
    while (inRestante > 0) {
        char* out = buffer;
        size_t outRestante = sizeof buffer;
        const size_t r = iconv(cd, &in, &inRestante, &out, &outRestante);
        saida.append(buffer, static_cast<qsizetype>(sizeof buffer - outRestante));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one input unit.
            const size_t pula = std::min<size_t>(static_cast<size_t>(larguraEntrada), inRestante);
            in += pula;
            inRestante -= pula;
            saida.append(substituto);
        }
    }
    iconv_close(cd);
    return saida;
}

// ASCII and U+00A0..U+00FF are the same bytes in the code page: most lines need no converter.
bool MesmoByte(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
}

bool MesmosBytes(const QString& texto) {
    return std::all_of(texto.cbegin(), texto.cend(), MesmoByte);
}

QByteArray ConverteWin1252(const QString& texto) {
    const QList<uint> ucs4 = texto.toUcs4();
    const QByteArray utf32(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return Converte("UTF-32LE", "WINDOWS-1252", utf32, 4, QByteArrayLiteral("?"));
}

} // namespace

QByteArray ParaWin1252(const QString& texto) {
    if (MesmosBytes(texto)) return texto.toLatin1();
    return ConverteWin1252(texto);
}

void AnexaWin1252(QByteArray& destino, const QString& texto) {
    // Copied as it is checked; a line that needs the converter is taken back and converted whole.
    const qsizetype inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* p = destino.data() + inicio;
    for (const QChar c : texto) {
        if (!MesmoByte(c)) {
            destino.resize(inicio);
            destino += ConverteWin1252(texto);
            return;
        }
        *p++ = char(c.unicode());
    }
}

QString DeWin1252(const QByteArray& bytes) {
    // Five bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) are undefined in the code page; keep them as C1 controls.
    const QByteArray utf8 = Converte("WINDOWS-1252", "UTF-8", bytes, 1, QByteArray());
    QString texto;
    texto.reserve(bytes.size());
    if (utf8.size() >= bytes.size() && !bytes.contains('\x81') && !bytes.contains('\x8D') &&
        !bytes.contains('\x8F') && !bytes.contains('\x90') && !bytes.contains('\x9D'))
        return QString::fromUtf8(utf8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            texto += QChar(b);
        else
            texto += QString::fromUtf8(Converte("WINDOWS-1252", "UTF-8", QByteArray(1, c), 1, QByteArray()));
    }
    return texto;
}

} // namespace plataforma
