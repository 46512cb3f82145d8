#include "core/texto_nfe.h"

#include "core/textos.h"
#include "core/textosql.h"

namespace {

bool AceitoNaNFe(char32_t c, bool quebras) {
    if (quebras && (c == u'\r' || c == u'\n' || c == u'\t')) return true;
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

QString Codigo(char32_t c) {
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

// A character nobody sees on the screen is named by its code alone.
QString Descreve(char32_t c, const QString& visto) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
        return QStringLiteral("o caractere de controle ") + Codigo(c);
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return QStringLiteral("o caractere invisível ") + Codigo(c);
    default:
        return QStringLiteral("o caractere \"") + visto + QStringLiteral("\" (") + Codigo(c) + u')';
    }
}

} // namespace

QString CaractereForaDaNFe(const QString& texto, bool quebras) {
    qsizetype posicao = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        ++posicao;
        // A character beyond U+FFFF is two code units, and one place.
        const bool par =
            texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        const char32_t c = par ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1)) : texto.at(i).unicode();
        if (AceitoNaNFe(c, quebras)) continue;
        return Descreve(c, texto.mid(i, par ? 2 : 1)) + QStringLiteral(", na posição ") +
               QString::number(posicao);
    }
    return {};
}

QString RecusaTextoNFe(const QString& campo, const QString& texto, bool quebras) {
    const QString caractere = CaractereForaDaNFe(texto, quebras);
    if (caractere.isEmpty()) return {};
    return campo + QStringLiteral(" contém ") + caractere +
           QStringLiteral(", que a NF-e não aceita. Nada foi enviado.");
}

QString TextoEventoNFe(const QString& texto) {
    QString enviado = texto;
    for (QChar& c : enviado) {
        if (c.unicode() < 0x20) {
            c = u' ';
            continue;
        }
        // An accented letter's plain one; a sign ("&", "º", "ª", which count as letters) stays.
        if (!c.isLetter()) continue;
        const QString simples = RemoveAcentos(QString(c));
        if (simples != QStringLiteral(" ")) c = simples.at(0);
    }
    return enviado.trimmed();
}

QString TextoArmazenavel(const QString& texto) {
    // Nearly every text is kept as it is.
    if (CaractereForaDoBanco(texto).isEmpty()) return texto;
    QString guardado;
    guardado.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const bool par =
            texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        const QString caractere = texto.mid(i, par ? 2 : 1);
        if (CaractereForaDoBanco(caractere).isEmpty()) {
            guardado += caractere;
        } else {
            guardado +=
                Codigo(par ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1)) : texto.at(i).unicode());
        }
        if (par) ++i;
    }
    return guardado;
}
