// Signing (enveloped XMLDSig of one element by its Id, as the NF-e manual asks: C14N, RSA-SHA1,
// SHA1 digest) and validation against the official schemas.
#include "fiscaldocs/utilnfe_interno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <map>
#include <memory>

namespace {

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;

bool IniciaXmlsec() {
    static const bool iniciado = [] {
        xmlInitParser();
        if (xmlSecInit() < 0) return false;
        if (xmlSecCheckVersion() != 1) return false;
        // failures reach the user as messages, not on the terminal
        xmlSecErrorsDefaultCallbackEnableOutput(0);
        // the authorities refuse line breaks between tags (rejection 588): the template gets none,
        // and the base64 values are written on one line
        xmlSecSetDefaultLineFeed(BAD_CAST "");
        xmlSecBase64SetDefaultLineSize(0);
        if (xmlSecCryptoAppInit(nullptr) < 0) return false;
        return xmlSecCryptoInit() >= 0;
    }();
    return iniciado;
}

Doc LeDoc(const QString& xml, int opcoes = XML_PARSE_NONET) {
    const QByteArray bytes = xml.toUtf8();
    return Doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", opcoes));
}

// The element with attribute Id = id, registered as an ID so that URI="#id" finds it.
xmlNode* AchaId(xmlNode* no, const QByteArray& id) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (xmlAttr* a = xmlHasProp(no, BAD_CAST "Id")) {
            xmlChar* valor = xmlNodeListGetString(no->doc, a->children, 1);
            const bool igual = valor && id == reinterpret_cast<const char*>(valor);
            xmlFree(valor);
            if (igual) {
                if (!xmlGetID(no->doc, BAD_CAST id.constData()))
                    xmlAddID(nullptr, no->doc, BAD_CAST id.constData(), a);
                return no;
            }
        }
        if (xmlNode* achado = AchaId(no->children, id)) return achado;
    }
    return nullptr;
}

bool SoBrancos(const xmlChar* texto) {
    if (!texto) return true;
    for (; *texto; ++texto)
        if (*texto != ' ' && *texto != '\t' && *texto != '\r' && *texto != '\n') return false;
    return true;
}

// Drops every text node made only of blanks and line breaks, so that what is signed is exactly what is
// sent: no value of these documents is blank (the schemas' texts begin and end with a visible
// character).
void RemoveBrancosEntreTags(xmlNode* elemento) {
    for (xmlNode* f = elemento->children; f;) {
        xmlNode* seguinte = f->next;
        if (f->type == XML_ELEMENT_NODE) {
            RemoveBrancosEntreTags(f);
        } else if (f->type == XML_TEXT_NODE && SoBrancos(f->content)) {
            xmlUnlinkNode(f);
            xmlFreeNode(f);
        }
        f = seguinte;
    }
}

QString TextoDoc(xmlDoc* doc, bool declaracao) {
    xmlBuffer* buf = xmlBufferCreate();
    xmlNodeDump(buf, doc, xmlDocGetRootElement(doc), 0, 0);
    QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    if (declaracao) texto.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return texto;
}

// The validator's complaints, and beside each the path of the element it names ("dest/enderDest/cMun",
// from under infNFe, or under the root), for a caller that tells them in words.
struct ErrosValidacao {
    QStringList textos;
    QStringList caminhos;
};

QString CaminhoDoNo(const xmlNode* no) {
    QStringList partes;
    for (; no && no->type == XML_ELEMENT_NODE; no = no->parent)
        partes.prepend(QString::fromUtf8(reinterpret_cast<const char*>(no->name)));
    // the envelopes down to infNFe say nothing of where a value comes from
    const qsizetype inf = partes.indexOf(QStringLiteral("infNFe"));
    return partes.mid(inf >= 0 ? inf + 1 : 1).join(u'/');
}

void JuntaErro(void* destino, const xmlError* erro) {
    auto* erros = static_cast<ErrosValidacao*>(destino);
    QString texto = QString::fromUtf8(erro->message).trimmed();
    if (erro->line > 0) texto = QStringLiteral("Linha %1: ").arg(erro->line) + texto;
    erros->textos << texto;
    erros->caminhos << CaminhoDoNo(static_cast<const xmlNode*>(erro->node));
}

struct LiberaSchema {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

} // namespace

bool TUtilNFe::AssinaXML(QString& xml, const QString& id, const QString& certificado, QString& mensagem) {
    if (!IniciaXmlsec()) {
        mensagem = QStringLiteral("Falha ao iniciar a biblioteca de assinatura (xmlsec).");
        return false;
    }
    const auto cert = AbreCertificado(certificado, nullptr, mensagem);
    if (!cert) return false;
    Doc doc = LeDoc(xml, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        mensagem = QStringLiteral("XML mal formado: não foi possível assiná-lo.");
        return false;
    }
    const QByteArray idBytes = id.toUtf8();
    xmlNode* alvo = AchaId(xmlDocGetRootElement(doc.get()), idBytes);
    if (!alvo) {
        mensagem = QStringLiteral("Elemento com Id \"") + id + QStringLiteral("\" não encontrado no XML.");
        return false;
    }
    xmlNode* assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    xmlAddNextSibling(alvo, assinatura);
    const QByteArray uri = '#' + idBytes;
    xmlNode* ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                   BAD_CAST uri.constData(), nullptr);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    RemoveBrancosEntreTags(xmlDocGetRootElement(doc.get()));

    xmlSecDSigCtx* ctx = xmlSecDSigCtxCreate(nullptr);
    EVP_PKEY_up_ref(cert->chave);
    xmlSecKeyData* dados = xmlSecOpenSSLEvpKeyAdopt(cert->chave);
    xmlSecKey* chave = xmlSecKeyCreate();
    bool ok = dados && chave && xmlSecKeySetValue(chave, dados) == 0;
    if (!ok) {
        if (dados) xmlSecKeyDataDestroy(dados);
        if (chave) xmlSecKeyDestroy(chave);
    } else {
        ctx->signKey = chave;
        ok = xmlSecDSigCtxSign(ctx, assinatura) == 0;
    }
    xmlSecDSigCtxDestroy(ctx);
    if (!ok) {
        mensagem = QStringLiteral("Não foi possível assinar o XML com o certificado ") + certificado + u'.';
        return false;
    }
    // KeyInfo is outside the signed reference: written after, with the holder's certificate only
    xmlNs* ns = xmlSearchNsByHref(doc.get(), assinatura, BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
    xmlNode* keyInfo = xmlNewChild(assinatura, ns, BAD_CAST "KeyInfo", nullptr);
    xmlNode* x509 = xmlNewChild(keyInfo, ns, BAD_CAST "X509Data", nullptr);
    xmlNewChild(x509, ns, BAD_CAST "X509Certificate", BAD_CAST cert->CertificadoBase64().constData());
    xml = TextoDoc(doc.get(), xml.trimmed().startsWith(QStringLiteral("<?xml")));
    mensagem.clear();
    return true;
}

bool TUtilNFe::ValidaXML(const QString& xml, const QString& schema, QString& erros,
                         QStringList* caminhos) const {
    static std::map<QString, std::unique_ptr<xmlSchema, LiberaSchema>> cache;
    xmlInitParser();
    const QString arquivo = QDir(config_.pastaSchemas).filePath(schema);
    auto& s = cache[arquivo];
    if (!s) {
        if (!QFileInfo::exists(arquivo)) {
            cache.erase(arquivo);
            erros = QStringLiteral("Arquivo de schema não encontrado: ") + arquivo;
            return false;
        }
        xmlSchemaParserCtxt* pc = xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData());
        s.reset(xmlSchemaParse(pc));
        xmlSchemaFreeParserCtxt(pc);
        if (!s) {
            cache.erase(arquivo);
            erros = QStringLiteral("Schema inválido: ") + arquivo;
            return false;
        }
    }
    ErrosValidacao lista;
    xmlSetStructuredErrorFunc(&lista, reinterpret_cast<xmlStructuredErrorFunc>(&JuntaErro));
    Doc doc = LeDoc(xml);
    bool valido = false;
    if (doc) {
        xmlSchemaValidCtxt* vc = xmlSchemaNewValidCtxt(s.get());
        xmlSchemaSetValidStructuredErrors(vc, reinterpret_cast<xmlStructuredErrorFunc>(&JuntaErro), &lista);
        valido = xmlSchemaValidateDoc(vc, doc.get()) == 0;
        xmlSchemaFreeValidCtxt(vc);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc && lista.textos.isEmpty()) {
        lista.textos << QStringLiteral("XML mal formado.");
        lista.caminhos << QString();
    }
    erros = lista.textos.join(u'\n');
    if (caminhos) *caminhos = lista.caminhos;
    return valido;
}

bool TUtilNFe::ValidaEnvio(const QString& xml, const QString& schema, QString& erros,
                           QStringList* caminhos) const {
    erros.clear();
    if (caminhos) caminhos->clear();
    return config_.pastaSchemas.isEmpty() || ValidaXML(xml, PacoteSchemasNFe + schema, erros, caminhos);
}
