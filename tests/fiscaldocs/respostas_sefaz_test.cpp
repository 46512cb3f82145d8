// The authority's replies are read from their parsed documents: valid replies whose text holds a comment, a
// CDATA text, a name-space prefix or a group of the same name elsewhere give what the reply itself says.
#include "fiscaldocs/utilnfe.h"

#include "fiscaldocs/resposta_xml.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"

#include <functional>

namespace {

const QString Chave = QStringLiteral("29240312345678000195550010000001241000004568");
const QByteArray Ns = "http://www.portalfiscal.inf.br/nfe";

// A note's skeleton: enough for signing and batches, not for the note's schema.
QString NotaTeste() {
    return QStringLiteral(
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe") +
           Chave +
           QStringLiteral("\"><ide><mod>55</mod><dhEmi>2024-03-05T10:00:00-03:00</dhEmi><tpEmis>1</tpEmis>"
                          "<tpAmb>2</tpAmb></ide><total><ICMSTot><vNF>10.00</vNF></ICMSTot></total></infNFe>"
                          "</NFe>");
}

QByteArray Envelope(const QByteArray& resultado, const QByteArray& declaracoes = {},
                    const QByteArray& elemento = "nfeResultMsg") {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"" + declaracoes +
           "><soap:Body><" + elemento + ">" + resultado + "</" + elemento + "></soap:Body></soap:Envelope>";
}

QByteArray Prot(const QByteArray& nProt, int cStat, const QByteArray& p = {}) {
    return "<" + p + "protNFe versao=\"4.00\"><" + p + "infProt><" + p + "chNFe>" + Chave.toLatin1() + "</" +
           p + "chNFe><" + p + "dhRecbto>2024-03-05T10:02:00-03:00</" + p + "dhRecbto><" + p + "nProt>" +
           nProt + "</" + p + "nProt><" + p + "cStat>" + QByteArray::number(cStat) + "</" + p + "cStat><" +
           p + "xMotivo>Motivo</" + p + "xMotivo></" + p + "infProt></" + p + "protNFe>";
}

// What an operation read from the reply.
struct Lido {
    int cStat = 0;
    QString mensagem, protocolo, dataHora, documento;
};

enum class Operacao { Consulta, Status, Recibo, Resultado, Sincrono, Evento, Inutilizacao, Distribuicao };

const char* Servico(Operacao o) {
    switch (o) {
    case Operacao::Consulta:
        return "NFeConsultaProtocolo4";
    case Operacao::Status:
        return "NFeStatusServico4";
    case Operacao::Recibo:
    case Operacao::Sincrono:
        return "NFeAutorizacao4";
    case Operacao::Resultado:
        return "NFeRetAutorizacao4";
    case Operacao::Evento:
        return "NFeRecepcaoEvento4";
    case Operacao::Inutilizacao:
        return "NFeInutilizacao4";
    case Operacao::Distribuicao:
        return "NFeDistribuicaoDFe";
    }
    return "";
}

Lido Executa(Operacao o) {
    TUtilNFe nfe;
    Lido l;
    QString dados, retorno, xml = NotaTeste();
    const QString ba = QStringLiteral("BA"), cert = QStringLiteral("empresa"), v = QStringLiteral("4.00");
    switch (o) {
    case Operacao::Consulta:
        l.cStat = nfe.ConsultaNF2G(ba, 2, cert, v, dados, retorno, l.mensagem, Chave);
        break;
    case Operacao::Status:
        nfe.StatusServico2G(ba, ba, 2, cert, v, dados, retorno, l.mensagem);
        break;
    case Operacao::Recibo:
        nfe.EnviaNFe2G(ba, xml, cert, v, dados, retorno, l.cStat, l.mensagem, l.protocolo, l.dataHora);
        break;
    case Operacao::Resultado:
        l.documento = nfe.BuscaNFe2G(ba, 2, xml, QStringLiteral("291000000000123"), cert, v, dados, retorno,
                                     l.cStat, l.mensagem, l.protocolo, l.dataHora);
        break;
    case Operacao::Sincrono:
        l.documento = nfe.EnviaNFSincrono(ba, xml, cert, v, dados, retorno, l.cStat, l.mensagem, l.protocolo,
                                          l.dataHora);
        break;
    case Operacao::Evento:
        l.documento =
            nfe.CancelaNFEvento(ba, 2, cert, QStringLiteral("1.00"), dados, retorno, l.cStat, l.mensagem,
                                Chave, QStringLiteral("129240000000009"),
                                QStringLiteral("Nota emitida com valor errado"), {}, l.protocolo, l.dataHora);
        break;
    case Operacao::Inutilizacao:
        l.documento =
            nfe.InutilizaNroNF2G(ba, 2, cert, v, dados, retorno, l.cStat, l.mensagem, QStringLiteral("29"),
                                 QStringLiteral("24"), CnpjTeste, QStringLiteral("55"), 1, 10, 12,
                                 QStringLiteral("Numeracao pulada por falha"), l.protocolo, l.dataHora);
        break;
    case Operacao::Distribuicao: {
        QString t1, t2, t5;
        l.documento = nfe.DistribuicaoDFe2G(ba, 2, cert, {}, dados, retorno, l.cStat, l.mensagem, CnpjTeste,
                                            QStringLiteral("29"), QStringLiteral("0"), t1, t2, l.protocolo,
                                            l.dataHora, t5);
        break;
    }
    }
    return l;
}

class RespostasSefaz : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                             QDateTime::currentDateTime().addDays(365));
        GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), {}); // the skeleton isn't a whole note
    }
};

TEST_F(RespostasSefaz, RespostaValidaComComentarioCdataPrefixoOuGrupoHomonimoLidaPeloDocumento) {
    const struct Caso {
        const char* nome;
        Operacao operacao;
        QByteArray resposta;
        Lido esperado;
        const char* ausente; // what the document made of the reply must not carry
    } casos[] = {
        {"consulta: uma situação dentro de um comentário antes da real",
         Operacao::Consulta,
         Envelope("<retConsSitNFe xmlns=\"" + Ns +
                  "\" versao=\"4.00\"><tpAmb>2</tpAmb><!-- <cStat>100</cStat>"
                  "<xMotivo>Autorizado</xMotivo> --><cStat>217</cStat><xMotivo>NF-e nao consta</xMotivo>"
                  "</retConsSitNFe>"),
         {217, "217 - NF-e nao consta", {}, {}, {}},
         nullptr},
        {"consulta: prefixo declarado no envelope",
         Operacao::Consulta,
         Envelope("<n:retConsSitNFe versao=\"4.00\"><n:tpAmb>2</n:tpAmb><n:cStat>100</n:cStat><n:xMotivo>"
                  "Autorizado o uso da NF-e</n:xMotivo>" +
                      Prot("129240000000001", 100, "n:") + "</n:retConsSitNFe>",
                  " xmlns:n=\"" + Ns + "\""),
         {100, "100 - Autorizado o uso da NF-e", {}, {}, {}},
         nullptr},
        {"status: a situação comentada antes da real",
         Operacao::Status,
         Envelope("<retConsStatServ xmlns=\"" + Ns +
                  "\" versao=\"4.00\"><tpAmb>2</tpAmb><!-- <cStat>107"
                  "</cStat> --><cStat>108</cStat><xMotivo>Servico paralisado</xMotivo></retConsStatServ>"),
         {0, "108 - Servico paralisado", {}, {}, {}},
         nullptr},
        {"lote recebido: um recibo comentado antes do real",
         Operacao::Recibo,
         Envelope(
             "<retEnviNFe xmlns=\"" + Ns +
             "\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>103</cStat>"
             "<xMotivo>Lote recebido</xMotivo><dhRecbto>2024-03-05T10:01:00-03:00</dhRecbto><!-- <infRec>"
             "<nRec>000000000000000</nRec></infRec> --><infRec><nRec>291000000000123</nRec><tMed>1</tMed>"
             "</infRec></retEnviNFe>"),
         {103, "103 - Lote recebido", "291000000000123", "2024-03-05T10:01:00-03:00", {}},
         nullptr},
        {"resultado do lote: um protocolo comentado antes do real",
         Operacao::Resultado,
         Envelope("<retConsReciNFe xmlns=\"" + Ns +
                  "\" versao=\"4.00\"><cStat>104</cStat><xMotivo>Lote "
                  "processado</xMotivo><!-- " +
                  Prot("999999999999999", 100) + " -->" + Prot("129240000000009", 100) + "</retConsReciNFe>"),
         {100, "100 - Motivo", "129240000000009", "2024-03-05T10:02:00-03:00", "<nProt>129240000000009"},
         "999999999999999"},
        {"resultado do lote: um protocolo autorizado dentro do texto CDATA do motivo do lote, a nota "
         "denegada",
         Operacao::Resultado,
         Envelope("<retConsReciNFe xmlns=\"" + Ns +
                  "\" versao=\"4.00\"><cStat>104</cStat><xMotivo><![CDATA["
                  "Lote processado " +
                  Prot("999999999999999", 100) + "]]></xMotivo>" + Prot("129240000000009", 302) +
                  "</retConsReciNFe>"),
         {302, "302 - Motivo", "129240000000009", "2024-03-05T10:02:00-03:00", {}},
         nullptr},
        {"envio síncrono: o protocolo com prefixo próprio, o lote sem",
         Operacao::Sincrono,
         Envelope(
             "<retEnviNFe xmlns=\"" + Ns +
             "\" versao=\"4.00\"><cStat>104</cStat><xMotivo>Lote processado"
             "</xMotivo><dhRecbto>2024-03-05T10:01:00-03:00</dhRecbto>" +
             Prot("129240000000009", 100, "p:").replace("<p:protNFe ", "<p:protNFe xmlns:p=\"" + Ns + "\" ") +
             "</retEnviNFe>"),
         {100, "100 - Motivo", "129240000000009", "2024-03-05T10:02:00-03:00", "129240000000009</p:nProt>"},
         nullptr},
        {"evento: um evento registrado comentado antes do recusado",
         Operacao::Evento,
         Envelope("<retEnvEvento xmlns=\"" + Ns +
                  "\" versao=\"1.00\"><idLote>1</idLote><cStat>128</cStat>"
                  "<xMotivo>Lote de evento processado</xMotivo><!-- <retEvento versao=\"1.00\"><infEvento>"
                  "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><nProt>999999999999999</nProt>"
                  "</infEvento></retEvento> --><retEvento versao=\"1.00\"><infEvento><cStat>573</cStat>"
                  "<xMotivo>Duplicidade de evento</xMotivo></infEvento></retEvento></retEnvEvento>"),
         {573, "573 - Duplicidade de evento", {}, {}, "<cStat>573</cStat>"},
         "999999999999999"},
        {"inutilização: prefixo declarado na própria resposta",
         Operacao::Inutilizacao,
         Envelope(
             "<ns2:retInutNFe xmlns:ns2=\"" + Ns +
             "\" versao=\"4.00\"><ns2:infInut><ns2:cStat>102"
             "</ns2:cStat><ns2:xMotivo>Inutilizacao homologada</ns2:xMotivo><ns2:dhRecbto>"
             "2024-03-06T09:05:00-03:00</ns2:dhRecbto><ns2:nProt>129240000000011</ns2:nProt></ns2:infInut>"
             "</ns2:retInutNFe>"),
         {102, "102 - Inutilizacao homologada", "129240000000011", "2024-03-06T09:05:00-03:00",
          "<ns2:nProt>129240000000011</ns2:nProt>"},
         nullptr},
        {"distribuição: um documento comentado ao lado do real",
         Operacao::Distribuicao,
         Envelope(
             "<retDistDFeInt xmlns=\"" + Ns +
                 "\" versao=\"1.01\"><tpAmb>2</tpAmb><cStat>138</cStat>"
                 "<xMotivo>Documento localizado</xMotivo><!-- <ultNSU>000000000000099</ultNSU> --><ultNSU>"
                 "000000000000010</ultNSU><maxNSU>000000000000020</maxNSU><loteDistDFeInt><!-- <docZip "
                 "NSU=\"000000000000099\" schema=\"procNFe_v4.00.xsd\">FALSO</docZip> --><docZip "
                 "schema=\"resNFe_v1.01.xsd\" NSU=\"000000000000010\"><![CDATA[H4sI]]></docZip>"
                 "</loteDistDFeInt></retDistDFeInt>",
             {}, "nfeDistDFeInteresseResult"),
         {138, "138 - Documento localizado", "000000000000010", "000000000000020",
          "000000000000010|resNFe_v1.01.xsd|H4sI"},
         "FALSO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AutoridadeFixa sefaz({{Servico(c.operacao), c.resposta}});
        const Lido l = Executa(c.operacao);
        if (c.operacao != Operacao::Status) EXPECT_EQ(l.cStat, c.esperado.cStat);
        EXPECT_EQ(l.mensagem, c.esperado.mensagem);
        EXPECT_EQ(l.protocolo, c.esperado.protocolo);
        EXPECT_EQ(l.dataHora, c.esperado.dataHora);
        if (c.esperado.documento.isEmpty())
            EXPECT_TRUE(l.documento.isEmpty() || c.operacao == Operacao::Evento) << l.documento.toStdString();
        else
            EXPECT_TRUE(l.documento.contains(c.esperado.documento)) << l.documento.toStdString();
        if (c.ausente)
            EXPECT_FALSE(l.documento.contains(QLatin1String(c.ausente))) << l.documento.toStdString();
    }
}

// A group carried from a reply into another document keeps the name-spaces its ancestors declared, and
// what is read of it is what the document says, not its text.
TEST(LeituraDaResposta, GrupoLevadoComSeusNomesEValoresDoProprioGrupo) {
    const QString resposta =
        QStringLiteral("<r xmlns=\"http://a\" xmlns:p=\"http://b\"><!-- <g><v>falso</v></g> --><x><g "
                       "id=\"1\"><p:v>um</p:v><v><![CDATA[<v>dois</v>]]></v></g></x><g><v>tres</v></g></r>");
    EXPECT_EQ(
        XmlDoElemento(resposta, u"g"),
        QStringLiteral("<g xmlns=\"http://a\" xmlns:p=\"http://b\" id=\"1\"><p:v>um</p:v><v><![CDATA[<v>"
                       "dois</v>]]></v></g>"));
    EXPECT_EQ(XmlDoElemento(resposta, u"x", true), XmlDoElemento(resposta, u"g"));
    EXPECT_TRUE(XmlDoElemento(resposta, u"nada").isEmpty());
    EXPECT_TRUE(XmlDoElemento(QStringLiteral("<r><g></r>"), u"g").isEmpty());
    const ElementoXML doc = LeDocumentoXML(resposta);
    const ElementoXML* g = ProcuraXML(&doc, u"g");
    EXPECT_EQ(FilhoXML(g, u"v"), QStringLiteral("um")); // the prefix is no part of the name
    EXPECT_EQ(FilhoXML(&doc, u"v"), QString());         // the root's own child only
    EXPECT_EQ(CStatXML(&doc, -1), -1);
    EXPECT_EQ(MensagemXML(&doc), QString());
}

} // namespace
