// The NFC-e security code of the installation and the state addresses of the QR code and of the
// consultation by key.
#include "fiscaldocs/nfce_enderecos.h"
#include "tests/fiscaldocs/nfe_apoio.h"

namespace {

class EnderecosNFCe : public SessaoNFe {
protected:
    void TearDown() override {
        for (const char* c :
             {"NFCeCSC/12345678000195_1_Id", "NFCeCSC/12345678000195_1_Token", "NFCeCSC/12345678_2_Token",
              "NFCeCSC/12345678_2_Id", "NFCeEnderecos/BA_QRCode_1"})
            ConfiguraInstalacao(QLatin1String(c), {});
        SessaoNFe::TearDown();
    }
};

TEST_F(EnderecosNFCe, EnderecosPorEstadoEAmbiente) {
    struct Caso {
        const char* uf;
        const char* ambiente;
        const char* qrCode;
        const char* consulta;
    };
    const Caso casos[] = {
        {"BA", "1", "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
         "www.sefaz.ba.gov.br/nfce/consulta"},
        {"BA", "2", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
         "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
        // anything but "1" is homologation, the empty environment too
        {"BA", "", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
         "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
        {"ba", "3", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
         "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
        {"SP", "1", "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx",
         "https://www.nfce.fazenda.sp.gov.br/consulta"},
        {"SP", "2",
         "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx",
         "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"},
        // the same address in both environments
        {"RS", "1", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta"},
        {"RS", "2", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta"},
        // same host, another path
        {"AP", "1", "https://www.sefaz.ap.gov.br/nfce/nfcep.php", "www.sefaz.ap.gov.br/nfce/consulta"},
        {"AP", "2", "https://www.sefaz.ap.gov.br/nfcehml/nfce.php", "www.sefaz.ap.gov.br/nfce/consulta"},
        {"PA", "2", "https://appnfc.sefa.pa.gov.br/portal-homologacao/view/consultas/nfce/nfceForm.seam",
         "www.sefa.pa.gov.br/nfce/consulta"},
        {"PB", "1", "http://www.sefaz.pb.gov.br/nfce", "www.sefaz.pb.gov.br/nfce/consulta"},
        {"PB", "2", "http://www.sefaz.pb.gov.br/nfcehom", "www.sefaz.pb.gov.br/nfcehom"},
        // homologation by numeric address on port 8080
        {"RR", "1", "https://www.sefaz.rr.gov.br/nfce/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta"},
        {"RR", "2", "http://200.174.88.103:8080/nfce/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta"},
        // host and path only
        {"AM", "1", "sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp",
         "www.sefaz.am.gov.br/nfce/consulta"},
        {"MG", "1", "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
         "http://nfce.fazenda.mg.gov.br/portalnfce"},
        {"MG", "2", "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
         "http://hnfce.fazenda.mg.gov.br/portalnfce/"},
        {"TO", "2", "http://homologacao.sefaz.to.gov.br/nfce/qrcode",
         "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf"},
        {"MT", "2", "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
         "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce"},
        // no entry
        {"SC", "1", "", ""},
        {"SC", "2", "", ""},
        {"XX", "1", "", ""},
        {"", "2", "", ""},
    };
    for (const Caso& c : casos) {
        const QString uf = QLatin1String(c.uf), amb = QLatin1String(c.ambiente);
        EXPECT_EQ(UrlQRCodeNFCe(uf, amb).toStdString(), c.qrCode) << c.uf << ' ' << c.ambiente;
        EXPECT_EQ(UrlConsultaChaveNFCe(uf, amb).toStdString(), c.consulta) << c.uf << ' ' << c.ambiente;
    }
}

TEST_F(EnderecosNFCe, TodosOsEstadosComPaginaDoQRCodeMenosSC) {
    const QStringList ufs =
        QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR "
                       "RS SE SP TO")
            .split(u' ');
    for (const QString& uf : ufs)
        for (const char* amb : {"1", "2"}) {
            EXPECT_FALSE(UrlQRCodeNFCe(uf, QLatin1String(amb)).isEmpty()) << uf.toStdString() << amb;
            EXPECT_FALSE(UrlConsultaChaveNFCe(uf, QLatin1String(amb)).isEmpty()) << uf.toStdString() << amb;
        }
}

TEST_F(EnderecosNFCe, EnderecoDaInstalacaoSubstituiOdaTabela) {
    ConfiguraInstalacao(QStringLiteral("NFCeEnderecos/BA_QRCode_1"), QStringLiteral("https://outro/qr"));
    EXPECT_EQ(UrlQRCodeNFCe(QStringLiteral("BA"), QStringLiteral("1")), QStringLiteral("https://outro/qr"));
    EXPECT_EQ(UrlQRCodeNFCe(QStringLiteral("BA"), QStringLiteral("2")),
              QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx"));
}

TEST_F(EnderecosNFCe, CodigoDeSegurancaPorEmpresaGrupoEAmbiente) {
    QString id, token;
    // nothing configured: the identifier still comes, the token doesn't
    RetornaCSC(CnpjTeste, 1, id, token);
    EXPECT_EQ(id, QStringLiteral("000001"));
    EXPECT_TRUE(token.isEmpty());

    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678000195_1_Id"), QStringLiteral("2"));
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678000195_1_Token"),
                        QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2"));
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"),
                        QStringLiteral("HOMOLOGACAO0123456789ABC"));
    RetornaCSC(QStringLiteral("12.345.678/0001-95"), 1, id, token);
    EXPECT_EQ(id, QStringLiteral("000002"));
    EXPECT_EQ(token, QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2"));
    // homologation: the group's token serves every branch
    RetornaCSC(CnpjTeste, 2, id, token);
    EXPECT_EQ(id, QStringLiteral("000001"));
    EXPECT_EQ(token, QStringLiteral("HOMOLOGACAO0123456789ABC"));
    RetornaCSC(QStringLiteral("12345678000276"), 2, id, token);
    EXPECT_EQ(token, QStringLiteral("HOMOLOGACAO0123456789ABC"));
    // a branch without its own production token has none
    RetornaCSC(QStringLiteral("12345678000276"), 1, id, token);
    EXPECT_TRUE(token.isEmpty());
    RetornaCSC(QStringLiteral("99888777000166"), 2, id, token);
    EXPECT_TRUE(token.isEmpty());
}

} // namespace
