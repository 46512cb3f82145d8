#include "core/documento_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

QString Texto(const xmlChar* t) {
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

void Copia(const xmlNode* no, ElementoXML& e) {
    e.nome = Texto(no->name);
    e.linha = static_cast<int>(xmlGetLineNo(no));
    for (const xmlAttr* a = no->properties; a; a = a->next) {
        xmlChar* valor = xmlNodeListGetString(no->doc, a->children, 1);
        e.atributos.emplace_back(Texto(a->name), Texto(valor));
        xmlFree(valor);
    }
    for (const xmlNode* f = no->children; f; f = f->next) {
        switch (f->type) {
        case XML_ELEMENT_NODE:
            Copia(f, e.filhos.emplace_back());
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            e.texto += Texto(f->content);
            break;
        default: // comments, processing instructions, entities the parser did not expand
            break;
        }
    }
}

// Keeps the first fault the parser reports.
void PrimeiroErro(void* destino, xmlErrorPtr e) {
    auto* erro = static_cast<ErroXML*>(destino);
    if (!e || e->level < XML_ERR_ERROR || !erro->mensagem.isEmpty()) return;
    erro->linha = e->line;
    erro->mensagem = Texto(reinterpret_cast<const xmlChar*>(e->message)).trimmed();
}

} // namespace

QString ElementoXML::Atributo(QStringView nomeAtributo) const {
    for (const auto& [n, v] : atributos)
        if (n == nomeAtributo) return v;
    return {};
}

ElementoXML LeDocumentoXML(const QString& xml, ErroXML* erro) {
    ElementoXML raiz;
    const QByteArray bytes = xml.toUtf8();
    xmlInitParser();
    // The text is already Unicode: the declared encoding no longer applies. No network, no external
    // entities; the faults reach the caller, not the terminal.
    ErroXML primeiro;
    xmlSetStructuredErrorFunc(&primeiro, &PrimeiroErro);
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()),
                                                         nullptr, "UTF-8",
                                                         XML_PARSE_NONET | XML_PARSE_BIG_LINES));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc || !primeiro.mensagem.isEmpty()) {
        if (primeiro.mensagem.isEmpty()) primeiro.mensagem = QStringLiteral("XML mal formado");
        if (erro) *erro = primeiro;
        return raiz;
    }
    if (const xmlNode* r = xmlDocGetRootElement(doc.get())) Copia(r, raiz);
    return raiz;
}

const ElementoXML* ProcuraXML(const ElementoXML* e, QStringView nome) {
    if (!e) return nullptr;
    if (e->nome == nome) return e;
    for (const ElementoXML& f : e->filhos)
        if (const ElementoXML* achado = ProcuraXML(&f, nome)) return achado;
    return nullptr;
}

QString ValorXML(const ElementoXML* e, QStringView nome) {
    const ElementoXML* achado = ProcuraXML(e, nome);
    return achado ? achado->texto.trimmed() : QString();
}

QString ValorXMLGrupo(const ElementoXML* e, QStringView grupo, QStringView tag) {
    return ValorXML(ProcuraXML(e, grupo), tag);
}

void TodosXML(const ElementoXML& e, QStringView nome, std::vector<const ElementoXML*>& achados) {
    if (e.nome == nome) achados.push_back(&e);
    for (const ElementoXML& f : e.filhos)
        TodosXML(f, nome, achados);
}
