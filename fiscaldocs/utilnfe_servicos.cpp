// The authorities' SOAP 1.2 services over libcurl, with the company's certificate as client certificate.
#include "fiscaldocs/utilnfe_interno.h"

#include "core/curl_interno.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/textos.h"
#include "fiscaldocs/autorizadores.h"
#include "fiscaldocs/resposta_xml.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QSettings>

#include <zlib.h>

namespace {

const QString NsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Seconds without a byte from the authority before a call gives up by itself.
constexpr int PrazoSilencioSefaz = 60;

// The national distribution of documents (not an authoriser's service, so not in the published table).
QString EnderecoDistribuicao(int ambiente) {
    return ambiente == 1
               ? QStringLiteral("https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx")
               : QStringLiteral("https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");
}

QString MensagemStatus(const QString& retorno) {
    const ElementoXML resposta = LeDocumentoXML(retorno);
    return MensagemXML(&resposta);
}

} // namespace

TUtilNFe::TUtilNFe() : config_(LeConfiguracaoNFe()) {}
TUtilNFe::~TUtilNFe() = default;

QString TUtilNFe::VersaoDLL() const {
    return BannerBibliotecaNFe;
}

int TUtilNFe::ModeloSiglaWS(const QString& siglaWS) {
    const QString sigla = siglaWS.trimmed();
    return sigla != sigla.toUpper() ? 65 : 55;
}

QString TUtilNFe::EnderecoServico(const QString& siglaWS, int ambiente, const QString& servico) {
    const QString chave = siglaWS.trimmed().toUpper() +
                          QStringLiteral("_%1_%2_").arg(ModeloSiglaWS(siglaWS)).arg(ambiente) + servico;
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    QString configurado = ini.value(QStringLiteral("NFeEnderecos/") + chave).toString().trimmed();
    // Installation files written before the model entered the key name NF-e addresses only.
    if (configurado.isEmpty() && ModeloSiglaWS(siglaWS) == 55)
        configurado = ini.value(QStringLiteral("NFeEnderecos/") + siglaWS.trimmed().toUpper() +
                                QStringLiteral("_%1_").arg(ambiente) + servico)
                          .toString()
                          .trimmed();
    if (!configurado.isEmpty()) return configurado;
    if (servico == u"NFeDistribuicaoDFe")
        return siglaWS.trimmed() == u"AN" ? EnderecoDistribuicao(ambiente) : QString();
    return EnderecoPublicado(siglaWS, ModeloSiglaWS(siglaWS), ambiente, servico);
}

QByteArray TUtilNFe::EnvelopeSOAP(const QString& servico, const QString& dados) {
    QString mensagem = dados.trimmed();
    if (mensagem.startsWith(QStringLiteral("<?xml")))
        mensagem = mensagem.mid(mensagem.indexOf(QStringLiteral("?>")) + 2);
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + servico;
    // the national distribution service wraps the message in its operation element
    const QString corpo = servico == QStringLiteral("NFeDistribuicaoDFe")
                              ? QStringLiteral("<nfeDistDFeInteresse xmlns=\"") + ns +
                                    QStringLiteral("\"><nfeDadosMsg>") + mensagem +
                                    QStringLiteral("</nfeDadosMsg></nfeDistDFeInteresse>")
                              : QStringLiteral("<nfeDadosMsg xmlns=\"") + ns + QStringLiteral("\">") +
                                    mensagem + QStringLiteral("</nfeDadosMsg>");
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>") +
            corpo + QStringLiteral("</soap12:Body></soap12:Envelope>"))
        .toUtf8();
}

bool TUtilNFe::PostaSoap(const QString& endereco, const QByteArray& envelope, const QByteArray& tipoConteudo,
                         const QString& certificado, const QString& rotulo, QByteArray& recebido,
                         long& status, QString& mensagem) {
    recebido.clear();
    status = 0;
    const auto cert = AbreCertificado(certificado, nullptr, mensagem);
    if (!cert) return false;

    char erro[CURL_ERROR_SIZE] = {};
    curl_interno::Easy c = curl_interno::NovoEasy(erro);
    if (!c) {
        mensagem = QStringLiteral("Falha ao iniciar a comunicação (libcurl).");
        return false;
    }
    const QByteArray url = endereco.toUtf8();
    const QByteArray senha = cert->senha.toUtf8();
    curl_blob blob{const_cast<char*>(cert->pkcs12.constData()), static_cast<size_t>(cert->pkcs12.size()),
                   CURL_BLOB_COPY};
    curl_interno::Lista cabecalhos;
    cabecalhos.Adiciona("Content-Type: " + tipoConteudo);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, envelope.constData());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c.get(), CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(c.get(), CURLOPT_SSLCERT_BLOB, &blob);
    curl_easy_setopt(c.get(), CURLOPT_KEYPASSWD, senha.constData());
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, long(PrazoSilencioSefaz));
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &curl_interno::AcumulaBytes);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &recebido);
    const CURLcode rc = curl_interno::Transfere(c.get(), rotulo, PrazoSilencioSefaz);
    if (rc != CURLE_OK) {
        mensagem = QStringLiteral("Falha na comunicação com ") + endereco + QStringLiteral(": ") +
                   curl_interno::TextoErro(rc, erro);
        return false;
    }
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
    mensagem.clear();
    return true;
}

bool TUtilNFe::ChamaServico(const QString& siglaWS, int ambiente, const QString& servico,
                            const QString& certificado, const QString& dados, QString& resposta,
                            QString& resultado, QString& mensagem) {
    resposta.clear();
    resultado.clear();
    const QString endereco = EnderecoServico(siglaWS, ambiente, servico);
    if (endereco.isEmpty()) {
        mensagem = QStringLiteral("Endereço do serviço ") + servico +
                   QStringLiteral(" não configurado para ") + siglaWS +
                   QStringLiteral(" (ambiente %1).").arg(ambiente);
        return false;
    }
    QByteArray recebido;
    long status = 0;
    if (!PostaSoap(endereco, EnvelopeSOAP(servico, dados), "application/soap+xml; charset=utf-8", certificado,
                   QStringLiteral("SEFAZ %1 (%2, %3)")
                       .arg(siglaWS, servico, curl_interno::ServidorDe(endereco.toUtf8())),
                   recebido, status, mensagem))
        return false;
    resposta = QString::fromUtf8(recebido);
    // the result inside the envelope's message, with the name-spaces the envelope declared for it
    resultado = XmlDoElemento(recebido,
                              servico == QStringLiteral("NFeDistribuicaoDFe") ? u"nfeDistDFeInteresseResult"
                                                                              : u"nfeResultMsg",
                              true);
    if (resultado.isEmpty()) {
        mensagem = QStringLiteral("Resposta inválida do serviço ") + servico +
                   QStringLiteral(" (HTTP %1).").arg(status);
        return false;
    }
    mensagem.clear();
    return true;
}

QString TUtilNFe::StatusServico2G(const QString& siglaWS, const QString& uf, int ambiente,
                                  const QString& certificado, const QString& versao, QString& msgDados,
                                  QString& retorno, QString& msgResultado, const QString&, const QString&,
                                  const QString&) {
    msgDados = QStringLiteral("<consStatServ xmlns=\"") + NsNFe + QStringLiteral("\" versao=\"") + versao +
               QStringLiteral("\"><tpAmb>%1</tpAmb><cUF>").arg(ambiente) + CodigoIBGEUF(uf) +
               QStringLiteral("</cUF><xServ>STATUS</xServ></consStatServ>");
    QString bruto;
    if (!ChamaServico(siglaWS, ambiente, QStringLiteral("NFeStatusServico4"), certificado, msgDados, bruto,
                      retorno, msgResultado))
        return retorno;
    msgResultado = MensagemStatus(retorno);
    return retorno;
}

int TUtilNFe::ConsultaNF2G(const QString& siglaWS, int ambiente, const QString& certificado,
                           const QString& versao, QString& msgDados, QString& retorno, QString& msgResultado,
                           const QString& chave, const QString&, const QString&, const QString&) {
    msgDados = QStringLiteral("<consSitNFe xmlns=\"") + NsNFe + QStringLiteral("\" versao=\"") + versao +
               QStringLiteral("\"><tpAmb>%1</tpAmb><xServ>CONSULTAR</xServ><chNFe>").arg(ambiente) +
               NormalizaChaveAcesso(chave) + QStringLiteral("</chNFe></consSitNFe>");
    QString bruto;
    if (!ChamaServico(siglaWS, ambiente, QStringLiteral("NFeConsultaProtocolo4"), certificado, msgDados,
                      bruto, retorno, msgResultado))
        return CodigoNFe::FalhaComunicacao;
    const ElementoXML resposta = LeDocumentoXML(retorno);
    msgResultado = MensagemXML(&resposta);
    return CStatXML(&resposta, CodigoNFe::FalhaComunicacao);
}

QString TUtilNFe::DescompactaDoc(const QString& documento, QString& numero, QString& mensagem) const {
    const QByteArray compactado = QByteArray::fromBase64(documento.trimmed().toLatin1());
    z_stream z{};
    // 16 + MAX_WBITS: gzip header expected
    if (compactado.isEmpty() || inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        mensagem = QStringLiteral("Documento compactado inválido.");
        return {};
    }
    QByteArray saida;
    char bloco[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.constData()));
    z.avail_in = static_cast<uInt>(compactado.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco, static_cast<qsizetype>(sizeof bloco - z.avail_out));
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        mensagem = QStringLiteral("Documento compactado inválido.");
        return {};
    }
    numero = QString::number(saida.size());
    mensagem.clear();
    return QString::fromUtf8(saida);
}
