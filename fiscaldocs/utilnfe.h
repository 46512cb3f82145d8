#pragma once
// The fiscal-document library: the company's PKCS#12 certificates, XML signing (XMLDSig through
// xmlsec), schema validation (libxml2) and the authorities' SOAP 1.2 services (libcurl with the
// certificate as client certificate). Operations keep the argument orders and status codes the
// callers rely on.
//
// Installation data, in ZORB_INSTALACAO.INI beside the executable:
//
//     [NFe]
//     ; folder of the official schema files (nfe/PL_010_V1.30/...); default: "schemas" beside the executable,
//     ; where the build puts the shipped packages (without either, nothing is validated)
//     PastaSchemas=/usr/share/zorb/schemas
//     ; the certificate store: <name>.pfx or <name>.p12 files
//     PastaCertificados=c:\zorb\certificados
//     ; banners of the library builds this system accepts (default: this build's)
//     VersoesBiblioteca=Zorb Documentos Fiscais 1.0
//     [NFeEnderecos]
//     ; <authority>_<model>_<environment>_<service> = address; overrides the built-in table
//     SVRS_65_2_NFeStatusServico4=https://nfce-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx
//
// A certificate's password is asked once by the picker and kept in the user's settings.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The NF-e package in force (NT 2025.002's IBS/CBS groups, the alphanumeric CNPJ): what we send and
// what we read. Every group it adds is optional, so our own notes validate as they stand.
inline const QString PacoteSchemasNFe = QStringLiteral("nfe/PL_010_V1.30/");
// The package before it, still read for a document issued before 2026 that the one in force refuses
// (the QR code of version 1, gone from it).
inline const QString PacoteSchemasNFeAnterior = QStringLiteral("nfe/PL_009_V4/");

inline const QString BannerBibliotecaNFe = QStringLiteral("Zorb Documentos Fiscais 1.0 - libxmlsec1/libcurl");

// Status codes of the library's own operations (the authorities' codes come from their replies).
namespace CodigoNFe {
constexpr int CertificadoEscolhido = 5401;      // picked, password typed now
constexpr int CertificadoEscolhidoSalvo = 5402; // picked, stored password
constexpr int EscolhaCancelada = 5403;
constexpr int SemCertificados = 5404;
constexpr int SenhaInvalida = 5405;
constexpr int CertificadoValido = 6001;
constexpr int CertificadoNaoVigente = 6002; // not valid yet
constexpr int CertificadoExpirado = 6003;
constexpr int CertificadoNaoEncontrado = 6004;
constexpr int CertificadoIlegivel = 6005;
constexpr int AssinaturaOk = 5300;
constexpr int FalhaAssinatura = 5301;
constexpr int FalhaComunicacao = 6426;
constexpr int FalhaValidacao = 6427;
} // namespace CodigoNFe

struct ConfiguracaoNFe {
    QString pastaSchemas;
    QString pastaCertificados;
    QStringList versoesAceitas;
};
ConfiguracaoNFe LeConfiguracaoNFe();

// A certificate opened from the store: the private key and the holder's certificate.
struct CertificadoAberto;

class TUtilNFe {
public:
    TUtilNFe();
    ~TUtilNFe();
    TUtilNFe(const TUtilNFe&) = delete;
    TUtilNFe& operator=(const TUtilNFe&) = delete;

    QString VersaoDLL() const;

    // Certificates ---------------------------------------------------------------------------------
    // The store's certificate names, sorted.
    QStringList ListaCertificados() const;
    // The picker: the store's certificates, then the password when the stored one doesn't open it.
    int SelecionaCertificado(QString& nome, QString& mensagem);
    // Details: holder's name, holder's CNPJ, issuer's name, serial number; validity as
    // "dd/mm/yyyy hh:mm:ss".
    int DadosCertificado(QString& nome, QString& mensagem, QString& detalhe1, QString& detalhe2,
                         QString& detalhe3, QString& detalhe4, QString& validoDe, QString& validoAte);

    // XML ------------------------------------------------------------------------------------------
    // Enveloped signature of the element whose Id attribute is `id` (infNFe, infEvento, infInut), the
    // Signature placed as its next sibling, with the certificate in KeyInfo. False with `mensagem` set
    // when it can't be signed.
    bool AssinaXML(QString& xml, const QString& id, const QString& certificado, QString& mensagem);
    // Validates against <pastaSchemas>/<schema> (e.g. PacoteSchemasNFe + "enviNFe_v4.00.xsd"); the errors
    // one per line in `erros`; with `caminhos`, beside each the path of the element it names, below infNFe
    // or else below the root ("dest/enderDest/cMun"; empty when it names none).
    bool ValidaXML(const QString& xml, const QString& schema, QString& erros,
                   QStringList* caminhos = nullptr) const;
    // What is sent, checked against its schema of the package in force before it leaves: true also when
    // no schema folder is configured (nothing to check against).
    bool ValidaEnvio(const QString& xml, const QString& schema, QString& erros,
                     QStringList* caminhos = nullptr) const;

    // Services -------------------------------------------------------------------------------------
    // The status of the authority's service: `retorno` gets the reply XML, the result too.
    QString StatusServico2G(const QString& siglaWS, const QString& uf, int ambiente,
                            const QString& certificado, const QString& versao, QString& msgDados,
                            QString& retorno, QString& msgResultado, const QString& proxy = {},
                            const QString& usuario = {}, const QString& senha = {});
    // The protocol query of one note by its key; the result is cStat (100 authorised).
    int ConsultaNF2G(const QString& siglaWS, int ambiente, const QString& certificado, const QString& versao,
                     QString& msgDados, QString& retorno, QString& msgResultado, const QString& chave,
                     const QString& proxy = {}, const QString& usuario = {}, const QString& senha = {});
    // Sends one note (signed here when it isn't yet) as an asynchronous batch; the environment is the
    // note's tpAmb. `xml` gets the signed note, `recibo` the receipt (cStat 103).
    QString EnviaNFe2G(const QString& siglaWS, QString& xml, const QString& certificado,
                       const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                       QString& msgResultado, QString& recibo, QString& dataHora, const QString& proxy = {},
                       const QString& usuario = {}, const QString& senha = {});
    // The result of a sent batch: cStat of the note's protocol once processed (100 authorised), of the
    // batch while it waits (105); the authorised XML (nfeProc) as the result.
    QString BuscaNFe2G(const QString& siglaWS, int ambiente, QString& xml, const QString& recibo,
                       const QString& certificado, const QString& versao, QString& msgDados, QString& retorno,
                       int& cStat, QString& msgResultado, QString& protocolo, QString& dataHora,
                       const QString& proxy = {}, const QString& usuario = {}, const QString& senha = {});
    // One note sent and answered at once (indSinc 1); the authorised XML as the result.
    QString EnviaNFSincrono(const QString& siglaWS, QString& xml, const QString& certificado,
                            const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                            QString& msgResultado, QString& protocolo, QString& dataHora,
                            const QString& proxy = {}, const QString& usuario = {},
                            const QString& senha = {});
    // Events: the result is the event with its protocol (procEventoNFe); cStat 135 registered.
    QString CancelaNFEvento(const QString& siglaWS, int ambiente, const QString& certificado,
                            const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                            QString& msgResultado, const QString& chave, const QString& protocoloNota,
                            const QString& justificativa, const QString& vazio, QString& protocolo,
                            QString& dataHora, const QString& proxy = {}, const QString& usuario = {},
                            const QString& senha = {});
    QString EnviaCCe2G(const QString& siglaWS, int ambiente, const QString& certificado,
                       const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                       QString& msgResultado, const QString& chave, const QString& texto,
                       const QString& vazio1, int sequencia, const QString& vazio2, QString& protocolo,
                       QString& dataHora, const QString& proxy = {}, const QString& usuario = {},
                       const QString& senha = {});
    // Disablement of a range of numbers; cStat 102.
    QString InutilizaNroNF2G(const QString& siglaWS, int ambiente, const QString& certificado,
                             const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                             QString& msgResultado, const QString& codigoUF, const QString& ano,
                             const QString& cnpj, const QString& modelo, int serie, int inicio, int fim,
                             const QString& justificativa, QString& protocolo, QString& dataHora,
                             const QString& proxy = {}, const QString& usuario = {},
                             const QString& senha = {});
    // Documents addressed to the company after `ultimoNSU`: one line per document, "NSU|schema|docZip".
    // texto3 and texto4 get the last and the highest NSU.
    QString DistribuicaoDFe2G(const QString& siglaWS, int ambiente, const QString& certificado,
                              const QString& versao, QString& msgDados, QString& retorno, int& cStat,
                              QString& msgResultado, const QString& cnpj, const QString& codigoUF,
                              const QString& ultimoNSU, QString& texto1, QString& texto2, QString& ultNSU,
                              QString& maxNSU, QString& texto5, const QString& proxy = {},
                              const QString& usuario = {}, const QString& senha = {});
    // Signs an NFC-e and adds its QR code (version 2, online); `codigo` 5300 when signed.
    QString AssinarNFCe(const QString& xml, const QString& certificado, const QString& idCSC,
                        const QString& csc, const QString& versaoQR, const QString& urlQRCode,
                        const QString& urlConsulta, const QString& tipo, int& codigo, QString& mensagem);

    // A gzip document of the distribution service (base64) as XML; `numero` gets its size in bytes.
    QString DescompactaDoc(const QString& documento, QString& numero, QString& mensagem) const;

    // The SOAP 1.2 call of `servico` (e.g. "NFeStatusServico4") with `dados` as the body's message;
    // the raw reply in `resposta`, the content of nfeResultMsg as the result. False with `mensagem`
    // when nothing came back.
    bool ChamaServico(const QString& siglaWS, int ambiente, const QString& servico,
                      const QString& certificado, const QString& dados, QString& resposta, QString& resultado,
                      QString& mensagem);
    // `envelope` posted to `endereco` as `tipoConteudo`, with the certificate as client certificate: the
    // reply's bytes and HTTP status. False with `mensagem` when nothing came back; `rotulo` names the call
    // (and its server) while it is waited for.
    bool PostaSoap(const QString& endereco, const QByteArray& envelope, const QByteArray& tipoConteudo,
                   const QString& certificado, const QString& rotulo, QByteArray& recebido, long& status,
                   QString& mensagem);
    // The model an authority's code stands for: the NFC-e authorities are named in lower case ("svrs"),
    // as RetornaSiglaWS gives them, the NF-e ones in upper case ("SVRS", "SVC-AN").
    static int ModeloSiglaWS(const QString& siglaWS);
    // The service's address for the authority, its model and the environment: the installation's, else the
    // built-in one; empty when unknown.
    static QString EnderecoServico(const QString& siglaWS, int ambiente, const QString& servico);
    // The SOAP 1.2 envelope of a message to a service.
    static QByteArray EnvelopeSOAP(const QString& servico, const QString& dados);

private:
    // Signs the note when it isn't yet, wraps it in a batch (synchronous or not), validates and sends it;
    // false with cStat and the message set when a step fails. The signed note goes back in `xml`.
    bool EnviaLoteNFe(const QString& siglaWS, QString& xml, const QString& certificado, const QString& versao,
                      bool sincrono, QString& msgDados, QString& retorno, int& cStat, QString& msgResultado,
                      QString& resposta);
    // Why a certificate did not open: the password is asked again only for a wrong one.
    enum class FalhaCertificado { Nenhuma, NaoEncontrado, Ilegivel, SenhaErrada };
    // Opens the store's certificate with its stored password (or `senha` when given).
    std::unique_ptr<CertificadoAberto> AbreCertificado(const QString& nome, const QString* senha,
                                                       QString& mensagem,
                                                       FalhaCertificado* falha = nullptr) const;
    QString ArquivoCertificado(const QString& nome) const;
    ConfiguracaoNFe config_;
};

// The PKCS#12 password kept for a certificate of the store (user settings).
QString SenhaCertificado(const QString& nome);
void GravaSenhaCertificado(const QString& nome, const QString& senha);
