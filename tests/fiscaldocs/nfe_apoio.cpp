#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/caminhos_teste.h"

#include "core/arquivostexto.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <map>
#include <mutex>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

void AjustaTempo(ASN1_TIME* tempo, const QDateTime& quando) {
    ASN1_TIME_set(tempo, static_cast<time_t>(quando.toSecsSinceEpoch()));
}

// A 2048-bit key takes from a tenth of a second to seconds to make, and a fixture makes a certificate for
// every test: each name gets its key once per run (certificates of different names keep different keys).
EVP_PKEY* ChaveDoNome(const QString& nome) {
    static std::mutex m;
    static std::map<QString, EVP_PKEY*> chaves;
    std::lock_guard trava(m);
    EVP_PKEY*& chave = chaves[nome];
    if (!chave) chave = EVP_RSA_gen(2048);
    return chave;
}

} // namespace

QString PastaCertificadosTeste() {
    return plataforma::RaizDados() + QStringLiteral("/certificados_teste");
}

void CriaCertificadoTeste(const QString& nome, const QString& cnpj, const QDateTime& de, const QDateTime& ate,
                          const QString& senha) {
    EVP_PKEY* chave = ChaveDoNome(nome);
    ASSERT_NE(chave, nullptr);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242);
    AjustaTempo(X509_getm_notBefore(cert), de);
    AjustaTempo(X509_getm_notAfter(cert), ate);
    X509_set_pubkey(cert, chave);
    X509_NAME* titular = X509_get_subject_name(cert);
    const QByteArray cn = ("EMPRESA TESTE:" + cnpj).toUtf8();
    X509_NAME_add_entry_by_txt(titular, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(titular, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_set_issuer_name(cert, titular);
    ASSERT_GT(X509_sign(cert, chave, EVP_sha256()), 0);
    const QByteArray s = senha.toUtf8();
    PKCS12* p12 = PKCS12_create(s.constData(), "zorb", chave, cert, nullptr, 0, 0, 0, 0, 0);
    ASSERT_NE(p12, nullptr);
    unsigned char* der = nullptr;
    const int n = i2d_PKCS12(p12, &der);
    QDir().mkpath(PastaCertificadosTeste());
    QFile f(PastaCertificadosTeste() + u'/' + nome + QStringLiteral(".pfx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    PKCS12_free(p12);
    X509_free(cert);
}

void ConfiguraInstalacao(const QString& chave, const QString& valor) {
    ConfiguraInstalacao({{chave, valor}});
}

void ConfiguraInstalacao(const QList<QPair<QString, QString>>& chavesValores) {
    QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    for (const auto& [chave, valor] : chavesValores)
        if (valor.isEmpty())
            ini.remove(chave);
        else
            ini.setValue(chave, valor);
}

void SessaoNFe::SetUp() {
    PreparaSessaoNFe();
}

void PreparaSessaoNFe() {
    Roteiro().Limpa();
    EncerraSessaoNFe();
    FabricaUtilNFe = [] { return std::make_unique<TUtilNFe>(); };
    CNPJEmpresa = CnpjTeste;
    UFEmpresa = QStringLiteral("BA");
    DataHoraServidor = AgoraEmpresa();
    ApagaPastaTeste(PastaCertificadosTeste());
    plataforma::PastaTemp();
    QFile::remove(plataforma::MapeiaCaminho(ArquivoCertificadoEmpresa()));
    // one write of the file (each waits for the disk)
    QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    ini.clear();
    ini.setValue(QStringLiteral("NFe/PastaCertificados"), PastaCertificadosTeste());
    ini.setValue(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
}

void InstalaCertificadoEmpresaTeste() {
    PreparaSessaoNFe();
    CriaCertificadoTeste(QStringLiteral("empresa"), CNPJEmpresa, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(365));
    GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
    SalvaTextoArquivo(ArquivoCertificadoEmpresa(), QStringLiteral("empresa"));
    // an NFC-e is signed with the security code as well, in either environment
    QList<QPair<QString, QString>> codigos;
    for (const char* ambiente : {"_1_", "_2_"})
        codigos.append({QStringLiteral("NFCeCSC/") + CNPJEmpresa.left(8) + QLatin1String(ambiente) +
                            QStringLiteral("Token"),
                        QStringLiteral("ZORBTESTE0123456789ABCDEF")});
    ConfiguraInstalacao(codigos);
}

void EmpresaEmitenteTeste() {
    ExecutaTeste("delete from CONTADOR");
    ExecutaTeste("insert into CONTADOR(NOME,CPF)values('CONTADOR TESTE','11144477735')");
    ExecutaTeste(
        "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(2927408,'BA','SALVADOR')matching(CODIGO)");
    ExecutaTeste("delete from CONFIG");
    // a shop that resells: its items state IPI only where they bear it
    ExecutaTeste(
        QStringLiteral("insert into CONFIG(PRO_CNPJ,PRO_UF,PRO_NOME,NOME_FANTASIA,PRO_LOGRADOURO,"
                       "PRO_NUMERO,PRO_BAIRRO,PRO_MUNICIPIO,PRO_CEP,PRO_TEL,PRO_IE,AMB_NFE,PRO_INDUSTRIAL)"
                       "values('%1','BA','EMPRESA TESTE LTDA','ZORB TESTE','AVENIDA SETE','120','CENTRO',"
                       "'Salvador','40060001','7133334444','123456789',2,'N')")
            .arg(CnpjTeste));
}

void DestinatarioTeste(int not_id) {
    ExecutaTeste(QStringLiteral("update or insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,"
                                "DEST_NRO,DEST_XBAIRRO,DEST_XMUN,DEST_CEP,DEST_FONE,DEST_IE)values(%1,"
                                "'11222333000181','CLIENTE TESTE','RUA DA PAZ','10','PITUBA','Salvador',"
                                "'41830000','7199998888','47615845')matching(NOT_ID)")
                     .arg(not_id));
}

void SessaoNFe::TearDown() {
    EncerraSessaoNFe();
    EXPECT_FALSE(Roteiro().Pendentes()) << "respostas de diálogo não usadas";
}

void BancoNFe::SetUp() {
    SessaoNFe::SetUp();
    BancoTeste();
    ExecutaTeste(QStringLiteral("delete from NOTAS"));
}

void BancoNFe::Nota(int not_id, const QString& colunas, const QString& valores) {
    ExecutaTeste(QStringLiteral("insert into NOTAS(NOT_ID,NOT_UF,NOT_DH") + (colunas.isEmpty() ? "" : ",") +
                 colunas + QStringLiteral(")values(%1,'BA','2024-03-05 10:00:00'").arg(not_id) +
                 (valores.isEmpty() ? "" : ",") + valores + u')');
}
