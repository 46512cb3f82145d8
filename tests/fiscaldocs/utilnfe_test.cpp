#include "fiscaldocs/utilnfe.h"
#include "tests/support/caminhos_teste.h"

#include "core/frmsenha.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "fiscaldocs/utilnfe_interno.h"
#include "platform/caminhos.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/servidores_locais.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
#include <zlib.h>

namespace {

const QString InutTeste = QStringLiteral(
    "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<infInut Id=\"ID29241234567800019555001000000010000000010\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
    "<cUF>29</cUF><ano>24</ano><CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>1</nNFIni>"
    "<nNFFin>1</nNFFin><xJust>Numero pulado por falha do sistema</xJust></infInut></inutNFe>");
const QString IdInut = QStringLiteral("ID29241234567800019555001000000010000000010");

// Checks the enveloped signature with the key of the store's certificate, as an authority would.
bool AssinaturaConfere(const QString& xml) {
    const QByteArray bytes = xml.toUtf8();
    xmlDoc* doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", 0);
    if (!doc) return false;
    xmlNode* raiz = xmlDocGetRootElement(doc);
    for (xmlNode* n = raiz->children; n; n = n->next)
        if (xmlAttr* a = xmlHasProp(n, BAD_CAST "Id")) {
            xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
            xmlAddID(nullptr, doc, v, a);
            xmlFree(v);
        }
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

class BibliotecaNFe : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                             QDateTime::currentDateTime().addDays(365));
        GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
    }
};

TEST_F(BibliotecaNFe, AssinaturaEnvelopadaConfereEValidaNoSchema) {
    TUtilNFe nfe;
    QString xml = InutTeste, mensagem;
    ASSERT_TRUE(nfe.AssinaXML(xml, IdInut, QStringLiteral("empresa"), mensagem)) << mensagem.toStdString();
    EXPECT_TRUE(
        xml.contains(QStringLiteral("</infInut><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#") + IdInut + u'"'));
    EXPECT_EQ(xml.count(QStringLiteral("<X509Certificate>")), 1);
    EXPECT_TRUE(AssinaturaConfere(xml));
    QString erros;
    EXPECT_TRUE(nfe.ValidaXML(xml, PacoteSchemasNFe + QStringLiteral("inutNFe_v4.00.xsd"), erros))
        << erros.toStdString();

    QString adulterado = xml;
    adulterado.replace(QStringLiteral("<nNFFin>1</nNFFin>"), QStringLiteral("<nNFFin>9</nNFFin>"));
    EXPECT_FALSE(AssinaturaConfere(adulterado));
}

TEST_F(BibliotecaNFe, AssinaturaRecusadaSemElementoOuCertificado) {
    TUtilNFe nfe;
    QString xml = InutTeste, mensagem;
    EXPECT_FALSE(nfe.AssinaXML(xml, QStringLiteral("ID999"), QStringLiteral("empresa"), mensagem));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("ID999")));
    EXPECT_FALSE(nfe.AssinaXML(xml, IdInut, QStringLiteral("outro"), mensagem));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("não encontrado")));
    QString quebrado = QStringLiteral("<inutNFe><infInut Id=\"x\">");
    EXPECT_FALSE(nfe.AssinaXML(quebrado, QStringLiteral("x"), QStringLiteral("empresa"), mensagem));
    EXPECT_EQ(xml, InutTeste);
}

TEST_F(BibliotecaNFe, ValidacaoApontaOsErros) {
    TUtilNFe nfe;
    QString erros;
    QString semJustificativa = InutTeste;
    semJustificativa.replace(QStringLiteral("<xJust>Numero pulado por falha do sistema</xJust>"), QString{});
    EXPECT_FALSE(
        nfe.ValidaXML(semJustificativa, PacoteSchemasNFe + QStringLiteral("inutNFe_v4.00.xsd"), erros));
    EXPECT_TRUE(erros.contains(QStringLiteral("xJust")) || erros.contains(QStringLiteral("Signature")))
        << erros.toStdString();
    EXPECT_FALSE(nfe.ValidaXML(QStringLiteral("<nada"),
                               PacoteSchemasNFe + QStringLiteral("inutNFe_v4.00.xsd"), erros));
    EXPECT_FALSE(erros.isEmpty());
    EXPECT_FALSE(nfe.ValidaXML(InutTeste, QStringLiteral("nfe/nao_existe.xsd"), erros));
    EXPECT_TRUE(erros.contains(QStringLiteral("não encontrado")));
}

TEST_F(BibliotecaNFe, DadosDoCertificado) {
    CriaCertificadoTeste(QStringLiteral("vencido"), CnpjTeste, QDateTime::currentDateTime().addDays(-30),
                         QDateTime::currentDateTime().addDays(-1));
    GravaSenhaCertificado(QStringLiteral("vencido"), SenhaCertificadoTeste);
    TUtilNFe nfe;
    QString nome = QStringLiteral("empresa"), mensagem, d1, d2, d3, d4, de, ate;
    EXPECT_EQ(nfe.DadosCertificado(nome, mensagem, d1, d2, d3, d4, de, ate), CodigoNFe::CertificadoValido);
    EXPECT_EQ(d1, QStringLiteral("EMPRESA TESTE:") + CnpjTeste);
    EXPECT_EQ(d2, CnpjTeste);
    // the end as the company's state reads it: a day apart from this machine's in UTC for three hours a day
    EXPECT_EQ(
        ate,
        HoraDaEmpresa(QDateTime::currentDateTimeUtc().addDays(365)).toString(QStringLiteral("dd/MM/yyyy")) +
            ate.mid(10));
    nome = QStringLiteral("vencido");
    EXPECT_EQ(nfe.DadosCertificado(nome, mensagem, d1, d2, d3, d4, de, ate), CodigoNFe::CertificadoExpirado);
    nome = QStringLiteral("nenhum");
    EXPECT_EQ(nfe.DadosCertificado(nome, mensagem, d1, d2, d3, d4, de, ate),
              CodigoNFe::CertificadoNaoEncontrado);
    GravaSenhaCertificado(QStringLiteral("vencido"), QStringLiteral("errada"));
    nome = QStringLiteral("vencido");
    EXPECT_EQ(nfe.DadosCertificado(nome, mensagem, d1, d2, d3, d4, de, ate), CodigoNFe::CertificadoIlegivel);
}

TEST_F(BibliotecaNFe, SeletorPedeASenhaUmaVez) {
    CriaCertificadoTeste(QStringLiteral("novo"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(100), QStringLiteral("abc123"));
    TUtilNFe nfe;
    QString nome, mensagem;
    RespostaDialogo escolha;
    escolha.confirmado = true;
    escolha.opcao = 2; // "empresa", "novo"
    Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha);
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, QStringLiteral("errada"));
    EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), CodigoNFe::SenhaInvalida);
    EXPECT_TRUE(nome.isEmpty());

    Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha);
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, QStringLiteral("abc123"));
    EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), CodigoNFe::CertificadoEscolhido);
    EXPECT_EQ(nome, QStringLiteral("novo"));

    Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha);
    EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), CodigoNFe::CertificadoEscolhidoSalvo);

    Roteiro().Cancela(TipoDialogo::EscolheOpcao);
    EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), CodigoNFe::EscolhaCancelada);
}

// The password dialog of the screen for the certificate's prompt, the scripted dialogs for the rest.
class SenhaNaTela : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& p) override {
        return p.tipo == TipoDialogo::PedeSenha ? tela_.Mostra(p) : Roteiro().Mostra(p);
    }

private:
    ProvedorDialogosQt tela_;
};

struct ComSenhaNaTela {
    ComSenhaNaTela() : anterior(InstalaProvedorDialogos(std::make_shared<SenhaNaTela>())) {}
    ~ComSenhaNaTela() { InstalaProvedorDialogos(anterior); }
    std::shared_ptr<ProvedorDialogos> anterior;
};

void EscolheNoSeletor(const TUtilNFe& nfe, const QString& nome) {
    RespostaDialogo escolha;
    escolha.confirmado = true;
    escolha.opcao = static_cast<int>(nfe.ListaCertificados().indexOf(nome)) + 1;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha);
}

// A certificate's password is case-sensitive: typed in the password dialog, it keeps its case.
TEST_F(BibliotecaNFe, SenhaComMinusculasDigitadaAbreOCertificado) {
    CriaCertificadoTeste(QStringLiteral("misto"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(100), QStringLiteral("AbC-123xyz"));
    ComSenhaNaTela tela;
    TUtilNFe nfe;
    QString nome, mensagem;
    EscolheNoSeletor(nfe, QStringLiteral("misto"));
    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        QTest::keyClicks(f->edtSenha, QStringLiteral("AbC-123xyz"));
        EXPECT_EQ(f->edtSenha->text(), QStringLiteral("AbC-123xyz"));
        QTest::keyClick(f->edtSenha, Qt::Key_Return);
    });
    EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), CodigoNFe::CertificadoEscolhido)
        << mensagem.toStdString();
    EXPECT_EQ(nome, QStringLiteral("misto"));
    EXPECT_EQ(SenhaCertificado(QStringLiteral("misto")), QStringLiteral("AbC-123xyz"));
}

// A wrong password, a file that is no certificate and an expired certificate are each told for what
// they are; only the wrong password asks again.
TEST_F(BibliotecaNFe, SenhaErradaArquivoIlegivelEVencidoCadaUmComSuaMensagem) {
    CriaCertificadoTeste(QStringLiteral("caixa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(100), QStringLiteral("AbC-123xyz"));
    CriaCertificadoTeste(QStringLiteral("expirado"), CnpjTeste, QDateTime::currentDateTime().addDays(-30),
                         QDateTime::currentDateTime().addDays(-2), QStringLiteral("Vencida9"));
    QFile quebrado(PastaCertificadosTeste() + QStringLiteral("/estragado.pfx"));
    ASSERT_TRUE(quebrado.open(QIODevice::WriteOnly));
    quebrado.write("isto nao e um certificado");
    quebrado.close();
    TUtilNFe nfe;
    const struct {
        const char* nome;
        const char* senha; // typed; null: not asked
        int codigo;
        QString mensagem;
    } casos[] = {
        {"caixa", "ABC-123XYZ", CodigoNFe::SenhaInvalida,
         QStringLiteral("Senha do certificado digital inválida.")},
        {"estragado", nullptr, CodigoNFe::CertificadoIlegivel,
         QStringLiteral("O arquivo do certificado digital não pôde ser lido: ") + quebrado.fileName() +
             QStringLiteral("\r\rO arquivo não é um certificado PKCS#12 (.pfx) ou está danificado")},
        {"expirado", "Vencida9", CodigoNFe::CertificadoExpirado,
         QStringLiteral("O certificado digital \"expirado\" venceu em ") +
             HoraDaEmpresa(QDateTime::currentDateTimeUtc().addDays(-2))
                 .toString(QStringLiteral("dd/MM/yyyy"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EscolheNoSeletor(nfe, QLatin1String(c.nome));
        if (c.senha) Roteiro().RespondeTexto(TipoDialogo::PedeSenha, QLatin1String(c.senha));
        QString nome, mensagem;
        EXPECT_EQ(nfe.SelecionaCertificado(nome, mensagem), c.codigo);
        EXPECT_TRUE(mensagem.startsWith(c.mensagem)) << mensagem.toStdString();
        EXPECT_TRUE(nome.isEmpty());
        EXPECT_FALSE(Roteiro().Pendentes());
        // a refused certificate never keeps the password typed for it
        EXPECT_TRUE(SenhaCertificado(QLatin1String(c.nome)).isEmpty());
    }
    EXPECT_TRUE(Roteiro().Mostrados().back().manterCaixa);
}

// The sends, cancellations and disablements all call the authority through one routine: its failures
// are told in Portuguese, by their cause, in words alone.
TEST_F(BibliotecaNFe, FalhaDeComunicacaoDitaEmPortugues) {
    const struct {
        const char* endereco;
        const char* causa;
    } casos[] = {
        // nothing listens on port 1 of this machine
        {"https://127.0.0.1:1/ws/NFeStatusServico4",
         "o servidor não aceitou a conexão (fora do ar ou bloqueado)."},
        {"https://sefaz-que-nao-existe.invalid/ws/NFeStatusServico4",
         "endereço não encontrado (verifique o endereço e a conexão com a internet)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco);
        ConfiguraInstalacao(QStringLiteral("NFeEnderecos/BA_55_2_NFeStatusServico4"),
                            QLatin1String(c.endereco));
        TUtilNFe nfe;
        QString resposta, resultado, mensagem;
        EXPECT_FALSE(nfe.ChamaServico(QStringLiteral("BA"), 2, QStringLiteral("NFeStatusServico4"),
                                      QStringLiteral("empresa"), QStringLiteral("<consStatServ/>"), resposta,
                                      resultado, mensagem));
        // the words end the message: no library's number ("(código 7)") after them
        EXPECT_EQ(mensagem, QStringLiteral("Falha na comunicação com ") + QLatin1String(c.endereco) +
                                QStringLiteral(": ") + QString::fromUtf8(c.causa));
        for (const char* ingles : {"Could", "resolve", "connect", "host"})
            EXPECT_FALSE(mensagem.contains(QLatin1String(ingles), Qt::CaseInsensitive))
                << mensagem.toStdString();
    }
    ConfiguraInstalacao(QStringLiteral("NFeEnderecos/BA_55_2_NFeStatusServico4"), {});
}

TEST_F(BibliotecaNFe, ConsultaPorSoap12ComOCertificado) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.tipo = "application/soap+xml; charset=utf-8";
        r.corpo =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>100</cStat>"
            "<xMotivo>Autorizado o uso da NF-e</xMotivo><protNFe><infProt><nProt>129240000000001</nProt>"
            "<dhRecbto>2024-03-05T10:00:00-03:00</dhRecbto></infProt></protNFe></retConsSitNFe></"
            "nfeResultMsg>"
            "</soap:Body></soap:Envelope>";
        return r;
    });
    ConfiguraInstalacao(QStringLiteral("NFeEnderecos/BA_55_2_NFeConsultaProtocolo4"),
                        servidor.Endereco() + "/consulta");
    TUtilNFe nfe;
    QString dados, retorno, mensagem;
    const QString chave = QStringLiteral("29240312345678000195550010000001241000004568");
    EXPECT_EQ(nfe.ConsultaNF2G(QStringLiteral("BA"), 2, QStringLiteral("empresa"), QStringLiteral("4.00"),
                               dados, retorno, mensagem, chave),
              100);
    EXPECT_EQ(ValorTagXML(retorno, QStringLiteral("nProt")), QStringLiteral("129240000000001"));
    EXPECT_EQ(mensagem, QStringLiteral("100 - Autorizado o uso da NF-e"));
    ASSERT_EQ(servidor.Pedidos().size(), 1u);
    const PedidoHttp pedido = servidor.Pedidos().front();
    EXPECT_EQ(pedido.caminho, QByteArray("/consulta"));
    EXPECT_TRUE(pedido.cabecalhos.value("content-type").startsWith("application/soap+xml"));
    EXPECT_TRUE(pedido.corpo.contains("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                      "NFeConsultaProtocolo4\"><consSitNFe"));
    EXPECT_TRUE(pedido.corpo.contains("<chNFe>" + chave.toUtf8() + "</chNFe>"));

    // no address for the authority: nothing sent, the failure code
    EXPECT_EQ(nfe.ConsultaNF2G(QStringLiteral("XX"), 2, QStringLiteral("empresa"), QStringLiteral("4.00"),
                               dados, retorno, mensagem, chave),
              CodigoNFe::FalhaComunicacao);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("não configurado")));
}

TEST_F(BibliotecaNFe, ServidorForaDoArEhFalha) {
    ConfiguraInstalacao(QStringLiteral("NFeEnderecos/BA_55_2_NFeStatusServico4"),
                        QStringLiteral("http://127.0.0.1:%1/").arg(PortaFechada()));
    TUtilNFe nfe;
    QString dados, retorno, mensagem;
    nfe.StatusServico2G(QStringLiteral("BA"), QStringLiteral("BA"), 2, QStringLiteral("empresa"),
                        QStringLiteral("4.00"), dados, retorno, mensagem);
    EXPECT_TRUE(retorno.isEmpty());
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Falha na comunicação")));
    EXPECT_TRUE(dados.contains(QStringLiteral("<cUF>29</cUF>")));
}

TEST_F(BibliotecaNFe, DocumentoCompactadoDaDistribuicao) {
    const QByteArray xml = "<resNFe><chNFe>1</chNFe></resNFe>";
    QByteArray gz(256, '\0');
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.constData()));
    z.avail_in = static_cast<uInt>(xml.size());
    z.next_out = reinterpret_cast<Bytef*>(gz.data());
    z.avail_out = static_cast<uInt>(gz.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    gz.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    TUtilNFe nfe;
    QString numero, mensagem;
    EXPECT_EQ(nfe.DescompactaDoc(QString::fromLatin1(gz.toBase64()), numero, mensagem),
              QString::fromUtf8(xml));
    EXPECT_EQ(numero, QString::number(xml.size()));
    EXPECT_TRUE(nfe.DescompactaDoc(QStringLiteral("bmFvIGVoIGd6aXA="), numero, mensagem).isEmpty());
    EXPECT_FALSE(mensagem.isEmpty());
}

TEST(CnpjDoCertificado, TitularIcpBrasil) {
    EXPECT_EQ(CnpjDoTitular(QStringLiteral("EMPRESA LTDA:12345678000195")), QStringLiteral("12345678000195"));
    EXPECT_EQ(CnpjDoTitular(QStringLiteral("EMPRESA 12345678000195 LTDA")), QStringLiteral("12345678000195"));
    EXPECT_EQ(CnpjDoTitular(QStringLiteral("SEM DOCUMENTO")), QString{});
}

} // namespace

TEST_F(BibliotecaNFe, PastaDeSchemasPadraoEAQueVemComOPrograma) {
    const QString junto = plataforma::ArquivoPastaExecutavel(QStringLiteral("schemas"));
    ApagaPastaTeste(junto);
    ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), {});
    // A copy without the shipped packages validates nothing, as before.
    EXPECT_EQ(LeConfiguracaoNFe().pastaSchemas, QString());
    ASSERT_TRUE(QDir().mkpath(junto));
    EXPECT_EQ(LeConfiguracaoNFe().pastaSchemas, junto);
    // The installation file still wins.
    ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
    EXPECT_EQ(LeConfiguracaoNFe().pastaSchemas, CaminhoSchemasOficiais());
    ApagaPastaTeste(junto);
}
