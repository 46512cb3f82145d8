#include "fiscaldocs/confere_xml_nota.h"
#include "fiscaldocs/utilnfe.h"

#include "core/textos.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/servidores_locais.h"

#include <QCryptographicHash>

namespace {

const QString Chave = QStringLiteral("29240312345678000195550010000001241000004568");

// A note's skeleton: enough for signing, batches and the QR code, not for the note's schema.
QString NotaTeste(const char* modelo = "55", const char* tpEmis = "1") {
    return QStringLiteral(
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe") +
           Chave + QStringLiteral("\"><ide><mod>") + QLatin1String(modelo) +
           QStringLiteral("</mod><dhEmi>2024-03-05T10:00:00-03:00</dhEmi><tpEmis>") + QLatin1String(tpEmis) +
           QStringLiteral("</tpEmis><tpAmb>2</tpAmb></ide><total><ICMSTot><vNF>10.00</vNF></ICMSTot>"
                          "</total></infNFe></NFe>");
}

QByteArray Soap(const QByteArray& resultado, const QByteArray& elemento = "nfeResultMsg") {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + elemento +
           ">" + resultado + "</" + elemento + "></soap:Body></soap:Envelope>";
}

class OperacoesNFe : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                             QDateTime::currentDateTime().addDays(365));
        GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
    }
    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
};

TEST_F(OperacoesNFe, LoteAssinadoReciboEAutorizacao) {
    ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), {}); // the skeleton isn't a whole note
    AutoridadeFixa sefaz(
        {{"NFeAutorizacao4",
          Soap("<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>103</cStat>"
               "<xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>291000000000123"
               "</nRec></infRec><dhRecbto>2024-03-05T10:01:00-03:00</dhRecbto></retEnviNFe>")},
         {"NFeRetAutorizacao4",
          Soap("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>104</cStat><xMotivo>Lote "
               "processado</xMotivo><protNFe versao=\"4.00\"><infProt><chNFe>" +
               Chave.toLatin1() +
               "</chNFe><dhRecbto>2024-03-05T10:02:00-03:00</dhRecbto><nProt>129240000000009</nProt>"
               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
               "</retConsReciNFe>")}});
    TUtilNFe nfe;
    QString xml = NotaTeste(), recibo;
    nfe.EnviaNFe2G(QStringLiteral("BA"), xml, QStringLiteral("empresa"), QStringLiteral("4.00"), dados,
                   retorno, cStat, mensagem, recibo, dataHora);
    EXPECT_EQ(cStat, 103);
    EXPECT_EQ(recibo, QStringLiteral("291000000000123"));
    EXPECT_TRUE(xml.contains(QStringLiteral("</infNFe><Signature")));
    const QString lote = MensagemDoEnvelope(sefaz.Corpo(0));
    EXPECT_TRUE(lote.startsWith(
        QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>")));
    EXPECT_TRUE(lote.contains(QStringLiteral("<indSinc>0</indSinc>") + xml));

    const QString autorizada =
        nfe.BuscaNFe2G(QStringLiteral("BA"), 2, xml, recibo, QStringLiteral("empresa"),
                       QStringLiteral("4.00"), dados, retorno, cStat, mensagem, protocolo, dataHora);
    EXPECT_EQ(cStat, 100);
    EXPECT_EQ(protocolo, QStringLiteral("129240000000009"));
    EXPECT_EQ(dataHora, QStringLiteral("2024-03-05T10:02:00-03:00"));
    EXPECT_TRUE(autorizada.startsWith(
        QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") + xml +
        QStringLiteral("<protNFe")));
    EXPECT_TRUE(MensagemDoEnvelope(sefaz.Corpo(1)).contains(QStringLiteral("<nRec>291000000000123</nRec>")));
}

TEST_F(OperacoesNFe, NotaForaDoSchemaNaoSai) {
    AutoridadeFixa sefaz({{"NFeAutorizacao4", Soap("<x/>")}});
    TUtilNFe nfe;
    QString xml = NotaTeste();
    nfe.EnviaNFSincrono(QStringLiteral("BA"), xml, QStringLiteral("empresa"), QStringLiteral("4.00"), dados,
                        retorno, cStat, mensagem, protocolo, dataHora);
    EXPECT_EQ(cStat, CodigoNFe::FalhaValidacao);
    // told in words, field by field, never in the validator's English
    EXPECT_TRUE(mensagem.startsWith(MsgXmlNaoEnviado)) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Onde preencher:"))) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(QLatin1String("Element"))) << mensagem.toStdString();
    EXPECT_EQ(sefaz.Pedidos(), 0u);
}

TEST_F(OperacoesNFe, EventosEInutilizacaoSeguemOsSchemas) {
    const QByteArray retEvento =
        Soap("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat><xMotivo>Lote de "
             "evento "
             "processado</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>Evento "
             "registrado"
             "</xMotivo><nProt>129240000000010</nProt><dhRegEvento>2024-03-06T09:00:00-03:00</dhRegEvento></"
             "infEvento>"
             "</retEvento></retEnvEvento>");
    AutoridadeFixa sefaz(
        {{"NFeRecepcaoEvento4", retEvento},
         {"NFeInutilizacao4",
          Soap("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><cStat>102"
               "</cStat><xMotivo>Inutilizacao homologada</xMotivo><nProt>129240000000011</nProt><dhRecbto>"
               "2024-03-06T09:05:00-03:00</dhRecbto></infInut></retInutNFe>")}});
    TUtilNFe nfe;
    QString erros;
    const QString cancelamento = nfe.CancelaNFEvento(
        QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("1.00"), dados, retorno, cStat,
        mensagem, Chave, QStringLiteral("129240000000009"),
        QStringLiteral("Nota emitida com valor errado & sem frete"), {}, protocolo, dataHora);
    EXPECT_EQ(cStat, 135);
    EXPECT_EQ(protocolo, QStringLiteral("129240000000010"));
    EXPECT_TRUE(cancelamento.startsWith(QStringLiteral("<procEventoNFe")));
    EXPECT_TRUE(nfe.ValidaXML(dados, PacoteSchemasNFe + QStringLiteral("envEventoCancNFe_v1.00.xsd"), erros))
        << erros.toStdString() << dados.toStdString();

    nfe.EnviaCCe2G(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("1.00"), dados, retorno,
                   cStat, mensagem, Chave, QStringLiteral("Endereço de entrega: Rua das Flores, 10"), {}, 2,
                   {}, protocolo, dataHora);
    EXPECT_EQ(cStat, 135);
    EXPECT_TRUE(dados.contains(QStringLiteral("Id=\"ID110110") + Chave + QStringLiteral("02\"")));
    EXPECT_TRUE(nfe.ValidaXML(dados, PacoteSchemasNFe + QStringLiteral("envCCe_v1.00.xsd"), erros))
        << erros.toStdString();

    nfe.InutilizaNroNF2G(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("4.00"), dados,
                         retorno, cStat, mensagem, QStringLiteral("29"), QStringLiteral("24"), CnpjTeste,
                         QStringLiteral("55"), 1, 10, 12, QStringLiteral("Numeracao pulada por falha"),
                         protocolo, dataHora);
    EXPECT_EQ(cStat, 102);
    EXPECT_EQ(protocolo, QStringLiteral("129240000000011"));
    EXPECT_TRUE(nfe.ValidaXML(dados, PacoteSchemasNFe + QStringLiteral("inutNFe_v4.00.xsd"), erros))
        << erros.toStdString();
}

// The event's time is the company clock's instant (the one dhEmi takes, not this workstation's clock) on
// the issuer's clock, the state read from the key, whatever the machine's zone.
TEST_F(OperacoesNFe, DataDoEventoNoFusoDoEstadoEmitente) {
    // Three hours ahead of this machine: the server's instant, and this machine's clock off.
    const QDateTime agora = QDateTime::currentDateTimeUtc().addSecs(3 * 3600);
    const QDateTime instante(
        agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()), Qt::UTC);
    const RelogioFixo relogio(instante, QStringLiteral("BA"));
    const QByteArray retEvento =
        Soap("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat><xMotivo>Lote"
             "</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>Evento registrado"
             "</xMotivo><nProt>129240000000010</nProt></infEvento></retEvento></retEnvEvento>");
    AutoridadeFixa sefaz({{"NFeRecepcaoEvento4", retEvento}});
    TUtilNFe nfe;
    const std::pair<const char*, int> casos[] = {{"12", -5}, {"13", -4}, {"51", -4}, {"29", -3}, {"35", -3}};
    for (const auto& [cUF, horas] : casos) {
        const QString chave = QLatin1String(cUF) + Chave.mid(2);
        nfe.CancelaNFEvento(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("1.00"), dados,
                            retorno, cStat, mensagem, chave, QStringLiteral("129240000000009"),
                            QStringLiteral("Nota emitida com valor errado"), {}, protocolo, dataHora);
        ASSERT_EQ(cStat, 135) << mensagem.toStdString();
        const QString dh = ValorTagXML(dados, QStringLiteral("dhEvento"));
        const QString fuso = QStringLiteral("-%1:00").arg(-horas, 2, 10, QChar(u'0'));
        EXPECT_TRUE(dh.endsWith(fuso)) << cUF << " " << dh.toStdString();
        const QDateTime lido = QDateTime::fromString(dh, Qt::ISODate);
        ASSERT_TRUE(lido.isValid()) << dh.toStdString();
        EXPECT_EQ(lido.toUTC(), instante) << cUF << " " << dh.toStdString();
    }
}

TEST_F(OperacoesNFe, DistribuicaoDevolveUmaLinhaPorDocumento) {
    ServidorHttpLocal an([](const PedidoHttp&) {
        RespostaTeste r;
        r.corpo = Soap(
            "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cStat>138</cStat>"
            "<xMotivo>Documento localizado</xMotivo><ultNSU>000000000000012</ultNSU><maxNSU>000000000000020"
            "</maxNSU><loteDistDFeInt><docZip NSU=\"000000000000011\" "
            "schema=\"resNFe_v1.01.xsd\">AAA=</docZip>"
            "<docZip schema=\"procNFe_v4.00.xsd\" NSU=\"000000000000012\">BBB=</docZip></loteDistDFeInt>"
            "</retDistDFeInt>",
            "nfeDistDFeInteresseResult");
        return r;
    });
    ConfiguraInstalacao(QStringLiteral("NFeEnderecos/AN_55_1_NFeDistribuicaoDFe"), an.Endereco());
    TUtilNFe nfe;
    QString t1, t2, ult, max, t5;
    const QString linhas = nfe.DistribuicaoDFe2G(
        QStringLiteral("AN"), 1, QStringLiteral("empresa"), QStringLiteral("1.01"), dados, retorno, cStat,
        mensagem, CnpjTeste, QStringLiteral("29"), QStringLiteral("10"), t1, t2, ult, max, t5);
    EXPECT_EQ(cStat, 138);
    EXPECT_EQ(ult, QStringLiteral("000000000000012"));
    EXPECT_EQ(max, QStringLiteral("000000000000020"));
    EXPECT_EQ(linhas, QStringLiteral(
                          "000000000000011|resNFe_v1.01.xsd|AAA=\r\n000000000000012|procNFe_v4.00.xsd|BBB="));
    const QByteArray pedido = an.Pedidos().at(0).corpo;
    EXPECT_TRUE(pedido.contains("<nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                "NFeDistribuicaoDFe\"><nfeDadosMsg><distDFeInt"));
    EXPECT_TRUE(pedido.contains("<ultNSU>000000000000010</ultNSU>"));
}

TEST_F(OperacoesNFe, NfceAssinadaComQrCode) {
    TUtilNFe nfe;
    int codigo = 0;
    const QString url = QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx");
    const QString assinada = nfe.AssinarNFCe(
        NotaTeste("65"), QStringLiteral("empresa"), QStringLiteral("000001"), QStringLiteral("CSCSECRETO"),
        QStringLiteral("2"), url, QStringLiteral("www.sefaz.ba.gov.br/nfce/consulta"), QStringLiteral("1"),
        codigo, mensagem);
    EXPECT_EQ(codigo, CodigoNFe::AssinaturaOk);
    const QString p = Chave + QStringLiteral("|2|2|1");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((p + QStringLiteral("CSCSECRETO")).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
    EXPECT_TRUE(assinada.contains(QStringLiteral("</infNFe><infNFeSupl><qrCode><![CDATA[") + url +
                                  QStringLiteral("?p=") + p + u'|' + hash +
                                  QStringLiteral("]]></qrCode><urlChave>www.sefaz.ba.gov.br/nfce/consulta"
                                                 "</urlChave></infNFeSupl><Signature")));
}

} // namespace
