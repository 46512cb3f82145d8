// The NFC-e security code and the state portals of the QR code and of the consultation by key.
#include "fiscaldocs/nfce_enderecos.h"

#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QSettings>

namespace {

// One state: the QR-code page and the consultation address, in production and in homologation, as
// each state tax authority publishes them. A consultation address without a scheme is written as the
// authorities print it, host and path only.
struct EnderecosUF {
    const char* uf;
    const char* qrProducao;
    const char* qrHomologacao;
    const char* consultaProducao;
    const char* consultaHomologacao;
};

constexpr EnderecosUF Tabela[] = {
    {"AC", "http://www.sefaznet.ac.gov.br/nfce/qrcode", "http://www.hml.sefaznet.ac.gov.br/nfce/qrcode",
     "www.sefaznet.ac.gov.br/nfce/consulta", "www.sefaznet.ac.gov.br/nfce/consulta"},
    {"AL", "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp",
     "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp", "www.sefaz.al.gov.br/nfce/consulta",
     "www.sefaz.al.gov.br/nfce/consulta"},
    {"AM", "sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp",
     "homnfce.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp", "www.sefaz.am.gov.br/nfce/consulta",
     "www.sefaz.am.gov.br/nfce/consulta"},
    {"AP", "https://www.sefaz.ap.gov.br/nfce/nfcep.php", "https://www.sefaz.ap.gov.br/nfcehml/nfce.php",
     "www.sefaz.ap.gov.br/nfce/consulta", "www.sefaz.ap.gov.br/nfce/consulta"},
    {"BA", "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
     "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx", "www.sefaz.ba.gov.br/nfce/consulta",
     "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
    {"CE", "http://nfce.sefaz.ce.gov.br/pages/ShowNFCe.html",
     "http://nfceh.sefaz.ce.gov.br/pages/ShowNFCe.html", "www.sefaz.ce.gov.br/nfce/consulta",
     "www.sefaz.ce.gov.br/nfce/consulta"},
    {"DF", "http://www.fazenda.df.gov.br/nfce/qrcode", "http://www.fazenda.df.gov.br/nfce/qrcode",
     "www.fazenda.df.gov.br/nfce/consulta", "www.fazenda.df.gov.br/nfce/consulta"},
    {"ES", "http://app.sefaz.es.gov.br/ConsultaNFCe/", "http://homologacao.sefaz.es.gov.br/ConsultaNFCe/",
     "www.sefaz.es.gov.br/nfce/consulta", "www.sefaz.es.gov.br/nfce/consulta"},
    {"GO", "http://nfe.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
     "http://homolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe", "www.sefaz.go.gov.br/nfce/consulta",
     "www.sefaz.go.gov.br/nfce/consulta"},
    {"MA", "www.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
     "www.hom.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp", "www.sefaz.ma.gov.br/nfce/consulta",
     "www.sefaz.ma.gov.br/nfce/consulta"},
    {"MG", "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "http://nfce.fazenda.mg.gov.br/portalnfce", "http://hnfce.fazenda.mg.gov.br/portalnfce/"},
    {"MS", "http://www.dfe.ms.gov.br/nfce/qrcode", "http://www.dfe.ms.gov.br/nfce/qrcode",
     "www.dfe.ms.gov.br/nfce/consulta", "www.dfe.ms.gov.br/nfce/consulta"},
    {"MT", "http://www.sefaz.mt.gov.br/nfce/consultanfce",
     "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce", "http://www.sefaz.mt.gov.br/nfce/consultanfce",
     "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce"},
    {"PA", "https://appnfc.sefa.pa.gov.br/portal/view/consultas/nfce/nfceForm.seam",
     "https://appnfc.sefa.pa.gov.br/portal-homologacao/view/consultas/nfce/nfceForm.seam",
     "www.sefa.pa.gov.br/nfce/consulta", "www.sefa.pa.gov.br/nfce/consulta"},
    {"PB", "http://www.sefaz.pb.gov.br/nfce", "http://www.sefaz.pb.gov.br/nfcehom",
     "www.sefaz.pb.gov.br/nfce/consulta", "www.sefaz.pb.gov.br/nfcehom"},
    {"PE", "http://nfce.sefaz.pe.gov.br/nfce/consulta", "http://nfcehomolog.sefaz.pe.gov.br/nfce/consulta",
     "nfce.sefaz.pe.gov.br/nfce/consulta", "nfce.sefaz.pe.gov.br/nfce/consulta"},
    {"PI", "http://www.sefaz.pi.gov.br/nfce/qrcode", "http://www.sefaz.pi.gov.br/nfce/qrcode",
     "www.sefaz.pi.gov.br/nfce/consulta", "www.sefaz.pi.gov.br/nfce/consulta"},
    {"PR", "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/qrcode",
     "http://www.fazenda.pr.gov.br/nfce/consulta", "http://www.fazenda.pr.gov.br/nfce/consulta"},
    {"RJ", "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode",
     "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode", "www.fazenda.rj.gov.br/nfce/consulta",
     "www.fazenda.rj.gov.br/nfce/consulta"},
    {"RN", "http://nfce.set.rn.gov.br/consultarNFCe.aspx", "http://hom.nfce.set.rn.gov.br/consultarNFCe.aspx",
     "www.set.rn.gov.br/nfce/consulta", "www.set.rn.gov.br/nfce/consulta"},
    {"RO", "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
     "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp", "www.sefin.ro.gov.br/nfce/consulta",
     "www.sefin.ro.gov.br/nfce/consulta"},
    {"RR", "https://www.sefaz.rr.gov.br/nfce/servlet/qrcode",
     "http://200.174.88.103:8080/nfce/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta",
     "www.sefaz.rr.gov.br/nfce/consulta"},
    {"RS", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx",
     "www.sefaz.rs.gov.br/nfce/consulta", "www.sefaz.rs.gov.br/nfce/consulta"},
    {"SE", "http://www.nfce.se.gov.br/nfce/qrcode", "http://www.hom.nfe.se.gov.br/nfce/qrcode",
     "http://www.nfce.se.gov.br/nfce/consulta", "http://www.hom.nfe.se.gov.br/nfce/consulta"},
    {"SP", "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx",
     "https://www.nfce.fazenda.sp.gov.br/consulta",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"},
    {"TO", "http://www.sefaz.to.gov.br/nfce/qrcode", "http://homologacao.sefaz.to.gov.br/nfce/qrcode",
     "www.sefaz.to.gov.br/nfce/consulta", "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf"},
};

bool Producao(const QString& ambiente) {
    return ambiente.trimmed() == QStringLiteral("1");
}

QString Instalacao(const QString& chave) {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    return ini.value(chave).toString().trimmed();
}

// SC and states outside the table have no addresses in either environment.
QString Endereco(const QString& uf, const QString& ambiente, bool qrCode) {
    const QString sigla = uf.trimmed().toUpper();
    const bool producao = Producao(ambiente);
    const QString configurado =
        Instalacao(QStringLiteral("NFCeEnderecos/") + sigla +
                   (qrCode ? QStringLiteral("_QRCode_") : QStringLiteral("_Consulta_")) +
                   (producao ? QStringLiteral("1") : QStringLiteral("2")));
    if (!configurado.isEmpty()) return configurado;
    for (const EnderecosUF& e : Tabela) {
        if (sigla != QLatin1String(e.uf)) continue;
        if (qrCode) return QString::fromLatin1(producao ? e.qrProducao : e.qrHomologacao);
        return QString::fromLatin1(producao ? e.consultaProducao : e.consultaHomologacao);
    }
    return {};
}

} // namespace

void RetornaCSC(const QString& cnpj, int ambiente, QString& idCSC, QString& token) {
    const QString digitos = NormalizaCPFCNPJ(cnpj);
    const QString amb = ambiente == 1 ? QStringLiteral("_1_") : QStringLiteral("_2_");
    // the whole tax id first, then the root its group shares
    const auto valor = [&](const QString& campo) {
        for (const QString& quem : {digitos, digitos.left(8)}) {
            if (quem.isEmpty()) continue;
            const QString v = Instalacao(QStringLiteral("NFCeCSC/") + quem + amb + campo);
            if (!v.isEmpty()) return v;
        }
        return QString{};
    };
    token = valor(QStringLiteral("Token"));
    const QString id = SoNumeros(valor(QStringLiteral("Id")));
    idCSC = id.isEmpty() ? QStringLiteral("000001") : PreencheEsquerda(u'0', id, 6);
}

QString UrlQRCodeNFCe(const QString& uf, const QString& ambiente) {
    return Endereco(uf, ambiente, true);
}

QString UrlConsultaChaveNFCe(const QString& uf, const QString& ambiente) {
    return Endereco(uf, ambiente, false);
}
