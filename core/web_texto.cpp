// A fetched page as the text a browser window shows, through libxml2's HTML parser.
#include "core/web.h"
#include "core/web_interno.h"

#include "platform/codepage.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <memory>

namespace {

QByteArray SemBom(const QByteArray& corpo) {
    return corpo.startsWith("\xEF\xBB\xBF") ? corpo.mid(3) : corpo;
}

// "text/html; charset=ISO-8859-1" -> "iso-8859-1".
QByteArray CharsetDeclarado(const QByteArray& tipoConteudo) {
    for (const QByteArray& parte : tipoConteudo.split(';')) {
        const QByteArray p = parte.trimmed().toLower();
        if (p.startsWith("charset=")) return p.mid(8).replace('"', "").replace('\'', "").trimmed();
    }
    return {};
}

bool Utf8Valido(const QByteArray& bytes, QString& texto) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    texto = utf8(bytes);
    return !utf8.hasError();
}

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

const QSet<QString>& Ignorados() {
    static const QSet<QString> nomes{"head",   "script", "style", "noscript", "template", "title",
                                     "iframe", "object", "embed", "svg",      "select"};
    return nomes;
}

const QSet<QString>& Blocos() {
    static const QSet<QString> nomes{
        "address", "article",  "aside",  "blockquote", "body", "caption", "center",   "dd",
        "details", "dialog",   "dir",    "div",        "dl",   "dt",      "fieldset", "figcaption",
        "figure",  "footer",   "form",   "h1",         "h2",   "h3",      "h4",       "h5",
        "h6",      "header",   "hgroup", "hr",         "html", "legend",  "li",       "listing",
        "main",    "menu",     "nav",    "ol",         "pre",  "section", "summary",  "table",
        "tbody",   "textarea", "tfoot",  "thead",      "tr",   "ul",      "xmp",      "plaintext"};
    return nomes;
}

const QSet<QString>& Preformatados() {
    static const QSet<QString> nomes{"pre", "listing", "xmp", "plaintext", "textarea"};
    return nomes;
}

QString Nome(const xmlNode* no) {
    return QString::fromUtf8(reinterpret_cast<const char*>(no->name)).toLower();
}

bool Celula(const xmlNode* no) {
    if (no->type != XML_ELEMENT_NODE) return false;
    const QString n = Nome(no);
    return n == u"td" || n == u"th";
}

// Builds the text the way a browser's innerText does: blanks collapse outside preformatted blocks,
// blocks ask for line breaks that merge with their neighbours', <br> always breaks.
class TextoVisivel {
public:
    void Percorre(const xmlNode* no, bool preformatado) {
        for (; no; no = no->next) {
            if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
                Texto(QString::fromUtf8(reinterpret_cast<const char*>(no->content)), preformatado);
                continue;
            }
            if (no->type != XML_ELEMENT_NODE) continue;
            const QString nome = Nome(no);
            if (Ignorados().contains(nome)) continue;
            if (nome == u"br") {
                Descarrega();
                saida_ += u'\n';
                continue;
            }
            const int quebras = nome == u"p" ? 2 : Blocos().contains(nome) ? 1 : 0;
            Quebra(quebras);
            Percorre(no->children, preformatado || Preformatados().contains(nome));
            Quebra(quebras);
            if (Celula(no)) {
                const xmlNode* seguinte = no->next;
                while (seguinte && seguinte->type != XML_ELEMENT_NODE)
                    seguinte = seguinte->next;
                if (seguinte && Celula(seguinte)) Acrescenta(QStringLiteral("\t"));
            }
        }
    }

    QString Resultado() {
        CortaBrancosFinais();
        return saida_;
    }

private:
    QString saida_;
    int quebrasPendentes_ = 0;

    void Quebra(int n) { quebrasPendentes_ = std::max(quebrasPendentes_, n); }

    void CortaBrancosFinais() {
        while (saida_.endsWith(u' '))
            saida_.chop(1);
    }

    void Descarrega() {
        CortaBrancosFinais();
        if (!saida_.isEmpty()) saida_ += QString(quebrasPendentes_, u'\n');
        quebrasPendentes_ = 0;
    }

    void Acrescenta(const QString& texto) {
        if (quebrasPendentes_ > 0) Descarrega();
        saida_ += texto;
    }

    void Texto(QString texto, bool preformatado) {
        if (preformatado) {
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            if (!texto.isEmpty()) Acrescenta(texto);
            return;
        }
        static const QRegularExpression brancos(QStringLiteral("[ \\t\\n\\r\\f]+"));
        texto.replace(brancos, QStringLiteral(" "));
        const bool inicioDeLinha = saida_.isEmpty() || saida_.endsWith(u'\n') || saida_.endsWith(u'\t') ||
                                   saida_.endsWith(u' ') || quebrasPendentes_ > 0;
        if (inicioDeLinha && texto.startsWith(u' ')) texto.remove(0, 1);
        if (texto.isEmpty()) return;
        // A non-breaking space never collapses, but the caller wants a plain blank.
        texto.replace(QChar(0x00A0), u' ');
        Acrescenta(texto);
    }
};

QStringList SeparaLinhas(QString texto) {
    if (texto.isEmpty()) return {};
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    // A text that ends its last line gives no empty line after it, as a line list reads a file.
    if (linhas.size() > 1 && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

QString TextoHtml(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    const QByteArray utf8 = TextoDoCorpo(corpo, tipoConteudo).toUtf8();
    std::unique_ptr<xmlDoc, LiberaDoc> doc(
        htmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                           HTML_PARSE_IGNORE_ENC));
    if (!doc) return {};
    TextoVisivel texto;
    texto.Percorre(xmlDocGetRootElement(doc.get()), false);
    return texto.Resultado();
}

} // namespace

QString TextoDoCorpo(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    const QByteArray bytes = SemBom(corpo);
    const QByteArray charset = CharsetDeclarado(tipoConteudo);
    QString texto;
    const bool utf8 = Utf8Valido(bytes, texto);
    if (charset == "utf-8" || charset == "utf8") return texto;
    if (charset.isEmpty() && utf8) return texto;
    // Latin-1 and ASCII are subsets of Windows-1252 in practice.
    return plataforma::DeWin1252(bytes);
}

bool CorpoHtml(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    const QByteArray inicio = SemBom(corpo).left(1024).trimmed().toLower();
    const bool pareceHtml = inicio.startsWith("<!doctype html") || inicio.startsWith("<html");
    if (inicio.startsWith("<?xml")) return inicio.contains("<!doctype html") || inicio.contains("<html");
    if (tipoConteudo.toLower().contains("html")) return true;
    return tipoConteudo.trimmed().isEmpty() && pareceHtml;
}

QStringList LinhasDaPagina(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    if (CorpoHtml(corpo, tipoConteudo)) return SeparaLinhas(TextoHtml(corpo, tipoConteudo));
    return SeparaLinhas(TextoDoCorpo(corpo, tipoConteudo));
}
