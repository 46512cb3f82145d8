// The certificate store: PKCS#12 files in one folder, their passwords in the user's settings.
#include "fiscaldocs/utilnfe_interno.h"

#include "core/arquivostexto.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>

namespace {

const QString ChaveSenhas = ChaveRegistroZorb + QStringLiteral("\\Certificados");

QString TextoNome(const X509_NAME* nome) {
    if (!nome) return {};
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0) return {};
    const ASN1_STRING* dados = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, dados);
    if (n < 0) return {};
    QString texto = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return texto;
}

QDateTime DataAsn1(const ASN1_TIME* tempo) {
    std::tm tm{};
    if (!tempo || ASN1_TIME_to_tm(tempo, &tm) != 1) return {};
    const QDateTime utc(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                        QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
    return utc;
}

// Shown on the company's clock, as every other date it sees.
QString TextoDataHora(const QDateTime& d) {
    return HoraDaEmpresa(d).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The reader's own reason for a file it could not take.
QString MotivoOpenSSL() {
    const unsigned long erro = ERR_peek_last_error();
    ERR_clear_error();
    const char* motivo = erro ? ERR_reason_error_string(erro) : nullptr;
    return motivo ? QString::fromUtf8(motivo) : QString{};
}

} // namespace

CertificadoAberto::~CertificadoAberto() {
    EVP_PKEY_free(chave);
    X509_free(certificado);
    sk_X509_pop_free(cadeia, X509_free);
}

QByteArray CertificadoAberto::CertificadoBase64() const {
    unsigned char* der = nullptr;
    const int n = i2d_X509(certificado, &der);
    if (n <= 0) return {};
    QByteArray bytes(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return bytes.toBase64();
}

QString CnpjDoTitular(const QString& nomeTitular) {
    const int dois = nomeTitular.lastIndexOf(u':');
    if (dois >= 0) {
        const QString depois = NormalizaCPFCNPJ(nomeTitular.mid(dois + 1));
        if (depois.size() == 14) return depois;
    }
    const auto m = QRegularExpression(QStringLiteral("(?<!\\d)\\d{14}(?!\\d)")).match(nomeTitular);
    if (m.hasMatch()) return m.captured(0);
    // an alphanumeric CNPJ stands out of the name only by its check digits
    auto palavras = QRegularExpression(QStringLiteral("(?<![0-9A-Z])[0-9A-Z]{12}[0-9]{2}(?![0-9A-Z])"))
                        .globalMatch(nomeTitular);
    while (palavras.hasNext()) {
        const QString palavra = palavras.next().captured(0);
        if (ValidaCNPJ(palavra)) return palavra;
    }
    return {};
}

QString SenhaCertificado(const QString& nome) {
    return LeRegistro(ChaveSenhas, nome);
}

void GravaSenhaCertificado(const QString& nome, const QString& senha) {
    GravaRegistro(ChaveSenhas, nome, senha);
}

ConfiguracaoNFe LeConfiguracaoNFe() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    ConfiguracaoNFe c;
    c.pastaSchemas =
        plataforma::MapeiaCaminho(ini.value(QStringLiteral("NFe/PastaSchemas")).toString().trimmed());
    // The official packages ship beside the program; a copy without them validates nothing, as before.
    const QString junto = plataforma::ArquivoPastaExecutavel(QStringLiteral("schemas"));
    if (c.pastaSchemas.isEmpty() && QFileInfo(junto).isDir()) c.pastaSchemas = junto;
    c.pastaCertificados = plataforma::MapeiaCaminho(
        ini.value(QStringLiteral("NFe/PastaCertificados"), QStringLiteral("c:\\zorb\\certificados"))
            .toString()
            .trimmed());
    // a banner may hold commas, which QSettings would split: one banner per "|"
    const QVariant versoes = ini.value(QStringLiteral("NFe/VersoesBiblioteca"));
    const QString texto =
        versoes.typeId() == QMetaType::QStringList ? versoes.toStringList().join(u',') : versoes.toString();
    c.versoesAceitas = texto.isEmpty() ? QStringList{BannerBibliotecaNFe} : texto.split(u'|');
    return c;
}

QString TUtilNFe::ArquivoCertificado(const QString& nome) const {
    for (const char* ext : {".pfx", ".p12"}) {
        const QString arquivo = QDir(config_.pastaCertificados).filePath(nome + QLatin1String(ext));
        if (QFileInfo::exists(arquivo)) return arquivo;
    }
    return {};
}

QStringList TUtilNFe::ListaCertificados() const {
    QStringList nomes;
    const QFileInfoList arquivos = QDir(config_.pastaCertificados)
                                       .entryInfoList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")},
                                                      QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& a : arquivos)
        nomes << a.completeBaseName();
    nomes.removeDuplicates();
    return nomes;
}

std::unique_ptr<CertificadoAberto> TUtilNFe::AbreCertificado(const QString& nome, const QString* senha,
                                                             QString& mensagem,
                                                             FalhaCertificado* falha) const {
    FalhaCertificado ignorada;
    FalhaCertificado& motivo = falha ? *falha : ignorada;
    motivo = FalhaCertificado::Nenhuma;
    const QString arquivo = nome.trimmed().isEmpty() ? QString{} : ArquivoCertificado(nome.trimmed());
    if (arquivo.isEmpty()) {
        motivo = FalhaCertificado::NaoEncontrado;
        mensagem = QStringLiteral("Certificado digital não encontrado: ") + nome;
        return nullptr;
    }
    const auto ilegivel = [&](const QString& porque) {
        motivo = FalhaCertificado::Ilegivel;
        mensagem = QStringLiteral("O arquivo do certificado digital não pôde ser lido: ") + arquivo +
                   QStringLiteral("\r\r") + porque;
        return nullptr;
    };
    // Through the reader of regular files: a named pipe or a link at the configured name is never waited on.
    QByteArray bytes;
    if (QString causa; !LeArquivoComum(arquivo, bytes, &causa)) return ilegivel(causa);
    auto c = std::make_unique<CertificadoAberto>();
    c->nome = nome.trimmed();
    c->pkcs12 = bytes;
    c->senha = senha ? *senha : SenhaCertificado(c->nome);
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(c->pkcs12.constData(), static_cast<int>(c->pkcs12.size()));
    PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
    BIO_free(bio);
    if (!p12)
        return ilegivel(QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx) ou está danificado (") +
                        MotivoOpenSSL() + QStringLiteral(")."));
    const QByteArray senhaUtf8 = c->senha.toUtf8();
    // The file's seal is checked with the password first: a failure there is the password's.
    if (PKCS12_mac_present(p12) &&
        PKCS12_verify_mac(p12, senhaUtf8.constData(), static_cast<int>(senhaUtf8.size())) != 1) {
        PKCS12_free(p12);
        ERR_clear_error();
        motivo = FalhaCertificado::SenhaErrada;
        mensagem = QStringLiteral("Senha do certificado digital inválida.");
        return nullptr;
    }
    const bool aberto =
        PKCS12_parse(p12, senhaUtf8.constData(), &c->chave, &c->certificado, &c->cadeia) == 1 && c->chave &&
        c->certificado;
    PKCS12_free(p12);
    if (!aberto)
        return ilegivel(QStringLiteral("O certificado ou a sua chave não puderam ser lidos (") +
                        MotivoOpenSSL() + QStringLiteral(")."));
    return c;
}

int TUtilNFe::SelecionaCertificado(QString& nome, QString& mensagem) {
    const QStringList nomes = ListaCertificados();
    if (nomes.isEmpty()) {
        mensagem =
            QStringLiteral("Nenhum certificado digital encontrado em ") + config_.pastaCertificados +
            QStringLiteral(".\r\rCopie para essa pasta o arquivo .pfx do certificado digital da empresa "
                           "(a pasta é definida em [NFe] PastaCertificados do arquivo ") +
            ArquivoInstalacao + QStringLiteral(", ao lado do programa).");
        return CodigoNFe::SemCertificados;
    }
    const int escolha = EscolheOpcao(QStringLiteral("Certificado Digital"), nomes, false,
                                     std::max<int>(1, static_cast<int>(nomes.indexOf(nome)) + 1));
    if (escolha < 1 || escolha > nomes.size()) {
        mensagem = QStringLiteral("Nenhum certificado digital selecionado.");
        return CodigoNFe::EscolhaCancelada;
    }
    const QString escolhido = nomes[escolha - 1];
    FalhaCertificado falha;
    auto c = AbreCertificado(escolhido, nullptr, mensagem, &falha);
    QString senha;
    int codigo = CodigoNFe::CertificadoEscolhidoSalvo;
    if (falha == FalhaCertificado::SenhaErrada) {
        senha = PedeSenhaExata(QStringLiteral("Senha do certificado ") + escolhido, u'*');
        if (senha.isEmpty()) {
            mensagem = QStringLiteral("Senha do certificado digital inválida.");
            return CodigoNFe::SenhaInvalida;
        }
        c = AbreCertificado(escolhido, &senha, mensagem, &falha);
        codigo = CodigoNFe::CertificadoEscolhido;
    }
    if (!c)
        return falha == FalhaCertificado::SenhaErrada ? CodigoNFe::SenhaInvalida
                                                      : CodigoNFe::CertificadoIlegivel;
    const QDateTime ate = DataAsn1(X509_get0_notAfter(c->certificado));
    if (ate.isValid() && InstanteAtual() > ate) {
        mensagem = QStringLiteral("O certificado digital \"") + escolhido + QStringLiteral("\" venceu em ") +
                   TextoDataHora(ate) + QStringLiteral(" e não pode ser utilizado.");
        return CodigoNFe::CertificadoExpirado;
    }
    if (codigo == CodigoNFe::CertificadoEscolhido) GravaSenhaCertificado(escolhido, senha);
    nome = escolhido;
    mensagem.clear();
    return codigo;
}

int TUtilNFe::DadosCertificado(QString& nome, QString& mensagem, QString& detalhe1, QString& detalhe2,
                               QString& detalhe3, QString& detalhe4, QString& validoDe, QString& validoAte) {
    if (nome.trimmed().isEmpty() || ArquivoCertificado(nome.trimmed()).isEmpty()) {
        mensagem = QStringLiteral("Certificado digital não encontrado: ") + nome;
        return CodigoNFe::CertificadoNaoEncontrado;
    }
    const auto c = AbreCertificado(nome, nullptr, mensagem);
    if (!c) return CodigoNFe::CertificadoIlegivel;
    detalhe1 = TextoNome(X509_get_subject_name(c->certificado));
    detalhe2 = CnpjDoTitular(detalhe1);
    detalhe3 = TextoNome(X509_get_issuer_name(c->certificado));
    BIGNUM* serie = ASN1_INTEGER_to_BN(X509_get0_serialNumber(c->certificado), nullptr);
    char* hex = serie ? BN_bn2hex(serie) : nullptr;
    detalhe4 = hex ? QString::fromLatin1(hex) : QString{};
    OPENSSL_free(hex);
    BN_free(serie);
    const QDateTime de = DataAsn1(X509_get0_notBefore(c->certificado));
    const QDateTime ate = DataAsn1(X509_get0_notAfter(c->certificado));
    validoDe = TextoDataHora(de);
    validoAte = TextoDataHora(ate);
    const QDateTime agora = InstanteAtual();
    mensagem = QStringLiteral("Certificado: ") + detalhe1;
    if (agora < de) return CodigoNFe::CertificadoNaoVigente;
    if (agora > ate) return CodigoNFe::CertificadoExpirado;
    return CodigoNFe::CertificadoValido;
}
