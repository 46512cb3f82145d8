// What is signed and sent carries no blanks or line breaks between its tags (the authorities refuse it
// with rejection 588), and its signature still verifies with the xmlsec1 command-line tool.
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

const QString Ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The text nodes made only of blanks, tabs and line breaks, each as its path ("NFe/Signature").
QStringList TextosEmBranco(const QString& xml) {
    QStringList achados, caminho;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            caminho << r.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            caminho.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (r.isWhitespace()) achados << caminho.join(u'/');
            break;
        default:
            break;
        }
    }
    if (r.hasError()) achados << QStringLiteral("XML mal formado: ") + r.errorString();
    return achados;
}

// Empty when xmlsec1 verifies the document's signature of the element `elemento` (its Id attribute
// named) against the certificate the signature carries, taken as the trusted one; else what it said.
QString VerificaComXmlsec1(const QString& xml, const QString& elemento) {
    const QString programa = QStringLiteral(ZORB_XMLSEC1);
    if (programa.isEmpty() || programa.endsWith(QStringLiteral("NOTFOUND")))
        return QStringLiteral("xmlsec1 não instalado (pacote xmlsec1)");
    QTemporaryDir pasta;
    const QString certificado =
        TextoEntre(xml, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>"));
    if (certificado.isEmpty()) return QStringLiteral("sem certificado na assinatura");
    QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----\n");
    for (qsizetype i = 0; i < certificado.size(); i += 64)
        pem += certificado.mid(i, 64) + u'\n';
    pem += QStringLiteral("-----END CERTIFICATE-----\n");
    QFile c(pasta.filePath(QStringLiteral("cert.pem")));
    QFile d(pasta.filePath(QStringLiteral("doc.xml")));
    if (!c.open(QIODevice::WriteOnly) || !d.open(QIODevice::WriteOnly)) return QStringLiteral("sem arquivo");
    c.write(pem.toLatin1());
    d.write(xml.toUtf8());
    c.close();
    d.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), c.fileName(),
                       QStringLiteral("--id-attr:Id"), Ns + u':' + elemento, d.fileName()});
    if (!p.waitForFinished(-1)) return QStringLiteral("xmlsec1 não terminou");
    const QString saida = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && saida.contains(QStringLiteral("OK")))
        return {};
    return saida.isEmpty() ? QStringLiteral("xmlsec1 recusou") : saida;
}

QByteArray Soap(const QByteArray& resultado) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>" +
           resultado + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

class AssinaturaSemBrancos : public NotaXMLTeste {
protected:
    // An NF-e sale in the state with one item, whole enough for the schema.
    static QString NotaVenda(int not_id, const char* modelo = "55") {
        Nota(not_id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','%1',1,%2,201,5102,1,'S',42.3,42.3").arg(QLatin1String(modelo)).arg(not_id));
        if (QLatin1String(modelo) == QLatin1String("55"))
            Destinatario(not_id, "11222333000181", "47615845", "Salvador");
        Produto(QStringLiteral("B%1").arg(not_id), "94036000");
        Item(not_id * 10, not_id, QStringLiteral("B%1").arg(not_id), 1, 42.3, 5102, "041");
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(%1,%1,1,42.3)")
                .arg(not_id));
        return Monta(not_id);
    }
    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
};

TEST_F(AssinaturaSemBrancos, NotaAssinadaSemBrancosEVerificavel) {
    const QString xml = NotaVenda(1);
    ASSERT_EQ(ErrosSchema(xml).toStdString(), "");
    // the note as built and also as a file saved one tag per line: both signed without blanks
    QString linhas = xml;
    linhas.replace(QStringLiteral("><"), QStringLiteral(">\r\n  <"));
    for (const QString& fonte : {xml, linhas}) {
        TUtilNFe nfe;
        QString assinado = fonte;
        ASSERT_TRUE(nfe.AssinaXML(assinado,
                                  QStringLiteral("NFe") +
                                      TextoEntre(xml, QStringLiteral("Id=\"NFe"), QStringLiteral("\"")),
                                  QStringLiteral("empresa"), mensagem))
            << mensagem.toStdString();
        EXPECT_EQ(TextosEmBranco(assinado), QStringList()) << assinado.toStdString();
        EXPECT_FALSE(assinado.contains(u'\n')) << "nem dentro dos valores em base64";
        EXPECT_EQ(VerificaComXmlsec1(assinado, QStringLiteral("infNFe")).toStdString(), "");
        QString erros;
        EXPECT_TRUE(nfe.ValidaXML(assinado, PacoteSchemasNFe + QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.toStdString();
    }
}

TEST_F(AssinaturaSemBrancos, NFCeComQrCodeSemBrancos) {
    const QString xml = NotaVenda(2, "65");
    TUtilNFe nfe;
    int codigo = 0;
    const QString assinado = nfe.AssinarNFCe(
        xml, QStringLiteral("empresa"), QStringLiteral("000001"), QStringLiteral("CSCTESTE0123456789"),
        QStringLiteral("2"), QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx"),
        QStringLiteral("http://hinternet.sefaz.ba.gov.br/nfce/consulta"), QStringLiteral("1"), codigo,
        mensagem);
    ASSERT_EQ(codigo, CodigoNFe::AssinaturaOk) << mensagem.toStdString();
    EXPECT_EQ(TextosEmBranco(assinado), QStringList()) << assinado.toStdString();
    EXPECT_EQ(VerificaComXmlsec1(assinado, QStringLiteral("infNFe")).toStdString(), "");
}

// What goes to the authority: the batch with its note, the two events and the disablement.
TEST_F(AssinaturaSemBrancos, LoteEventosEInutilizacaoEnviadosSemBrancos) {
    const QByteArray retEvento =
        Soap("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat><xMotivo>Lote"
             "</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>Evento registrado"
             "</xMotivo><nProt>129240000000010</nProt></infEvento></retEvento></retEnvEvento>");
    AutoridadeFixa sefaz(
        {{"NFeAutorizacao4",
          Soap("<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>103</cStat><xMotivo>Lote "
               "recebido</xMotivo><infRec><nRec>291000000000123</nRec></infRec></retEnviNFe>")},
         {"NFeRecepcaoEvento4", retEvento},
         {"NFeInutilizacao4",
          Soap("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><cStat>102"
               "</cStat><xMotivo>Inutilizacao homologada</xMotivo><nProt>129240000000011</nProt></infInut>"
               "</retInutNFe>")}});
    TUtilNFe nfe;
    QString chave;
    NotaVenda(3);
    QString xml = Monta(3, &chave), recibo;
    nfe.EnviaNFe2G(QStringLiteral("BA"), xml, QStringLiteral("empresa"), QStringLiteral("4.00"), dados,
                   retorno, cStat, mensagem, recibo, dataHora);
    ASSERT_EQ(cStat, 103) << mensagem.toStdString();
    EXPECT_EQ(TextosEmBranco(dados), QStringList()) << dados.toStdString();
    EXPECT_EQ(VerificaComXmlsec1(dados, QStringLiteral("infNFe")).toStdString(), "");

    nfe.CancelaNFEvento(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("1.00"), dados,
                        retorno, cStat, mensagem, chave, QStringLiteral("129240000000009"),
                        QStringLiteral("Nota emitida com valor errado"), {}, protocolo, dataHora);
    ASSERT_EQ(cStat, 135) << mensagem.toStdString();
    EXPECT_EQ(TextosEmBranco(dados), QStringList()) << dados.toStdString();
    EXPECT_EQ(VerificaComXmlsec1(dados, QStringLiteral("infEvento")).toStdString(), "");

    nfe.EnviaCCe2G(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("1.00"), dados, retorno,
                   cStat, mensagem, chave, QStringLiteral("Endereco de entrega: Rua das Flores, 10"), {}, 1,
                   {}, protocolo, dataHora);
    ASSERT_EQ(cStat, 135) << mensagem.toStdString();
    EXPECT_EQ(TextosEmBranco(dados), QStringList()) << dados.toStdString();
    EXPECT_EQ(VerificaComXmlsec1(dados, QStringLiteral("infEvento")).toStdString(), "");

    nfe.InutilizaNroNF2G(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("4.00"), dados,
                         retorno, cStat, mensagem, QStringLiteral("29"), QStringLiteral("24"), CnpjTeste,
                         QStringLiteral("55"), 1, 10, 12, QStringLiteral("Numeracao pulada por falha"),
                         protocolo, dataHora);
    ASSERT_EQ(cStat, 102) << mensagem.toStdString();
    EXPECT_EQ(TextosEmBranco(dados), QStringList()) << dados.toStdString();
    EXPECT_EQ(VerificaComXmlsec1(dados, QStringLiteral("infInut")).toStdString(), "");
}

} // namespace
