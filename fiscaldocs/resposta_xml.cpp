#include "fiscaldocs/resposta_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;

xmlNode* Procura(xmlNode* no, const QByteArray& nome) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (nome == reinterpret_cast<const char*>(no->name)) return no;
        if (xmlNode* achado = Procura(no->children, nome)) return achado;
    }
    return nullptr;
}

} // namespace

QString FilhoXML(const ElementoXML* e, QStringView tag) {
    if (!e) return {};
    for (const ElementoXML& f : e->filhos)
        if (f.nome == tag) return f.texto.trimmed();
    return {};
}

int CStatXML(const ElementoXML* e, int semStatus) {
    bool ok = false;
    const int c = FilhoXML(e, u"cStat").toInt(&ok);
    return ok ? c : semStatus;
}

QString MensagemXML(const ElementoXML* e) {
    const QString cStat = FilhoXML(e, u"cStat");
    return cStat.isEmpty() ? QString() : cStat + QStringLiteral(" - ") + FilhoXML(e, u"xMotivo");
}

namespace {

QString Elemento(const QByteArray& bytes, const char* codificacao, QStringView nome, bool primeiroFilho) {
    xmlInitParser();
    // no network; a fault is the caller's empty answer, not the terminal's
    const Doc doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, codificacao,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return {};
    xmlNode* alvo = Procura(xmlDocGetRootElement(doc.get()), nome.toUtf8());
    if (alvo && primeiroFilho) {
        alvo = alvo->children;
        while (alvo && alvo->type != XML_ELEMENT_NODE)
            alvo = alvo->next;
    }
    if (!alvo) return {};
    // Copied into a document of its own, the element declares the name-spaces its ancestors declared (the
    // copy declares them; xmlReconciliateNs would give a nested default one a made-up prefix).
    const Doc proprio(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copia = xmlDocCopyNode(alvo, proprio.get(), 1);
    if (!copia) return {};
    xmlDocSetRootElement(proprio.get(), copia);
    xmlBuffer* buf = xmlBufferCreate();
    xmlNodeDump(buf, proprio.get(), copia, 0, 0);
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

} // namespace

QString XmlDoElemento(const QString& xml, QStringView nome, bool primeiroFilho) {
    // the text is already Unicode: the declared encoding no longer applies
    return Elemento(xml.toUtf8(), "UTF-8", nome, primeiroFilho);
}

QString XmlDoElemento(const QByteArray& xml, QStringView nome, bool primeiroFilho) {
    return Elemento(xml, nullptr, nome, primeiroFilho);
}
