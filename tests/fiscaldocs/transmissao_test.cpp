// Transmission of whole notes to a local authority: what the note, the archive, the error folder and
// the call log hold after each kind of answer.
#include "fiscaldocs/transmissao.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/nfce_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <functional>
#include <memory>

namespace {

const QByteArray Ns = "http://www.portalfiscal.inf.br/nfe";
// What the local authority answers with (see RespostaSefaz).
const QByteArray Protocolo = "129240000000123";
const QByteArray Recibo = "291000012345678";

using namespace RespostaSefaz;

// A batch refused as a whole, with no protocol of the note.
QByteArray LoteRecusado(const char* raiz, int cStat, const QByteArray& motivo) {
    return Soap(QByteArray("<") + raiz + " xmlns=\"" + Ns +
                "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA"
                "</verAplic><cStat>" +
                QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>29</cUF></" +
                raiz + ">");
}

QByteArray LoteEmProcessamento() {
    return LoteRecusado("retConsReciNFe", 105, "Lote em processamento");
}

// Checks the enveloped signature of the document with the store's certificate, as the authority does.
bool AssinaturaConfere(const QString& xml) {
    const QByteArray bytes = xml.toUtf8();
    xmlDoc* doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", 0);
    if (!doc) return false;
    std::function<void(xmlNode*)> registraIds = [&](xmlNode* no) {
        for (; no; no = no->next) {
            if (no->type != XML_ELEMENT_NODE) continue;
            if (xmlAttr* a = xmlHasProp(no, BAD_CAST "Id")) {
                xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
                xmlAddID(nullptr, doc, v, a);
                xmlFree(v);
            }
            registraIds(no->children);
        }
    };
    xmlNode* raiz = xmlDocGetRootElement(doc);
    registraIds(raiz);
    xmlNode* assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    const QByteArray arquivo = QFile::encodeName(PastaCertificadosTeste() + "/empresa.pfx");
    const QByteArray senha = SenhaCertificadoTeste.toUtf8();
    xmlSecDSigCtx* ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = xmlSecCryptoAppKeyLoad(arquivo.constData(), xmlSecKeyDataFormatPkcs12, senha.constData(),
                                          nullptr, nullptr);
    const bool ok = assinatura && ctx->signKey && xmlSecDSigCtxVerify(ctx, assinatura) == 0 &&
                    ctx->status == xmlSecDSigStatusSucceeded;
    xmlSecDSigCtxDestroy(ctx);
    xmlFreeDoc(doc);
    return ok;
}

bool ValidaProcNFe(const QString& xml, QString& erros) {
    return TUtilNFe().ValidaXML(xml, PacoteSchemasNFe + QStringLiteral("procNFe_v4.00.xsd"), erros);
}

QString Texto(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

QString LeArquivo(const QString& caminho) {
    QStringList linhas;
    CarregaArquivoLista(caminho, linhas);
    return linhas.join(u'\n');
}

class Transmissao : public NFCeTeste {
protected:
    void SetUp() override {
        NFCeTeste::SetUp();
        ExecutaTeste("delete from NOTAS_WS_LOG");
        SalvaTextoArquivo(ArquivoCertificadoEmpresa(), QStringLiteral("empresa"));
        intervaloAnterior_ = IntervaloBuscaLoteMs;
        IntervaloBuscaLoteMs = 0;
        ExecutaTeste("insert into CLIENTE(P_ID,P_NOME)values(7,'CLIENTE')");
        // after the session's set-up, which clears the installation's addresses
        autoridades_ = std::make_unique<SefazLocal>();
    }
    void TearDown() override {
        IntervaloBuscaLoteMs = intervaloAnterior_;
        NFCeTeste::TearDown();
    }

    // A complete NF-e sale in the state, confirmed (status 1), number `numero`.
    static void VendaNFe(int not_id, qint64 numero, const QString& colunas = {},
                         const QString& valores = {}) {
        Nota(not_id,
             QStringLiteral("NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,"
                            "P_ID,NOT_BC_ICMS,NOT_V_ICMS,NOT_VP,NOT_VTOTAL,NOT_STATUS_XML,NOT_SITUACAO") +
                 (colunas.isEmpty() ? QString() : u',' + colunas),
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',7,200,36,200,200,1,'N'").arg(numero) +
                 (valores.isEmpty() ? QString() : u',' + valores));
        Destinatario(not_id, "11222333000181", "47615845", "Salvador");
        Produto(QStringLiteral("N%1").arg(not_id), "94036000");
        Item(not_id * 10 + 1, not_id, QStringLiteral("N%1").arg(not_id), 2, 100, 5102, "000",
             "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS", "18,200,36");
    }
    // A confirmed NFC-e (status 1).
    static void VendaNFCe(int not_id, qint64 numero, const QString& colunas = {},
                          const QString& valores = {}) {
        Venda(not_id, numero,
              QStringLiteral("NOT_STATUS_XML,NOT_SITUACAO") +
                  (colunas.isEmpty() ? QString() : u',' + colunas),
              QStringLiteral("1,'N'") + (valores.isEmpty() ? QString() : u',' + valores));
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(%1,%1,1,1254.5)")
                .arg(not_id));
    }

    static int Status(int not_id) {
        return ValorTeste(QStringLiteral("select NOT_STATUS_XML from NOTAS where NOT_ID=%1").arg(not_id))
            .toInt();
    }
    static QString Coluna(int not_id, const char* coluna) {
        return Texto(
            QStringLiteral("select %1 from NOTAS where NOT_ID=%2").arg(QLatin1String(coluna)).arg(not_id));
    }
    static QString XmlDaNota(int not_id) {
        QStringList linhas;
        Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                            QString::number(not_id), linhas);
        return linhas.join(u'\n').trimmed();
    }
    static int Log(int not_id, const char* rotulo) {
        return ValorTeste(
                   QStringLiteral("select count(*) from NOTAS_WS_LOG where NOT_ID=%1 and NWS_EVENTO='%2'")
                       .arg(not_id)
                       .arg(QLatin1String(rotulo)))
            .toInt();
    }
    static QString UltimoLog(int not_id, const char* coluna) {
        return Texto(
            QStringLiteral("select first 1 %1 from NOTAS_WS_LOG where NOT_ID=%2 order by NWS_ID desc")
                .arg(QLatin1String(coluna))
                .arg(not_id));
    }
    static QString Chave(int not_id) {
        int dv = 0;
        return TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    }
    static QString Arquivada(int not_id) {
        return plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(not_id) + Chave(not_id) +
                                         QStringLiteral("-nfe.xml"));
    }
    static QString ErroValidacao(int not_id) {
        return plataforma::MapeiaCaminho(PastaErroValidacao() + Chave(not_id) + QStringLiteral("-nfe.xml"));
    }
    static QString SemResposta(int not_id) {
        return plataforma::MapeiaCaminho(PastaSemResposta() + Chave(not_id) + QStringLiteral("-nfe.xml"));
    }
    // The authorised XML: in NOT_XML and in the archive, valid and with a signature that verifies.
    void ConfereProcNFe(int not_id) {
        const QString xml = XmlDaNota(not_id);
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeProc"))) << xml.left(80).toStdString();
        QString erros;
        EXPECT_TRUE(ValidaProcNFe(xml, erros)) << erros.toStdString();
        EXPECT_TRUE(AssinaturaConfere(xml));
        const QString arquivado = LeArquivo(Arquivada(not_id));
        EXPECT_TRUE(ValidaProcNFe(arquivado, erros)) << erros.toStdString();
        EXPECT_TRUE(AssinaturaConfere(arquivado));
        EXPECT_EQ(Coluna(not_id, "NOT_CHAVE_NFE"), Chave(not_id));
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select NOT_PROTOCOLO_NFE_DH from NOTAS where NOT_ID=%1").arg(not_id))
                .toDateTime(),
            QDateTime(QDate(2024, 3, 6), QTime(9, 10, 11)));
    }

    // An NF-e sent and received in a batch whose result was never fetched (status 2, its signed XML kept).
    void EnviadaSemResultado(int not_id) {
        VendaNFe(not_id, not_id);
        sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        ASSERT_TRUE(TModNotaTransmissao::NFE3(not_id));
        ASSERT_EQ(Status(not_id), 2);
    }

    SefazLocal& sefaz() { return *autoridades_; }

private:
    std::unique_ptr<SefazLocal> autoridades_;
    int intervaloAnterior_ = 3000;
};

TEST_F(Transmissao, NFeRecebidaEDepoisAutorizadaGuardaProtocoloEProcNFe) {
    VendaNFe(100, 501);
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(100));
    EXPECT_EQ(Status(100), 2);
    EXPECT_EQ(Coluna(100, "NOT_RECIBO_NFE"), QString::fromLatin1(Recibo));
    EXPECT_EQ(Log(100, "EnviaNFSincrono"), 1);
    EXPECT_EQ(UltimoLog(100, "NWS_NRO_PROTOCOLO"), QString::fromLatin1(Recibo));
    EXPECT_EQ(UltimoLog(100, "NWS_CSTAT"), QStringLiteral("103"));
    // asked for the answer at once, signed; the authority chose to answer later: kept signed for the fetch
    const auto enviados = sefaz().Mensagens("NFeAutorizacao4");
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_TRUE(enviados[0].contains(QStringLiteral("<indSinc>1</indSinc>")));
    EXPECT_TRUE(XmlDaNota(100).contains(QStringLiteral("<Signature")));
    EXPECT_FALSE(QFileInfo::exists(Arquivada(100)));

    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    const QString danfe = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\danfe100.pdf"));
    QFile::remove(danfe);
    EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(100, 1, false));
    EXPECT_EQ(Status(100), 3);
    EXPECT_EQ(Coluna(100, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
    ConfereProcNFe(100);
    EXPECT_TRUE(sefaz().Mensagens("NFeRetAutorizacao4")[0].contains(QString::fromLatin1(Recibo)));
    EXPECT_EQ(Log(100, "BuscaNFe2G"), 1);
    EXPECT_EQ(UltimoLog(100, "NWS_NRO_PROTOCOLO"), QString::fromLatin1(Protocolo));
    EXPECT_EQ(UltimoLog(100, "NWS_DH_PROTOCOLO"), QStringLiteral("2024-03-06T09:10:11-03:00"));
    EXPECT_TRUE(QFileInfo::exists(danfe));
}

// One NF-e goes in a batch answered at once (indSinc 1; NT 2025.001 refuses a later answer for a batch of
// one since 13/10/2025, rejection 452): authorised, denied, or already authorised from a send whose answer
// was lost (204, its protocol asked for by the key), all in the send itself, with no fetch.
TEST_F(Transmissao, NFeRespondidaNaHora) {
    const struct {
        const char* nome;
        QByteArray resposta;
        int status;
        const char* mensagem; // after "Ambiente de homologação"; null when none
    } casos[] = {
        {"autorizada", Sincrono(100, "Autorizado o uso da NF-e"), 3, nullptr},
        {"fora de prazo", Sincrono(150, "Autorizado o uso da NF-e, autorizacao fora de prazo"), 3, nullptr},
        {"duplicidade da mesma nota", Sincrono(204, "Rejeicao: Duplicidade de NF-e"), 3, nullptr},
        {"denegada", Sincrono(302, "Uso Denegado: Irregularidade fiscal do destinatario"), 8,
         "Uso Denegado. Esta nota deve ser cancelada.\r\r302 - Uso Denegado: Irregularidade fiscal do "
         "destinatario"},
        {"rejeitada", Sincrono(778, "Rejeicao: NCM inexistente"), 1,
         "Nota Rejeitada. \r\r778 - Rejeicao: NCM inexistente"},
    };
    int nota = 860;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        VendaNFe(++nota, nota);
        sefaz().Responde("NFeAutorizacao4", c.resposta);
        sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
        const QString danfe =
            plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\danfe%1.pdf").arg(nota));
        QFile::remove(danfe);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(TModNotaTransmissao::NFE3(nota), c.status == 3);
        EXPECT_EQ(Status(nota), c.status);
        const auto enviados = sefaz().Mensagens("NFeAutorizacao4");
        ASSERT_FALSE(enviados.empty());
        EXPECT_TRUE(enviados.back().contains(QStringLiteral("<indSinc>1</indSinc>")));
        EXPECT_EQ(Log(nota, "EnviaNFSincrono"), 1);
        EXPECT_TRUE(Coluna(nota, "NOT_RECIBO_NFE").isEmpty());
        if (c.status == 3) {
            EXPECT_EQ(Coluna(nota, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
            ConfereProcNFe(nota);
            EXPECT_TRUE(QFileInfo::exists(danfe));
        } else {
            EXPECT_TRUE(Coluna(nota, "NOT_PROTOCOLO_NFE").isEmpty());
            EXPECT_FALSE(QFileInfo::exists(Arquivada(nota)));
            EXPECT_TRUE(LeArquivo(ErroValidacao(nota)).contains(QStringLiteral("<infNFe")));
        }
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(Transmissao, PedidoAutomaticoAutorizadoSemDanfe) {
    VendaNFe(105, 505, QStringLiteral("NOT_PEDIDO_AUTOMATICO"), QStringLiteral("'S'"));
    // an empty model is an NF-e
    ExecutaTeste("update NOTAS set NOT_MODELO=null where NOT_ID=105");
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(150, "Autorizado o uso da NF-e, fora de prazo"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(105));
    EXPECT_TRUE(sefaz().Mensagens("NFeAutorizacao4")[0].contains(QStringLiteral("<mod>55</mod>")));
    EXPECT_TRUE(sefaz().Caminho(sefaz().Pedidos() - 1).startsWith("/BA/55/"));
    const QString danfe = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\danfe105.pdf"));
    QFile::remove(danfe);
    // 150 is authorised out of time: authorised, not a batch in process
    EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(105, 1, false));
    EXPECT_EQ(Status(105), 3);
    ConfereProcNFe(105);
    EXPECT_FALSE(QFileInfo::exists(danfe));
}

// The authorised XML refused by its archive folder (full, read-only): the note is authorised all the
// same, the user learns the cause and that the XML stays in the database, and the file there is left as
// it was. (The folders are made when missing.)
TEST_F(Transmissao, ArquivoDaAutorizadaRecusadoDizACausaEQueFicaNoBanco) {
    int not_id = 106;
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        ++not_id;
        VendaNFe(not_id, 400 + not_id, QStringLiteral("NOT_PEDIDO_AUTOMATICO"), QStringLiteral("'S'"));
        sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        ASSERT_TRUE(TModNotaTransmissao::NFE3(not_id));
        // The note's folder as the send dated it.
        QString pasta = plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(not_id));
        while (pasta.endsWith(u'/'))
            pasta.chop(1);
        DiscoPequeno disco(pasta);
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString nome = Chave(not_id) + QStringLiteral("-nfe.xml");
        PreparaRecusa(disco, caso, nome, "anterior");
        Roteiro().EsperaMensagem(
            QStringLiteral("Não foi possível gravar o arquivo ") + Arquivada(not_id) +
            QStringLiteral(".\r\r") + QString::fromUtf8(caso.causa) +
            QStringLiteral("\r\rA nota autorizada continua guardada no banco de dados."));
        EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(not_id, 1, false));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Status(not_id), 3);
        QString erros;
        EXPECT_TRUE(ValidaProcNFe(XmlDaNota(not_id), erros)) << erros.toStdString();
        EXPECT_EQ(LeArquivoDoDisco(Arquivada(not_id)), "anterior");
        EXPECT_EQ(disco.Arquivos(), QStringList{nome});
    }
}

// The authorised XML's month folder that can't be made (a read-only disk): the note is authorised all the
// same, and the user learns which folder, why, and that the XML stays in the database.
TEST_F(Transmissao, PastaDaAutorizadaQueNaoSeCriaDizACausaEQueFicaNoBanco) {
    VendaNFe(109, 509, QStringLiteral("NOT_PEDIDO_AUTOMATICO"), QStringLiteral("'S'"));
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(109));
    // the year's folder read-only, the month's not there
    QString mes = plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(109));
    while (mes.endsWith(u'/'))
        mes.chop(1);
    DiscoPequeno disco(QFileInfo(mes).path());
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    Roteiro().EsperaMensagem(
        QStringLiteral("Não foi possível criar a pasta ") + mes +
        QStringLiteral(".\r\rA pasta não permite gravação.\r\rA nota autorizada continua "
                       "guardada no banco de dados."));
    EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(109, 1, false));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Status(109), 3);
    QString erros;
    EXPECT_TRUE(ValidaProcNFe(XmlDaNota(109), erros)) << erros.toStdString();
}

// A signed XML the database can't keep is never sent: the note keeps the XML of its earlier send (a
// later fetch would join the protocol to it) and goes back to be sent again.
TEST_F(Transmissao, XmlQueNaoSeGuardaNaoSaiEANotaVoltaAConfirmada) {
    VendaNFe(111, 511);
    ExecutaTeste("update NOTAS set NOT_XML='<NFe>envio anterior</NFe>' where NOT_ID=111");
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    // the claim is the first write of that transaction, the XML the second
    const FalhaNaLinha falha(QStringLiteral("NOTAS"), 2, QStringLiteral("update"));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("Erro ao armazenar texto."));
    EXPECT_FALSE(TModNotaTransmissao::NFE3(111));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 0u);
    EXPECT_EQ(Status(111), 1);
    EXPECT_EQ(XmlDaNota(111), QStringLiteral("<NFe>envio anterior</NFe>"));
}

TEST_F(Transmissao, LoteEmProcessamentoBuscaNoveVezesEFicaEnviado) {
    VendaNFe(110, 510);
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    sefaz().Responde("NFeRetAutorizacao4", LoteEmProcessamento());
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(110));
    for (int vez = 1; vez <= 8; ++vez)
        Roteiro().EsperaMensagem(
            QStringLiteral("Lote em Processamento. Dê SEGUIR para buscar novamente: (%1)  (i=105)").arg(vez));
    Roteiro().EsperaMensagem(
        QStringLiteral("A busca do lote foi feita várias vezes e ele continua em processamento."));
    EXPECT_FALSE(TModNotaTransmissao::BuscaNFE3(110, 1, false));
    EXPECT_EQ(sefaz().Mensagens("NFeRetAutorizacao4").size(), 9u);
    EXPECT_EQ(Log(110, "BuscaNFe2G"), 9);
    EXPECT_EQ(Status(110), 2);
    EXPECT_EQ(Coluna(110, "NOT_RECIBO_NFE"), QString::fromLatin1(Recibo));
    EXPECT_TRUE(Coluna(110, "NOT_PROTOCOLO_NFE").isEmpty());
    // a later fetch starts counting again and authorises it
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(110, 1, false));
    EXPECT_EQ(Status(110), 3);
}

TEST_F(Transmissao, UsoDenegadoMarcaDenegacao) {
    struct Caso {
        int cStat;
        bool nfce;
    };
    const Caso casos[] = {{110, false}, {205, false}, {301, false}, {302, true}, {303, true}};
    int nota = 200;
    for (const Caso& c : casos) {
        ++nota;
        const QByteArray motivo = "Uso Denegado: Irregularidade fiscal";
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.nfce) {
            VendaNFCe(nota, nota);
            sefaz().Responde("NFeAutorizacao4", Sincrono(c.cStat, motivo));
        } else {
            VendaNFe(nota, nota);
            sefaz().Responde("NFeAutorizacao4", LoteRecebido());
            ASSERT_TRUE(TModNotaTransmissao::NFE3(nota)) << c.cStat;
            sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(c.cStat, motivo));
        }
        Roteiro().EsperaMensagem(
            QStringLiteral("Uso Denegado. Esta nota deve ser cancelada.\r\r%1 - ").arg(c.cStat) +
            QString::fromLatin1(motivo));
        if (c.nfce)
            EXPECT_FALSE(TModNotaTransmissao::NFE3(nota)) << c.cStat;
        else
            EXPECT_FALSE(TModNotaTransmissao::BuscaNFE3(nota, 1, false)) << c.cStat;
        EXPECT_EQ(Status(nota), 8) << c.cStat;
        EXPECT_FALSE(QFileInfo::exists(Arquivada(nota))) << c.cStat;
        EXPECT_TRUE(LeArquivo(ErroValidacao(nota)).contains(QStringLiteral("<infNFe"))) << c.cStat;
    }
}

// The folder of refused sends can't be made (a file holds its name): the authority's answer is recorded all
// the same (denied, or the rejected batch released), and one message tells the answer and why its XML was
// not kept.
TEST_F(Transmissao, PastaDeRecusadasQueNaoSeCriaNaoImpedeGravarAResposta) {
    const QString pasta = plataforma::MapeiaCaminho(PastaErroValidacao());
    QString semBarra = pasta;
    while (semBarra.endsWith(u'/'))
        semBarra.chop(1);
    ASSERT_TRUE(QDir(semBarra).removeRecursively());
    ASSERT_TRUE(SalvaTextoArquivo(semBarra, QStringLiteral("no lugar da pasta")));
    const QString falha = QStringLiteral("Não foi possível criar a pasta ") + semBarra +
                          QStringLiteral(".\r\rUma parte do caminho não é uma pasta.");
    struct Caso {
        const char* nome;
        bool nfce;
        QByteArray resposta;
        QString mensagem;
        int status;
    };
    const Caso casos[] = {
        {"NF-e denegada na busca", false, ResultadoLote(302, "Uso Denegado: Irregularidade fiscal"),
         QStringLiteral(
             "Uso Denegado. Esta nota deve ser cancelada.\r\r302 - Uso Denegado: Irregularidade fiscal"),
         8},
        {"NFC-e denegada no envio", true, Sincrono(301, "Uso Denegado: Irregularidade fiscal"),
         QStringLiteral(
             "Uso Denegado. Esta nota deve ser cancelada.\r\r301 - Uso Denegado: Irregularidade fiscal"),
         8},
        {"lote rejeitado na busca", false, ResultadoLote(778, "Rejeicao: NCM inexistente"),
         QStringLiteral("Nota Rejeitada. \r\r778 - Rejeicao: NCM inexistente"), 1},
    };
    int nota = 350;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.nfce) {
            VendaNFCe(nota, nota);
            sefaz().Responde("NFeAutorizacao4", c.resposta);
        } else {
            VendaNFe(nota, nota);
            sefaz().Responde("NFeAutorizacao4", LoteRecebido());
            ASSERT_TRUE(TModNotaTransmissao::NFE3(nota));
            sefaz().Responde("NFeRetAutorizacao4", c.resposta);
        }
        Roteiro().EsperaMensagem(c.mensagem + QStringLiteral("\r\r") + falha);
        EXPECT_FALSE(c.nfce ? TModNotaTransmissao::NFE3(nota)
                            : TModNotaTransmissao::BuscaNFE3(nota, 1, false));
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_EQ(Roteiro().Mensagens().size(), 2);
        EXPECT_EQ(Roteiro().Mensagens().last(), c.mensagem + QStringLiteral("\r\r") + falha);
        EXPECT_EQ(Status(nota), c.status);
        if (c.status == 1) EXPECT_TRUE(Coluna(nota, "NOT_RECIBO_NFE").isEmpty());
        EXPECT_TRUE(QFileInfo(semBarra).isFile());
    }
    QFile::remove(semBarra);
}

TEST_F(Transmissao, RejeicaoDeixaANotaComoEstavaENuncaEhSucesso) {
    struct Caso {
        const char* nome;
        bool nfce;
        bool busca; // refused when the batch's result is fetched
        QByteArray resposta;
        QString mensagem;
        int status;
    };
    const Caso casos[] = {
        {"lote de NF-e recusado", false, false,
         LoteRecusado("retEnviNFe", 225, "Rejeicao: Falha no Schema XML"),
         QStringLiteral("Nota Rejeitada. \r\r225 - Rejeicao: Falha no Schema XML"), 1},
        {"NF-e rejeitada na busca", false, true, ResultadoLote(539, "Rejeicao: Duplicidade de NF-e"),
         QStringLiteral("Nota Rejeitada. \r\r539 - Rejeicao: Duplicidade de NF-e"), 1},
        {"NFC-e rejeitada", true, false, Sincrono(778, "Rejeicao: NCM inexistente"),
         QStringLiteral("Nota Rejeitada. \r\r778 - Rejeicao: NCM inexistente"), 1},
        {"NFC-e sem situacao", true, false, Soap("<retEnviNFe/>"),
         QStringLiteral("Nota Rejeitada. \r\rA autoridade não informou a situação da nota (código 0)."), 1},
    };
    int nota = 300;
    for (const Caso& c : casos) {
        ++nota;
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.nfce)
            VendaNFCe(nota, nota);
        else
            VendaNFe(nota, nota);
        if (c.busca) {
            sefaz().Responde("NFeAutorizacao4", LoteRecebido());
            ASSERT_TRUE(TModNotaTransmissao::NFE3(nota)) << c.nome;
            sefaz().Responde("NFeRetAutorizacao4", c.resposta);
            Roteiro().EsperaMensagem();
            EXPECT_FALSE(TModNotaTransmissao::BuscaNFE3(nota, 1, false)) << c.nome;
        } else {
            sefaz().Responde("NFeAutorizacao4", c.resposta);
            Roteiro().EsperaMensagem();
            EXPECT_FALSE(TModNotaTransmissao::NFE3(nota)) << c.nome;
        }
        EXPECT_EQ(Roteiro().Mensagens().last(), c.mensagem) << c.nome;
        EXPECT_EQ(Status(nota), c.status) << c.nome;
        EXPECT_TRUE(Coluna(nota, "NOT_PROTOCOLO_NFE").isEmpty()) << c.nome;
        EXPECT_TRUE(Coluna(nota, "NOT_CHAVE_NFE").isEmpty()) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(Arquivada(nota))) << c.nome;
        EXPECT_TRUE(QFileInfo::exists(ErroValidacao(nota))) << c.nome;
        EXPECT_EQ(Log(nota, c.busca ? "BuscaNFe2G" : "EnviaNFSincrono"), 1) << c.nome;
    }
}

TEST_F(Transmissao, LoteRejeitadoNaBuscaLiberaANotaParaCorrigirEReenviar) {
    VendaNFe(310, 610);
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(310));
    // no answer is not a result: the batch stays to be fetched again
    sefaz().Responde("NFeRetAutorizacao4", {});
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível buscar o resultado do lote."));
    EXPECT_FALSE(TModNotaTransmissao::BuscaNFE3(310, 1, false));
    EXPECT_EQ(Status(310), 2);
    EXPECT_EQ(Coluna(310, "NOT_RECIBO_NFE"), QString::fromLatin1(Recibo));
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(778, "Rejeicao: NCM inexistente"));
    Roteiro().EsperaMensagem(QStringLiteral("Nota Rejeitada. \r\r778 - Rejeicao: NCM inexistente"));
    EXPECT_FALSE(TModNotaTransmissao::BuscaNFE3(310, 1, false));
    // released to be corrected, the receipt gone, the rejection kept in the log
    EXPECT_EQ(Status(310), 1);
    EXPECT_TRUE(Coluna(310, "NOT_RECIBO_NFE").isEmpty());
    EXPECT_EQ(UltimoLog(310, "NWS_CSTAT"), QStringLiteral("778"));
    EXPECT_TRUE(LeArquivo(ErroValidacao(310)).contains(QStringLiteral("<infNFe")));
    // the user corrects the product and sends the note again
    ExecutaTeste("update MATERIAIS set MAT_NCM='85176299' where MAT_ID='N310'");

    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    ASSERT_TRUE(TModNotaTransmissao::NFE3(310));
    const auto envios = sefaz().Mensagens("NFeAutorizacao4");
    EXPECT_TRUE(envios.back().contains(QStringLiteral("85176299")));
    // sent again with the key of the first send: its code was kept with the note
    ASSERT_EQ(envios.size(), 2u);
    const QString id = QStringLiteral("Id=\"NFe") + Chave(310) + u'"';
    EXPECT_TRUE(envios.front().contains(id));
    EXPECT_TRUE(envios.back().contains(id));
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    EXPECT_TRUE(TModNotaTransmissao::BuscaNFE3(310, 1, false));
    EXPECT_EQ(Status(310), 3);
    ConfereProcNFe(310);
}

TEST_F(Transmissao, ServidorForaDoArNaoTransmite) {
    // the status probe doesn't answer: nothing is built, signed or logged
    sefaz().Responde("NFeStatusServico4", {});
    VendaNFe(400, 400);
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(TModNotaTransmissao::NFE3(400));
    EXPECT_EQ(
        Roteiro().Mensagens().last(),
        QStringLiteral("O Serviço Web não está em operação para \"BA\".\r\rA NF-e está gravada com o seu "
                       "número e continua pendente de transmissão (\"NFe NT\"): transmita-a em "
                       "\"Transmitir NFe\" quando o serviço voltar."));
    VendaNFCe(401, 401);
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(TModNotaTransmissao::NFE3(401));
    // the NFC-e exists and waits: told so, not that nothing was made
    EXPECT_EQ(Roteiro().Mensagens().last(),
              QStringLiteral("O Serviço Web não está em operação para \"svrs\".\r\rA NFC-e está gravada e "
                             "continua pendente de transmissão: transmita-a em \"Transmitir NFC-e(s) Off "
                             "pendentes\" quando o serviço voltar."));
    EXPECT_TRUE(XmlDaNota(401).isEmpty());
    for (const int n : {400, 401}) {
        EXPECT_EQ(Status(n), 1);
        EXPECT_EQ(Texto(QStringLiteral("select count(*) from NOTAS_WS_LOG where NOT_ID=%1").arg(n)),
                  QStringLiteral("0"));
    }

    // the probe answers but the sending service doesn't: the user is told, the note stays confirmed (an
    // NFC-e when the off-line contingency offered is declined)
    sefaz().Responde("NFeStatusServico4", StatusServico(107));
    int nota = 410;
    for (const bool nfce : {false, true}) {
        ++nota;
        if (nfce)
            VendaNFCe(nota, nota);
        else
            VendaNFe(nota, nota);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (nfce) {
            Roteiro().RespondeSN(false, QStringLiteral("A SEFAZ não respondeu ao envio desta NFC-e."));
            // declined, the clerk is told what comes next
            Roteiro().EsperaMensagem(MsgContingenciaRecusada);
        } else
            Roteiro().EsperaMensagem(QStringLiteral("Não foi possível transmitir a nota.\r\r"));
        EXPECT_FALSE(TModNotaTransmissao::NFE3(nota)) << nfce;
        EXPECT_FALSE(Roteiro().Pendentes()) << nfce;
        EXPECT_EQ(Status(nota), 1) << nfce;
        EXPECT_EQ(UltimoLog(nota, "NWS_CSTAT"), QStringLiteral("6426")) << nfce;
        EXPECT_TRUE(QFileInfo::exists(SemResposta(nota))) << nfce;
        EXPECT_FALSE(QFileInfo::exists(ErroValidacao(nota))) << nfce;
    }
}

// An NF-e whose answer never comes may have been authorised all the same: the note keeps the signed
// document it sent, so that the query by its key later records the protocol with it.
TEST_F(Transmissao, NFeSemRespostaGuardaAAssinadaParaAConsultaGuardarOProtocolo) {
    VendaNFe(880, 880);
    sefaz().Responde("NFeAutorizacao4", {});
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível transmitir a nota.\r\r"));
    EXPECT_FALSE(TModNotaTransmissao::NFE3(880));
    EXPECT_EQ(Status(880), 1);
    EXPECT_TRUE(XmlDaNota(880).contains(QStringLiteral("<Signature")));

    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    Roteiro().EsperaMensagem(QStringLiteral("Protocolo salvo."));
    QString mensagem;
    EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(880, mensagem, false), 100);
    EXPECT_EQ(Status(880), 3);
    ConfereProcNFe(880);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// An NFC-e sent after a good status check whose answer never comes (the connection lost): the authority is
// asked for it by its key before anything is issued again. Not received there (or the query unanswered
// too), the person is told and offered the off-line contingency (Enter takes it): issued with tpEmis 9,
// its receipt printed, waiting to be sent; declined, it stays to be sent. Received and authorised there,
// it takes that protocol and nothing is asked.
TEST_F(Transmissao, NFCeSemRespostaConsultaPelaChaveEOfereceContingencia) {
    struct Caso {
        const char* nome;
        QByteArray consulta; // the query's answer; empty: none
        const char* dizConsulta;
        bool aceita;
    };
    const Caso casos[] = {
        {"nao recebida, contingencia aceita",
         SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
         "Consultada pela chave de acesso, a SEFAZ informa que não a recebeu.", true},
        {"consulta sem resposta, contingencia aceita",
         {},
         "A consulta pela chave de acesso também ficou sem resposta",
         true},
        {"nao recebida, contingencia recusada",
         SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
         "Consultada pela chave de acesso, a SEFAZ informa que não a recebeu.", false},
    };
    int nota = 450;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Roteiro().Limpa();
        VendaNFCe(nota, nota);
        sefaz().PerdeConexao("NFeAutorizacao4");
        sefaz().Responde("NFeConsultaProtocolo4", c.consulta);
        const size_t consultas = sefaz().Mensagens("NFeConsultaProtocolo4").size();
        const QString pergunta = QStringLiteral("A SEFAZ não respondeu ao envio desta NFC-e.");
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        Roteiro().RespondeSN(c.aceita, pergunta);
        if (c.aceita) {
            Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
            Roteiro().EsperaMensagem(SemImpressora);
        } else {
            // declined, the clerk is told that there is no receipt and where the note waits
            Roteiro().EsperaMensagem(QStringLiteral("Transmitir NFC-e(s) Off pendentes"));
        }
        EXPECT_EQ(TModNotaTransmissao::NFE3(nota), c.aceita);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta(pergunta), QStringLiteral("Sim"));
        const QString perguntada = [&] {
            for (const PedidoDialogo& d : Roteiro().Mostrados())
                if (d.tipo == TipoDialogo::PerguntaSN && d.texto.contains(pergunta)) return d.texto;
            return QString();
        }();
        EXPECT_TRUE(perguntada.contains(QString::fromUtf8(c.dizConsulta))) << perguntada.toStdString();
        EXPECT_TRUE(perguntada.contains(QStringLiteral("contingência off-line")));
        if (!c.aceita) {
            const QStringList ditas = Roteiro().Mensagens();
            EXPECT_TRUE(!ditas.isEmpty() && ditas.back() == MsgContingenciaRecusada);
            EXPECT_TRUE(MsgContingenciaRecusada.contains(QStringLiteral("nenhum DANFE foi impresso")));
        }
        // asked for by the key of the send that got no answer, before anything was issued again
        const auto enviados = sefaz().Mensagens("NFeAutorizacao4");
        ASSERT_EQ(enviados.size(), static_cast<size_t>(nota - 450));
        const auto idEnviado =
            QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(enviados.back());
        ASSERT_TRUE(idEnviado.hasMatch());
        const auto perguntas = sefaz().Mensagens("NFeConsultaProtocolo4");
        ASSERT_EQ(perguntas.size(), consultas + 1);
        EXPECT_TRUE(perguntas.back().contains(QStringLiteral("<chNFe>") + idEnviado.captured(1)));
        EXPECT_EQ(Log(nota, "ConsultaNF2G"), 1);
        if (c.aceita) {
            EXPECT_EQ(Status(nota), 2);
            EXPECT_EQ(Coluna(nota, "NOT_CONTINGENCIA"), QStringLiteral("S"));
            const QString assinado = XmlDaNota(nota);
            EXPECT_TRUE(assinado.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
            EXPECT_TRUE(assinado.contains(QStringLiteral("<qrCode><![CDATA[")));
            EXPECT_TRUE(AssinaturaConfere(assinado));
            // same number, the key of the contingency
            EXPECT_EQ(Chave(nota).left(34), idEnviado.captured(1).left(34));
            EXPECT_EQ(Chave(nota).at(34), u'9');
            EXPECT_EQ(Log(nota, "AssinarNFCe"), 1);
            // nothing more sent; it waits with the pending ones
            EXPECT_TRUE(TModNotaTransmissao::NFCesPendentes().contains(nota));
        } else {
            EXPECT_EQ(Status(nota), 1);
            EXPECT_TRUE(Coluna(nota, "NOT_CONTINGENCIA").isEmpty());
        }
        EXPECT_TRUE(Coluna(nota, "NOT_PROTOCOLO_NFE").isEmpty());
        // the note sent unanswered kept as such, not as a refusal
        EXPECT_TRUE(LeArquivo(plataforma::MapeiaCaminho(PastaSemResposta() + idEnviado.captured(1) +
                                                        QStringLiteral("-nfe.xml")))
                        .contains(QStringLiteral("<tpEmis>1</tpEmis>")));
    }

    // received and authorised at the authority: its protocol joined to the note sent, the receipt printed
    VendaNFCe(460, 460);
    sefaz().PerdeConexao("NFeAutorizacao4");
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(SemImpressora);
    EXPECT_TRUE(TModNotaTransmissao::NFE3(460));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mensagens().size(), 2);
    EXPECT_EQ(Status(460), 3);
    EXPECT_TRUE(Coluna(460, "NOT_CONTINGENCIA").isEmpty());
    EXPECT_EQ(Coluna(460, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
    ConfereProcNFe(460);
    EXPECT_TRUE(XmlDaNota(460).contains(QStringLiteral("<tpEmis>1</tpEmis>")));
}

// Asked for by its key, the protocol joined to the note is the reply's own, read from its document: one
// with this note's digest inside a comment, before the protocol of another document under the key, joins
// nothing.
TEST_F(Transmissao, NFCeSemRespostaNaoTomaOProtocoloDeUmComentarioDaConsulta) {
    VendaNFCe(470, 470);
    sefaz().PerdeConexao("NFeAutorizacao4");
    QByteArray resposta = SituacaoNota(100, "Autorizado o uso da NF-e");
    QByteArray outro = ProtNFe(100, "Autorizado o uso da NF-e");
    outro.replace("{DIGEST}", "b3V0cm8gZG9jdW1lbnRv");
    resposta.replace(ProtNFe(100, "Autorizado o uso da NF-e"),
                     "<!-- " + ProtNFe(100, "Autorizado o uso da NF-e") + " -->" + outro);
    sefaz().Responde("NFeConsultaProtocolo4", resposta);
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("informa outra NFC-e autorizada com esta chave"));
    EXPECT_FALSE(TModNotaTransmissao::NFE3(470));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_NE(Status(470), 3);
    EXPECT_TRUE(Coluna(470, "NOT_PROTOCOLO_NFE").isEmpty());
    EXPECT_FALSE(XmlDaNota(470).contains(QStringLiteral("<nfeProc")));
}

// An NFC-e sent without an answer whose off-line contingency was declined waits among the pending ones,
// its XML stored. Sent from there, it is first asked for by its key: authorised at the authority, it takes
// that protocol and nothing is issued again; not received, it is issued and sent; the query unanswered,
// nothing is issued and it stays pending.
TEST_F(Transmissao, NFCeSemRespostaComContingenciaRecusadaFicaPendenteEConsultaAntesDeReemitir) {
    struct Caso {
        const char* nome;
        QByteArray consulta; // the pending send's query answer; empty: none
        bool autorizada;
        int enviosNovos; // documents sent again
    };
    const Caso casos[] = {
        {"autorizada na SEFAZ", SituacaoNota(100, "Autorizado o uso da NF-e"), true, 0},
        {"nao recebida", SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"), true, 1},
        {"consulta sem resposta", {}, false, 0},
    };
    const QString pergunta = QStringLiteral("A SEFAZ não respondeu ao envio desta NFC-e.");
    int nota = 470;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Roteiro().Limpa();
        VendaNFCe(nota, nota);
        sefaz().PerdeConexao("NFeAutorizacao4");
        sefaz().Responde("NFeConsultaProtocolo4",
                         SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        Roteiro().RespondeSN(false, pergunta);
        Roteiro().EsperaMensagem(QStringLiteral("Transmitir NFC-e(s) Off pendentes"));
        EXPECT_FALSE(TModNotaTransmissao::NFE3(nota));
        ASSERT_EQ(Status(nota), 1);
        ASSERT_FALSE(XmlDaNota(nota).isEmpty());
        const QString enviado = XmlDaNota(nota);
        EXPECT_TRUE(TModNotaTransmissao::NFCesPendentes().contains(nota));

        sefaz().Responde("NFeConsultaProtocolo4", c.consulta);
        sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
        const size_t envios = sefaz().Mensagens("NFeAutorizacao4").size();
        const size_t consultas = sefaz().Mensagens("NFeConsultaProtocolo4").size();
        Roteiro().Limpa();
        if (c.enviosNovos) Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.autorizada) Roteiro().EsperaMensagem(SemImpressora);
        if (!c.autorizada) Roteiro().EsperaMensagem(QStringLiteral("ficou sem resposta"));
        EXPECT_EQ(TModNotaTransmissao::TransmiteNfcePendente(nota), c.autorizada);
        EXPECT_FALSE(Roteiro().Pendentes());
        // asked for by its key before anything else
        const auto perguntas = sefaz().Mensagens("NFeConsultaProtocolo4");
        ASSERT_EQ(perguntas.size(), consultas + 1);
        EXPECT_TRUE(perguntas.back().contains(QStringLiteral("<chNFe>") + Chave(nota)));
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), envios + size_t(c.enviosNovos));
        if (c.autorizada) {
            EXPECT_EQ(Status(nota), 3);
            EXPECT_EQ(Coluna(nota, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
            ConfereProcNFe(nota);
            EXPECT_FALSE(TModNotaTransmissao::NFCesPendentes().contains(nota));
            // the one sent unanswered is the one authorised: the same document
            if (!c.enviosNovos)
                EXPECT_TRUE(XmlDaNota(nota).contains(
                    TextoEntre(enviado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"))));
        } else {
            EXPECT_EQ(Status(nota), 1);
            EXPECT_TRUE(Coluna(nota, "NOT_PROTOCOLO_NFE").isEmpty());
            EXPECT_EQ(XmlDaNota(nota), enviado);
            EXPECT_TRUE(TModNotaTransmissao::NFCesPendentes().contains(nota));
        }
        EXPECT_TRUE(Coluna(nota, "NOT_CONTINGENCIA").isEmpty());
        // leave no pending note behind for the other tests' lists
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_STATUS_XML=3 where NOT_ID=%1").arg(nota));
    }
}

// One pass over the pending notes sends each note once: a pending note sent again without an answer and
// issued off-line by its contingency is not sent a second time as an off-line note in the same pass; it
// stays pending, off-line, for the next one.
TEST_F(Transmissao, NFCePendenteEnviadaUmaVezPorPassagem) {
    const int nota = 480;
    const QString pergunta = QStringLiteral("A SEFAZ não respondeu ao envio desta NFC-e.");
    VendaNFCe(nota, nota);
    sefaz().PerdeConexao("NFeAutorizacao4");
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().RespondeSN(false, pergunta);
    Roteiro().EsperaMensagem(QStringLiteral("Transmitir NFC-e(s) Off pendentes"));
    EXPECT_FALSE(TModNotaTransmissao::NFE3(nota));
    ASSERT_EQ(Status(nota), 1);

    // the pass: asked for by its key (not received), sent again, unanswered again, issued off-line
    const size_t envios = sefaz().Mensagens("NFeAutorizacao4").size();
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(SemImpressora);
    EXPECT_FALSE(TModNotaTransmissao::TransmiteNfcePendente(nota));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mostrados().size(), 4u) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), envios + 1);
    EXPECT_EQ(Status(nota), 2);
    EXPECT_EQ(Coluna(nota, "NOT_CONTINGENCIA"), QStringLiteral("S"));
    EXPECT_TRUE(TModNotaTransmissao::NFCesPendentes().contains(nota));

    // the next pass sends it, once, as the off-line note it now is
    sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    EXPECT_TRUE(TModNotaTransmissao::TransmiteNfcePendente(nota));
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), envios + 2);
    EXPECT_EQ(Status(nota), 3);
    EXPECT_FALSE(TModNotaTransmissao::NFCesPendentes().contains(nota));
}

TEST_F(Transmissao, NFCeAutorizadaComQRCodeNoXmlAssinado) {
    VendaNFCe(500, 500);
    sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(SemImpressora);
    ASSERT_TRUE(TModNotaTransmissao::NFE3(500));
    const auto enviados = sefaz().Mensagens("NFeAutorizacao4");
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_TRUE(enviados[0].contains(QStringLiteral("<indSinc>1</indSinc>")));
    EXPECT_TRUE(sefaz().Caminho(sefaz().Pedidos() - 1).startsWith("/SVRS/65/"));
    const QString chave = Chave(500);
    const QString qr =
        QStringLiteral("<qrCode><![CDATA[http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx?p=") + chave +
        QStringLiteral("|2|2|");
    EXPECT_TRUE(enviados[0].contains(qr));
    EXPECT_EQ(Status(500), 3);
    // the protocol of an NFC-e is stored whole
    EXPECT_EQ(Coluna(500, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
    ConfereProcNFe(500);
    EXPECT_TRUE(XmlDaNota(500).contains(qr));
    EXPECT_EQ(Log(500, "EnviaNFSincrono"), 1);
    EXPECT_EQ(UltimoLog(500, "NWS_NRO_PROTOCOLO"), QString::fromLatin1(Protocolo));
    EXPECT_EQ(UltimoLog(500, "NWS_CSTAT"), QStringLiteral("100"));
    EXPECT_TRUE(UltimoLog(500, "cast(NWS_RETWS as varchar(8000))").contains(QStringLiteral("<retEnviNFe")));
}

// A shop of any state sends its NFC-e to its state's authoriser: its own (MG, GO) or SVRS (ES, TO); the
// probe of the service goes there too.
TEST_F(Transmissao, NFCeDeCadaEstadoVaiAoSeuAutorizador) {
    const struct {
        const char* uf;
        const char* cidade;
        const char* caminho;
        int ibge;
    } casos[] = {{"MG", "BELO HORIZONTE", "/MG/65/", 3106200},
                 {"GO", "GOIANIA", "/GO/65/", 5208707},
                 {"ES", "VITORIA", "/SVRS/65/", 3205309},
                 {"TO", "PALMAS", "/SVRS/65/", 1721000}};
    sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    int nota = 520;
    for (const auto& c : casos) {
        UFEmpresa = QLatin1String(c.uf);
        ExecutaTeste(QStringLiteral("insert into TA_CIDADE(CODIGO,UF,NOME)values(%1,'%2','%3')")
                         .arg(c.ibge)
                         .arg(QLatin1String(c.uf), QLatin1String(c.cidade)));
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_UF='%1',PRO_MUNICIPIO='%2'")
                         .arg(QLatin1String(c.uf), QLatin1String(c.cidade)));
        VendaNFCe(nota, nota);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        Roteiro().EsperaMensagem(SemImpressora);
        const size_t antes = sefaz().Pedidos();
        EXPECT_TRUE(TModNotaTransmissao::NFE3(nota)) << c.uf;
        ASSERT_GE(sefaz().Pedidos(), antes + 2) << c.uf;
        for (size_t i = antes; i < sefaz().Pedidos(); ++i)
            EXPECT_TRUE(sefaz().Caminho(i).startsWith(c.caminho))
                << c.uf << ' ' << sefaz().Caminho(i).constData();
        EXPECT_TRUE(sefaz().Caminho(sefaz().Pedidos() - 1).endsWith("/NFeAutorizacao4")) << c.uf;
        EXPECT_EQ(Status(nota), 3) << c.uf;
        ++nota;
    }
    UFEmpresa = QStringLiteral("BA");
}

TEST_F(Transmissao, NFCeOfflineAssinaSemEnviarEDepoisTransmite) {
    VendaNFCe(600, 600, QStringLiteral("NOT_CONTINGENCIA"), QStringLiteral("'S'"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(SemImpressora);
    ASSERT_TRUE(TModNotaTransmissao::NFE3(600));
    EXPECT_EQ(sefaz().Pedidos(), 0u);
    EXPECT_EQ(Status(600), 2);
    EXPECT_EQ(Log(600, "AssinarNFCe"), 1);
    EXPECT_EQ(UltimoLog(600, "NWS_CSTAT"), QStringLiteral("5300"));
    EXPECT_TRUE(UltimoLog(600, "NWS_NRO_PROTOCOLO").isEmpty());
    const QString assinado = XmlDaNota(600);
    EXPECT_TRUE(assinado.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<qrCode><![CDATA[")));
    EXPECT_TRUE(AssinaturaConfere(assinado));

    // Still off-line when the pending notes are offered: the note was made, only its sending waits; the
    // signed note is kept as what it is, unanswered, not as a refusal.
    sefaz().Responde("NFeStatusServico4", {});
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(TModNotaTransmissao::TransmiteNfceOff(600));
    EXPECT_EQ(Roteiro().Mensagens().last(),
              QStringLiteral("O Serviço Web não está em operação para \"svrs\".\r\rA NFC-e já foi gerada e "
                             "continua pendente de transmissão."));
    EXPECT_EQ(Status(600), 2);
    sefaz().Responde("NFeStatusServico4", StatusServico(107));
    sefaz().Responde("NFeAutorizacao4", {});
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível transmitir a nota."));
    EXPECT_FALSE(TModNotaTransmissao::TransmiteNfceOff(600));
    EXPECT_TRUE(LeArquivo(SemResposta(600)).contains(QStringLiteral("<infNFe")));
    EXPECT_FALSE(QFileInfo::exists(ErroValidacao(600)));

    sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    EXPECT_TRUE(TModNotaTransmissao::TransmiteNfceOff(600));
    EXPECT_EQ(Status(600), 3);
    ConfereProcNFe(600);
    EXPECT_EQ(Log(600, "EnviaNFSincrono"), 2);
    // only an offline NFC-e waiting to be sent goes
    EXPECT_FALSE(TModNotaTransmissao::TransmiteNfceOff(600));
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 2u);
}

// An NFC-e whose send reached the authority without the answer reaching us is a duplicate (204) when
// sent again: on-line at once or off-line later, the protocol of the very note signed is recorded, and it
// no longer waits among the pending ones.
TEST_F(Transmissao, NFCeDuplicadaDeUmEnvioSemRespostaGuardaOProtocolo) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline);
        const int nota = offline ? 611 : 610;
        VendaNFCe(nota, nota, QStringLiteral("NOT_CONTINGENCIA"), offline ? QStringLiteral("'S'") : "null");
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (offline) {
            Roteiro().EsperaMensagem(SemImpressora);
            ASSERT_TRUE(TModNotaTransmissao::NFE3(nota));
            Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        }
        sefaz().Responde("NFeAutorizacao4", Sincrono(204, "Rejeicao: Duplicidade de NF-e"));
        sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
        if (!offline) Roteiro().EsperaMensagem(SemImpressora);
        EXPECT_TRUE(offline ? TModNotaTransmissao::TransmiteNfceOff(nota) : TModNotaTransmissao::NFE3(nota));
        EXPECT_EQ(Status(nota), 3);
        ConfereProcNFe(nota);
        EXPECT_EQ(Log(nota, "ConsultaNF2G"), 1);
        EXPECT_FALSE(TModNotaTransmissao::NFCesPendentes().contains(nota));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(Transmissao, NFCeSemCSCParaDepoisDeDatar) {
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"), {});
    VendaNFCe(700, 700);
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(TModNotaTransmissao::NFE3(700));
    EXPECT_TRUE(Roteiro().Mensagens().last().startsWith(QStringLiteral(
        "Código CSC não definido. Não é possível transmitir esta NFC-e.\r\rInforme o código de "
        "segurança do contribuinte em [NFCeCSC] do arquivo ZORB_INSTALACAO.INI")));
    EXPECT_EQ(Status(700), 1);
    EXPECT_TRUE(XmlDaNota(700).isEmpty());
    EXPECT_NE(Coluna(700, "NOT_DH_EMI"), QString());
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 0u);
}

// A note numbered without its XML (a send stopped before it, as one without the security code did) is
// pending with the signed off-line ones: it gets its XML, signed and sent, and leaves the list.
TEST_F(Transmissao, NFCeNumeradaSemXmlFicaPendenteEGanhaSeuXml) {
    VendaNFCe(710, 710, QStringLiteral("NOT_CONTINGENCIA"), QStringLiteral("'S'"));
    VendaNFCe(711, 711, QStringLiteral("NOT_CONTINGENCIA"), QStringLiteral("'S'"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(SemImpressora);
    ASSERT_TRUE(TModNotaTransmissao::NFE3(711));
    // neither an NF-e, a quote nor an authorised NFC-e
    VendaNFe(712, 712);
    VendaNFCe(713, 713, QStringLiteral("NOT_CONTINGENCIA"), QStringLiteral("'S'"));
    ExecutaTeste("update NOTAS set NOT_STATUS_XML=3,NOT_XML='<nfeProc/>' where NOT_ID=713");
    Nota(714, QStringLiteral("NOT_MODELO,NOT_STATUS_XML"), QStringLiteral("'65',1"));
    EXPECT_EQ(TModNotaTransmissao::NFCesPendentes(), (QList<int>{710, 711}));

    sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    // 710 is built, signed and its receipt kept, then sent; 711 only sent
    for (const QString& m :
         {QStringLiteral("Ambiente de homologação"), SemImpressora, QStringLiteral("Ambiente de homologação"),
          QStringLiteral("Ambiente de homologação")})
        Roteiro().EsperaMensagem(m);
    EXPECT_TRUE(TModNotaTransmissao::TransmiteNfcePendente(710));
    EXPECT_TRUE(TModNotaTransmissao::TransmiteNfcePendente(711));
    for (const int n : {710, 711}) {
        EXPECT_EQ(Status(n), 3) << n;
        ConfereProcNFe(n);
        EXPECT_EQ(Log(n, "AssinarNFCe"), 1) << n;
    }
    EXPECT_TRUE(TModNotaTransmissao::NFCesPendentes().isEmpty());
}

// A note sent, its batch's result never fetched: a status query that finds it authorised keeps the
// authorised XML with the protocol, as a send or a fetch does.
TEST_F(Transmissao, ConsultaDeStatusGuardaProtocoloEProcNFeUmaVez) {
    EnviadaSemResultado(800);
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    QString mensagem;
    Roteiro().EsperaMensagem(QStringLiteral("Protocolo salvo.\r\r") + QString::fromLatin1(Protocolo) +
                             QStringLiteral("\r06/03/2024 09:10:11"));
    EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(800, mensagem, false), 100);
    EXPECT_EQ(mensagem, QStringLiteral("100 - Autorizado o uso da NF-e"));
    EXPECT_EQ(Status(800), 3);
    EXPECT_EQ(Coluna(800, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
    ConfereProcNFe(800);
    // already authorised with a protocol: nothing changes and nothing is said
    ExecutaTeste("update NOTAS set NOT_PROTOCOLO_NFE='129240000000999' where NOT_ID=800");
    const QString guardado = XmlDaNota(800);
    EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(800, mensagem, false), 100);
    EXPECT_EQ(Coluna(800, "NOT_PROTOCOLO_NFE"), QStringLiteral("129240000000999"));
    EXPECT_EQ(XmlDaNota(800), guardado);
}

// A batch answered "Duplicidade de NF-e" (204): the authority already authorised the key, from a send
// whose answer was lost. Asked for by the key, its protocol is this note's when the digest is the one kept:
// the note is authorised, not rejected. A protocol of another document leaves it a rejection.
TEST_F(Transmissao, DuplicidadeDaChaveAutorizadaAntesGuardaOProtocolo) {
    const struct {
        const char* nome;
        const char* digest; // of the document the authority holds; null: the one sent
        int status;
    } casos[] = {
        {"a mesma nota", nullptr, 3},
        {"outro documento", "b3V0cmEgbm90YQ==", 1},
    };
    int nota = 840;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EnviadaSemResultado(++nota);
        sefaz().Responde("NFeRetAutorizacao4",
                         ResultadoLote(204, "Rejeicao: Duplicidade de NF-e [nProt:129240000000123]"));
        QByteArray situacao = SituacaoNota(100, "Autorizado o uso da NF-e");
        if (c.digest) situacao.replace("{DIGEST}", c.digest);
        sefaz().Responde("NFeConsultaProtocolo4", situacao);
        if (c.status != 3)
            Roteiro().EsperaMensagem(QStringLiteral(
                "Nota Rejeitada. \r\r204 - Rejeicao: Duplicidade de NF-e [nProt:129240000000123]"));
        EXPECT_EQ(TModNotaTransmissao::BuscaNFE3(nota, 1, false), c.status == 3);
        EXPECT_EQ(Status(nota), c.status);
        EXPECT_EQ(Log(nota, "ConsultaNF2G"), 1);
        if (c.status == 3) {
            EXPECT_EQ(Coluna(nota, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
            ConfereProcNFe(nota);
        } else {
            EXPECT_TRUE(Coluna(nota, "NOT_PROTOCOLO_NFE").isEmpty());
            EXPECT_FALSE(QFileInfo::exists(Arquivada(nota)));
        }
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// Without the signed note the protocol belongs to (never kept, or the authority holds another note under
// the key), no authorisation is recorded: it would go out as a bare note.
TEST_F(Transmissao, ConsultaDeStatusSemONotaAutorizadaNaoGuardaOProtocolo) {
    const QString naoSalvo =
        QStringLiteral("A SEFAZ informa esta nota autorizada, mas o XML assinado guardado nela não é o que "
                       "ela autorizou (ou "
                       "não foi guardado). O protocolo não foi salvo.\r\r100 - Autorizado o uso da NF-e");
    QString mensagem;
    // never sent from here: nothing kept to join the protocol to
    VendaNFe(805, 805);
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    Roteiro().EsperaMensagem(naoSalvo);
    EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(805, mensagem, false), 100);
    EXPECT_EQ(Status(805), 1);
    EXPECT_TRUE(Coluna(805, "NOT_PROTOCOLO_NFE").isEmpty());
    // sent, but the protocol is of another document
    EnviadaSemResultado(806);
    QByteArray outra = SituacaoNota(100, "Autorizado o uso da NF-e");
    outra.replace("{DIGEST}", "b3V0cmEgbm90YQ==");
    sefaz().Responde("NFeConsultaProtocolo4", outra);
    Roteiro().EsperaMensagem(naoSalvo);
    EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(806, mensagem, false), 100);
    EXPECT_EQ(Status(806), 2);
    EXPECT_TRUE(Coluna(806, "NOT_PROTOCOLO_NFE").isEmpty());
    EXPECT_FALSE(XmlDaNota(806).startsWith(QStringLiteral("<nfeProc")));
    EXPECT_FALSE(QFileInfo::exists(Arquivada(806)));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The protocol's instant read with the offset the authority answered at, on the company's clock (BA,
// -03:00): 23:30 of a month's last day at -05:00 is 01:30 of the next day, and month.
TEST_F(Transmissao, ProtocoloDatadoPeloFusoDaAutoridadeNoRelogioDaEmpresa) {
    const struct {
        const char* dhRecbto;
        QDateTime esperado;
    } casos[] = {
        {"2024-01-31T23:30:00-03:00", QDateTime(QDate(2024, 1, 31), QTime(23, 30))},
        {"2024-01-31T23:30:00-05:00", QDateTime(QDate(2024, 2, 1), QTime(1, 30))},
    };
    int nota = 820;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dhRecbto);
        ++nota;
        EnviadaSemResultado(nota);
        QByteArray resposta = SituacaoNota(100, "Autorizado o uso da NF-e");
        resposta.replace("2024-03-06T09:10:11-03:00", c.dhRecbto);
        sefaz().Responde("NFeConsultaProtocolo4", resposta);
        QString mensagem;
        Roteiro().EsperaMensagem(QStringLiteral("Protocolo salvo.\r\r") + QString::fromLatin1(Protocolo) +
                                 u'\r' + c.esperado.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(nota, mensagem, false), 100);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select NOT_PROTOCOLO_NFE_DH from NOTAS where NOT_ID=%1").arg(nota))
                .toDateTime(),
            c.esperado);
    }
}

// The protocol saved is the reply's own, read from its document: one inside a comment or a CDATA text
// before it is no protocol.
TEST_F(Transmissao, ConsultaDeStatusGuardaOProtocoloDoDocumentoNaoOQueOTextoMostraAntes) {
    const QByteArray falso =
        "<protNFe versao=\"4.00\"><infProt><dhRecbto>2030-01-01T00:00:00-03:00</dhRecbto>"
        "<nProt>999999999999999</nProt><cStat>100</cStat></infProt></protNFe>";
    const struct {
        const char* nome;
        QByteArray antes; // what the reply's text holds before the real protocol
    } casos[] = {
        {"protocolo num comentario", "<!-- " + falso + " -->"},
        {"protocolo no texto CDATA de um motivo", "<xMsg><![CDATA[" + falso + "]]></xMsg>"},
    };
    int nota = 810;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        EnviadaSemResultado(nota);
        sefaz().Responde("NFeConsultaProtocolo4",
                         Soap("<retConsSitNFe xmlns=\"" + Ns +
                              "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA</verAplic><cStat>100</cStat>"
                              "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>29</cUF><dhRecbto>"
                              "2024-12-01T08:00:00-03:00</dhRecbto><chNFe>" +
                              Chave(nota).toLatin1() + "</chNFe>" + c.antes +
                              ProtNFe(100, "Autorizado o uso da NF-e") + "</retConsSitNFe>"));
        QString mensagem;
        Roteiro().EsperaMensagem(QStringLiteral("Protocolo salvo.\r\r") + QString::fromLatin1(Protocolo) +
                                 QStringLiteral("\r06/03/2024 09:10:11"));
        EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(nota, mensagem, false), 100);
        EXPECT_EQ(Coluna(nota, "NOT_PROTOCOLO_NFE"), QString::fromLatin1(Protocolo));
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

TEST_F(Transmissao, AmbienteEContingenciaDecidemAvisoAutoridadeEDownload) {
    struct Caso {
        const char* nome;
        QString ambiente; // CONFIG.AMB_NFE as SQL
        QString contingencia;
        bool avisoHomologacao;
        QByteArray autoridade;
        bool baixaDocumentos;
    };
    const Caso casos[] = {
        {"ambiente vazio e homologacao", "null", "null", true, "/BA/55/", false},
        {"producao", "1", "null", false, "/BA/55/", true},
        {"producao em contingencia SVC", "1", "'S'", false, "/SVC-RS/55/", false},
    };
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_1_Token"), TokenTeste);
    int nota = 900;
    for (const Caso& c : casos) {
        ++nota;
        ExecutaTeste("delete from DFE");
        ExecutaTeste("update CONFIG set DFE_DH_CONSULTA=null");
        ExecutaTeste(QStringLiteral("update CONFIG set AMB_NFE=") + c.ambiente);
        VendaNFe(nota, nota, QStringLiteral("NOT_CONTINGENCIA"), c.contingencia);
        sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        const size_t downloads = sefaz().Mensagens("NFeDistribuicaoDFe").size();
        if (c.avisoHomologacao) Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        EXPECT_TRUE(TModNotaTransmissao::NFE3(nota)) << c.nome;
        EXPECT_TRUE(sefaz().Caminho(sefaz().Pedidos() - 1).startsWith(c.autoridade)) << c.nome;
        const auto enviados = sefaz().Mensagens("NFeAutorizacao4");
        EXPECT_TRUE(
            enviados.back().contains(QStringLiteral("<tpAmb>%1</tpAmb>").arg(c.ambiente == "1" ? 1 : 2)))
            << c.nome;
        EXPECT_EQ(sefaz().Mensagens("NFeDistribuicaoDFe").size() - downloads, c.baixaDocumentos ? 1u : 0u)
            << c.nome;
        EXPECT_EQ(Status(nota), 2) << c.nome;
    }
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_1_Token"), {});
}

// Two workstations send one note: the one that claims it first sends it; the other, whether it tries while
// the first is sending or after (its screen still showed the note to be sent), is refused before it dates,
// builds, logs or sends anything, and the XML the first one kept (the authorised one above all) stays.
TEST_F(Transmissao, DuasEstacoesTransmitemAMesmaNotaSoUmaEnvia) {
    SegundaEstacao b;
    const QString recusa =
        QStringLiteral("Esta nota já está sendo transmitida, ou já foi transmitida, em outra "
                       "estação. Nada foi enviado.");
    const struct {
        const char* caso;
        bool nfce;
        bool offline; // a signed off-line NFC-e, sent by TransmiteNfceOff
        bool depois;  // the other one tries after this one finished
    } casos[] = {
        {"NF-e, a outra durante o envio", false, false, false},
        {"NFC-e, a outra durante o envio", true, false, false},
        {"NFC-e off-line, a outra durante o envio", true, true, false},
        {"NF-e, a outra depois do lote recebido", false, false, true},
        {"NFC-e, a outra depois da autorizacao", true, false, true},
        {"NFC-e off-line, a outra depois da autorizacao", true, true, true},
    };
    int nota = 950;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++nota;
        Roteiro().Limpa();
        if (c.nfce) {
            VendaNFCe(nota, nota, QStringLiteral("NOT_CONTINGENCIA"),
                      c.offline ? QStringLiteral("'S'") : QStringLiteral("null"));
            sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
        } else {
            VendaNFe(nota, nota);
            sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        }
        const auto envia = [&c, nota] {
            return c.offline ? TModNotaTransmissao::TransmiteNfceOff(nota) : TModNotaTransmissao::NFE3(nota);
        };
        if (c.offline) {
            // signed and printed off-line first, by this workstation
            Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
            Roteiro().EsperaMensagem(SemImpressora);
            ASSERT_TRUE(TModNotaTransmissao::NFE3(nota));
            ASSERT_EQ(Status(nota), 2);
        }
        const size_t enviosAntes = sefaz().Mensagens("NFeAutorizacao4").size();
        const int logsAntes =
            ValorTeste(QStringLiteral("select count(*) from NOTAS_WS_LOG where NOT_ID=%1").arg(nota)).toInt();
        bool outra = true;
        QString dataDurante;
        const auto outraEstacao = [&] { b.Faz([&] { outra = envia(); }); };
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (!c.depois) {
            Roteiro().Durante([&] {
                dataDurante = Coluna(nota, "NOT_DH_EMI");
                outraEstacao();
            });
            Roteiro().EsperaMensagem(recusa);
        }
        // the receipt of an NFC-e sent online is printed when authorised
        if (c.nfce && !c.offline) Roteiro().EsperaMensagem(SemImpressora);
        EXPECT_TRUE(envia());
        const QString data = Coluna(nota, "NOT_DH_EMI");
        const QString xml = XmlDaNota(nota);
        if (c.depois) {
            // an off-line NFC-e already authorised is no longer offered, and not sent again
            if (!c.offline) Roteiro().EsperaMensagem(recusa);
            outraEstacao();
        } else {
            EXPECT_EQ(dataDurante, data);
        }
        EXPECT_FALSE(outra);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), enviosAntes + 1);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from NOTAS_WS_LOG where NOT_ID=%1").arg(nota)).toInt(),
            logsAntes + 1);
        EXPECT_EQ(Coluna(nota, "NOT_DH_EMI"), data);
        EXPECT_EQ(XmlDaNota(nota), xml);
        if (c.nfce) {
            EXPECT_EQ(Status(nota), 3);
            ConfereProcNFe(nota);
        } else {
            EXPECT_EQ(Status(nota), 2);
            EXPECT_TRUE(xml.contains(QStringLiteral("<Signature")));
        }
    }
}

// A send whose program ended mid-way (killed, the machine off) leaves the note "em transmissão" with a
// connection that no longer exists: the note is sent again, not stuck. A live sender's still refuses.
TEST_F(Transmissao, EnvioDeProgramaQueTerminouNaoPrendeANota) {
    const QString recusa =
        QStringLiteral("Esta nota já está sendo transmitida, ou já foi transmitida, em outra "
                       "estação. Nada foi enviado.");
    const struct {
        const char* caso;
        const char* conexao; // who claimed the send
        bool envia;
    } casos[] = {
        {"conexão que não existe mais", "999999999", true},
        {"sem conexão gravada", "null", true},
        {"conexão viva de outra estação", "current_connection", false},
    };
    int nota = 970;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++nota;
        Roteiro().Limpa();
        VendaNFe(nota, nota);
        sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        // The claim as a sender leaves it, written by another connection than this workstation's.
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_STATUS_XML=4, NOT_CONEXAO=%1 where NOT_ID=%2")
                         .arg(QLatin1String(c.conexao))
                         .arg(nota));
        const size_t enviosAntes = sefaz().Mensagens("NFeAutorizacao4").size();
        if (c.envia)
            Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        else
            Roteiro().EsperaMensagem(recusa);
        EXPECT_EQ(TModNotaTransmissao::NFE3(nota), c.envia);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), enviosAntes + (c.envia ? 1 : 0));
        EXPECT_EQ(Status(nota), c.envia ? 2 : 4);
    }
}

// A note sent again under its key (an NF-e whose send got no answer, an NFC-e whose program ended after
// its XML was kept) minutes later carries the issue time of its first send: the document is the one the
// authority may hold, and the note keeps the time the stock took.
TEST_F(Transmissao, EnviadaDeNovoLevaADataDaPrimeiraEmissao) {
    const auto relogio = InstanteAtual;
    const std::unique_ptr<void, std::function<void(void*)>> volta(
        this, [relogio](void*) { InstanteAtual = relogio; });
    const auto dhEmi = [](const QString& xml) {
        return TextoEntre(xml, QStringLiteral("<dhEmi>"), QStringLiteral("</dhEmi>"));
    };
    const auto digest = [](const QString& xml) {
        return TextoEntre(xml, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
    };
    const struct {
        const char* caso;
        bool nfce;
    } casos[] = {{"NF-e sem resposta, transmitida de novo", false},
                 {"NFC-e de programa que terminou, retomada dos pendentes", true}};
    int nota = 990;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++nota;
        Roteiro().Limpa();
        InstanteAtual = relogio;
        if (c.nfce)
            VendaNFCe(nota, nota);
        else
            VendaNFe(nota, nota);
        // the first send leaves and nobody answers; the NFC-e's off-line contingency is declined
        sefaz().Responde("NFeAutorizacao4", {});
        sefaz().Responde("NFeConsultaProtocolo4",
                         SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.nfce) {
            Roteiro().RespondeSN(false, QStringLiteral("contingência off-line"));
            Roteiro().EsperaMensagem(MsgContingenciaRecusada);
        } else {
            Roteiro().EsperaMensagem(QStringLiteral("Não foi possível transmitir a nota."));
        }
        EXPECT_FALSE(TModNotaTransmissao::NFE3(nota));
        ASSERT_EQ(Status(nota), 1);
        const QString primeiro = sefaz().Mensagens("NFeAutorizacao4").back();
        const QString dh = Coluna(nota, "NOT_DH"), dhEmissao = Coluna(nota, "NOT_DH_EMI");
        ASSERT_FALSE(dhEmi(primeiro).isEmpty());

        // a hundred and four seconds later, on this workstation's clock and the server's
        InstanteAtual = [relogio] { return relogio().addSecs(104); };
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.nfce) {
            // as a killed program leaves it: claimed by a connection that is gone
            ExecutaTeste(
                QStringLiteral("update NOTAS set NOT_STATUS_XML=4,NOT_CONEXAO=999999999 where NOT_ID=%1")
                    .arg(nota));
            sefaz().Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
            Roteiro().EsperaMensagem(SemImpressora);
            EXPECT_TRUE(TModNotaTransmissao::TransmiteNfcePendente(nota));
            EXPECT_EQ(Status(nota), 3);
        } else {
            sefaz().Responde("NFeAutorizacao4", LoteRecebido());
            EXPECT_TRUE(TModNotaTransmissao::NFE3(nota));
            EXPECT_EQ(Status(nota), 2);
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        const QString segundo = sefaz().Mensagens("NFeAutorizacao4").back();
        EXPECT_NE(segundo, QString());
        EXPECT_EQ(dhEmi(segundo), dhEmi(primeiro));
        // the same document, signed alike
        EXPECT_EQ(digest(segundo), digest(primeiro));
        EXPECT_EQ(Coluna(nota, "NOT_DH"), dh);
        EXPECT_EQ(Coluna(nota, "NOT_DH_EMI"), dhEmissao);
        EXPECT_EQ(dhEmi(XmlDaNota(nota)), dhEmi(primeiro));
    }
}

} // namespace
