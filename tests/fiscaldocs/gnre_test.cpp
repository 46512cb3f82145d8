#include "fiscaldocs/gnre.h"

#include "core/arquivostexto.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "fiscaldocs/utilnfe.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/gnre_portal_local.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/schema_gnre_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <map>
#include <memory>
#include <vector>

namespace {

QString Chave(int numero) {
    return QStringLiteral("29240312345678000195550010%1").arg(numero, 18, 10, QLatin1Char('0'));
}

// The text of the first <tag>…</tag> (attributes allowed); empty when absent.
QString Valor(const QString& xml, const QString& tag) {
    const qsizetype i = xml.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    const qsizetype j = i >= 0 ? i : xml.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '));
    if (j < 0) return {};
    const qsizetype ini = xml.indexOf(QLatin1Char('>'), j) + 1;
    return xml.mid(ini, xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), ini) - ini);
}

bool Tem(const QString& xml, const QString& trecho) {
    return xml.contains(trecho);
}

const QDateTime Dia5(QDate(2024, 3, 5), QTime(10, 0));

class GnreTeste : public BancoNFe {
protected:
    void SetUp() override {
        BancoNFe::SetUp();
        for (const char* t : {"NOTAS_C101", "NOTAS_DEST", "CONFIG", "TA_CIDADE"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
        ExecutaTeste(QStringLiteral("insert into CONFIG(PRO_CNPJ,PRO_UF,PRO_NOME,PRO_LOGRADOURO,PRO_NUMERO,"
                                    "PRO_COMPLEMENTO,PRO_BAIRRO,PRO_MUNICIPIO,PRO_CEP)values('%1','BA',"
                                    "'EMPRESA TESTE DE INFORMÁTICA & CIA LTDA',' AVENIDA SETE DE SETEMBRO ',"
                                    "'120 ','SALA 2','CENTRO','Salvador','40060001')")
                         .arg(CnpjTeste));
        ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(2927408,'BA','SALVADOR')");
        ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(3550308,'SP','SALVADOR')");
        ApagaPastaTeste(plataforma::MapeiaCaminho(PastaGnre));
        preparadas.clear();
        pendentes.clear();
        ExecutaTeste("delete from GNRE_CONFIG_UF");
        // the portal is asked with the company's certificate, valid on the notes' days
        InstalaCertificadoEmpresaTeste();
        CriaCertificadoTeste(QStringLiteral("empresa"), CNPJEmpresa,
                             QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                             QDateTime::currentDateTime().addDays(365));
        // The batches are made on the notes' day, before 10:00 on the company's wall clock: no guide is
        // late unless a test says so.
        instanteAntes_ = InstanteAtual;
        Agora(QDateTime(Dia5.date(), QTime(8, 0), QTimeZone(QByteArrayLiteral("America/Bahia"))));
        // The states the tests sell to, each revenue as a plain configuration (the note's number, the
        // recipient, the principal, the fund in a guide of its own); RJ as its captured answers say.
        portal_ = std::make_unique<PortalGnreLocal>();
        for (const char* uf : {"SP", "MT", "PB", "AP", "PE", "MA", "PR", "RN", "GO"})
            for (const char* receita : {"100102", "100129"})
                portal_->Responde(
                    QLatin1String(uf), QLatin1String(receita),
                    PortalGnreLocal::Configuracao(QLatin1String(uf), QLatin1String(receita), Simples()));
        anterior_ = InstalaPartilhaNotaGnre([](int not_id) -> std::optional<PartilhaGnre> {
            preparadas.push_back(not_id);
            auto p = pendentes.find(not_id);
            if (p == pendentes.end()) return std::nullopt;
            return PartilhaGnre{Moeda::DeDouble(p->second.first), Moeda::DeDouble(p->second.second)};
        });
    }
    void TearDown() override {
        portal_.reset();
        InstanteAtual = instanteAntes_;
        InstalaPartilhaNotaGnre(anterior_);
        BancoNFe::TearDown();
    }

    // A confirmed note to an unregistered consumer; `partilha` false leaves the sharing row to the
    // preparation step.
    static void Nota(int id, int numero, const QString& uf, const QDateTime& dh, double fundo, double icms,
                     const QString& documento = QStringLiteral("12345678909"), bool partilha = true,
                     const QString& ie = QStringLiteral("ISENTO"),
                     const QString& situacao = QStringLiteral("N"), bool cancelada = false) {
        ExecutaTeste(QStringLiteral("insert into NOTAS(NOT_ID,NOT_NUM,NOT_UF,NOT_DH,NOT_CHAVE_NFE,CF_IE,"
                                    "NOT_SITUACAO,NOT_DH_C)values(%1,%2,'%3','%4','%5','%6','%7',%8)")
                         .arg(id)
                         .arg(numero)
                         .arg(uf, dh.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), Chave(numero), ie,
                              situacao,
                              cancelada ? QStringLiteral("'2024-03-06 10:00:00'") : QStringLiteral("null")));
        ExecutaTeste(QStringLiteral("insert into NOTAS_DEST(NOT_ID,DEST_XNOME,DEST_CNPJ_CPF,DEST_CMUN)values("
                                    "%1,'JOSÉ DA CONCEIÇÃO','%2',3550308)")
                         .arg(id)
                         .arg(documento));
        if (partilha)
            ExecutaTeste(
                QStringLiteral("insert into NOTAS_C101(NOT_ID,NOT_VL_FPC_UF_DEST,NOT_VL_ICMS_UF_DEST,"
                               "NOT_VL_ICMS_UF_REM)values(%1,%2,%3,0)")
                    .arg(id)
                    .arg(fundo)
                    .arg(icms));
        else
            pendentes[id] = {fundo, icms};
    }

    static void Agora(const QDateTime& instante) {
        DataHoraServidor = instante;
        const QDateTime utc = instante.toUTC();
        InstanteAtual = [utc] { return utc; };
    }
    // A revenue's flags in the layout's order: the note's number as origin, the recipient, the principal,
    // dates, no fund inside, nothing else; `fecp` the fund inside (S), `extras` further children before
    // aceitaPgPix.
    static QString Simples(const QString& documento = QStringLiteral("10"),
                           const QString& fecp = QStringLiteral("N"),
                           const QString& valor = QStringLiteral("P"),
                           const QString& referencia = QStringLiteral("N"),
                           const QString& destinatario = QStringLiteral("S"),
                           const QString& antes = QString(), const QString& extras = QString()) {
        // `antes` in the place of the detail and the product, when given
        return (antes.isEmpty()
                    ? QStringLiteral(
                          "<exigeDetalhamentoReceita campo=\"detalhamentoReceita\">N"
                          "</exigeDetalhamentoReceita><exigeProduto campo=\"produto\">N</exigeProduto>")
                    : antes) +
               QStringLiteral("<exigePeriodoReferencia campo=\"referencia\">") + referencia +
               QStringLiteral("</exigePeriodoReferencia><valorExigido>") + valor +
               QStringLiteral(
                   "</valorExigido><exigeDocumentoOrigem campo=\"documentoOrigem\">S</exigeDocumentoOrigem>"
                   "<tiposDocumentosOrigem campo=\"documentoOrigem\"><tipoDocumentoOrigem><codigo>") +
               documento +
               QStringLiteral(
                   "</codigo><descricao>DOCUMENTO</descricao></tipoDocumentoOrigem></tiposDocumentosOrigem>"
                   "<exigeContribuinteDestinatario>") +
               destinatario +
               QStringLiteral("</exigeContribuinteDestinatario><exigeDataPagamento campo=\"dataPagamento\">S"
                              "</exigeDataPagamento><exigeValorFecp campo=\"valor\">") +
               fecp + QStringLiteral("</exigeValorFecp>") +
               (extras.isEmpty()
                    ? QStringLiteral(
                          "<exigeCamposAdicionais campo=\"camposExtras\">N</exigeCamposAdicionais>")
                    : extras) +
               QStringLiteral("<aceitaPgPix>N</aceitaPgPix>");
    }

    static void Opcao(int n, const QString& contem = {}) {
        Roteiro().Responde(TipoDialogo::EscolheOpcao, {true, n}, contem);
    }
    // "Um período" from `inicio` to `fim` (the proposals when invalid), every state or `uf`.
    static void Periodo(const QDateTime& inicio, const QDateTime& fim, const QString& uf = {}) {
        Opcao(1, QStringLiteral("Escolha a opção:"));
        RespostaDialogo r{true};
        r.data1 = inicio;
        Roteiro().Responde(TipoDialogo::PedeDataHora, r, QStringLiteral("Determine a data INICIAL:"));
        r.data1 = fim;
        Roteiro().Responde(TipoDialogo::PedeDataHora, r, QStringLiteral("Determine a data FINAL:"));
        if (uf.isEmpty())
            Roteiro().Cancela(TipoDialogo::EscolheUF,
                              QStringLiteral("Escolha o estado (cancelar para todos):"));
        else
            Roteiro().RespondeTexto(TipoDialogo::EscolheUF, uf);
    }
    static void Marco() {
        Periodo(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    }
    static QString Mensagem(int arquivos) {
        // The real folder, as the user finds it on this machine.
        return QStringLiteral("Gerado na pasta \"") +
               plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\gnre")) +
               QStringLiteral("/\"\r\rNúmero de arquivos: ") + QString::number(arquivos);
    }

    // Runs the routine expecting the final message with `arquivos` files; the files' texts.
    static QStringList Gera(int arquivos) {
        Roteiro().EsperaMensagem(Mensagem(arquivos));
        GeraXmlLoteGnre();
        EXPECT_EQ(Roteiro().Mensagens().value(0), Mensagem(arquivos));
        return Arquivos();
    }
    static QStringList Arquivos() {
        QStringList textos;
        for (int n = 1; QFile::exists(plataforma::MapeiaCaminho(ArquivoLoteGnre(n))); ++n) {
            QStringList linhas;
            CarregaArquivoLista(ArquivoLoteGnre(n), linhas);
            textos << linhas.join(QString());
        }
        return textos;
    }
    static QStringList Guias(const QString& lote) {
        QStringList guias = lote.split(QStringLiteral("<TDadosGNRE "));
        guias.removeFirst();
        return guias;
    }
    static QString ErrosSchema(const QString& xml) {
        QString erros;
        if (TUtilNFe().ValidaXML(xml, SchemaLoteGnre(), erros)) return {};
        return erros.isEmpty() ? QStringLiteral("inválido") : erros;
    }

    static inline std::vector<int> preparadas;
    static inline std::map<int, std::pair<double, double>> pendentes;

    std::unique_ptr<PortalGnreLocal> portal_;

private:
    PartilhaNotaGnre anterior_;
    std::function<QDateTime()> instanteAntes_;
};

TEST_F(GnreTeste, LoteDeDoisEstadosValidaNoSchemaComValoresExatos) {
    Nota(1, 501, QStringLiteral("SP"), Dia5, 10.5, 42.13);
    Nota(2, 502, QStringLiteral("MT"), Dia5.addDays(1), 5, 20, QStringLiteral("12345678000195"));
    // not selected: registered recipient, open, cancelled, abroad, another month
    Nota(3, 503, QStringLiteral("SP"), Dia5, 1, 1, QStringLiteral("12345678909"), true,
         QStringLiteral("123456"));
    Nota(4, 504, QStringLiteral("SP"), Dia5, 1, 1, QStringLiteral("12345678909"), true,
         QStringLiteral("ISENTO"), QStringLiteral("O"));
    Nota(5, 505, QStringLiteral("SP"), Dia5, 1, 1, QStringLiteral("12345678909"), true,
         QStringLiteral("ISENTO"), QStringLiteral("N"), true);
    Nota(6, 506, QStringLiteral("EX"), Dia5, 1, 1);
    Nota(7, 507, QStringLiteral("SP"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 1, 1);
    Marco();
    const QStringList lotes = Gera(1);
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_EQ(ErrosSchema(lotes[0]), QString());
    EXPECT_TRUE(lotes[0].startsWith(
        QStringLiteral("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>")));
    EXPECT_TRUE(lotes[0].endsWith(QStringLiteral("</guias></TLote_GNRE>")));
    const QStringList g = Guias(lotes[0]);
    ASSERT_EQ(g.size(), 4);

    // SP: the ICMS, then the poverty fund in its own guide (the state takes it so), both with the recipient
    EXPECT_EQ(Valor(g[0], QStringLiteral("ufFavorecida")), QStringLiteral("SP"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("receita")), QStringLiteral("100102"));
    EXPECT_FALSE(Tem(g[0], QStringLiteral("detalhamentoReceita")));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<documentoOrigem tipo=\"10\">501</documentoOrigem>")));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<valor tipo=\"11\">42.13</valor>")));
    EXPECT_EQ(Valor(g[0], QStringLiteral("valorGNRE")), QStringLiteral("42.13"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("dataVencimento")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("dataPagamento")), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<contribuinteDestinatario><identificacao><CPF>12345678909</CPF>"
                                         "</identificacao><razaoSocial>JOSE DA CONCEICAO</razaoSocial>"
                                         "<municipio>50308</municipio></contribuinteDestinatario>")));
    EXPECT_FALSE(Tem(g[0], QStringLiteral("referencia")));
    EXPECT_FALSE(Tem(g[0], QStringLiteral("camposExtras")));
    EXPECT_EQ(Valor(g[1], QStringLiteral("receita")), QStringLiteral("100129"));
    EXPECT_TRUE(Tem(g[1], QStringLiteral("<valor tipo=\"11\">10.50</valor>")));
    EXPECT_EQ(Valor(g[1], QStringLiteral("valorGNRE")), QStringLiteral("10.50"));
    EXPECT_TRUE(Tem(g[1], QStringLiteral("<CPF>12345678909</CPF>")));

    // the issuer as the company's record gives it
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<contribuinteEmitente><identificacao><CNPJ>") + CnpjTeste +
                              QStringLiteral("</CNPJ></identificacao>")));
    EXPECT_EQ(Valor(g[0], QStringLiteral("endereco")),
              QStringLiteral("AVENIDA SETE DE SETEMBRO, 120, SALA 2, CENTRO"));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<municipio>27408</municipio><uf>BA</uf><cep>40060001</cep>")));
    EXPECT_TRUE(Valor(g[0], QStringLiteral("razaoSocial"))
                    .startsWith(QStringLiteral("EMPRESA TESTE DE INFORMATICA")));

    // MT: due on its own day, the recipient by its CNPJ
    EXPECT_EQ(Valor(g[2], QStringLiteral("receita")), QStringLiteral("100102"));
    EXPECT_EQ(Valor(g[2], QStringLiteral("valorGNRE")), QStringLiteral("20.00"));
    EXPECT_EQ(Valor(g[2], QStringLiteral("dataVencimento")), QStringLiteral("2024-03-06"));
    EXPECT_TRUE(Tem(g[2], QStringLiteral("<CNPJ>12345678000195</CNPJ></identificacao><razaoSocial>JOSE")));
    EXPECT_EQ(Valor(g[3], QStringLiteral("receita")), QStringLiteral("100129"));
    EXPECT_EQ(Valor(g[3], QStringLiteral("valorGNRE")), QStringLiteral("5.00"));
}

// Only a document owes the destination's share: an own NF-e denied (COD_SIT 04), its number voided (05),
// or never authorised (confirmed, sent without answer, being sent) never became one, and gets no guide
// (EC 87/2015: the DIFAL is due on the operation the document states; Ajuste SINIEF 07/2005, cláusula
// sétima: an NF-e is valid from its authorisation).
TEST_F(GnreTeste, SoNotasAutorizadasTemGuias) {
    const struct {
        int status;
        bool guia;
    } casos[] = {{3, true}, {8, false}, {9, false}, {1, false}, {2, false}, {4, false}};
    int numero = 950;
    for (const auto& c : casos) {
        ++numero;
        Nota(numero, numero, QStringLiteral("SP"), Dia5, 0, 3);
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_LAN_EMI='E',NOT_STATUS_XML=%1 where NOT_ID=%2")
                         .arg(c.status)
                         .arg(numero));
    }
    Marco();
    const QStringList lotes = Gera(1);
    ASSERT_EQ(lotes.size(), 1);
    const QStringList g = Guias(lotes[0]);
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<documentoOrigem tipo=\"10\">951</documentoOrigem>")))
        << g[0].toStdString();
}

// A consumer without registration, blank or "isento" as typed, is as unregistered as "ISENTO": its note
// owes the destination's share and gets its guides.
TEST_F(GnreTeste, DestinatarioSemInscricaoEmQualquerGrafiaTemGuias) {
    Nota(1, 501, QStringLiteral("SP"), Dia5, 10.5, 42.13, QStringLiteral("12345678909"), true, QString());
    Nota(2, 502, QStringLiteral("SP"), Dia5, 1, 2, QStringLiteral("12345678909"), true,
         QStringLiteral("isento"));
    Marco();
    const QStringList lotes = Gera(1);
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_EQ(Guias(lotes[0]).size(), 4);
}

// Each guide is built from what the destination state's configuration asks of that revenue (GnreConfigUF):
// the document of origin (the key, 24 or 22, else the number, 10), detail, product, reference, the values'
// kinds (11/21, the fund's 12/22 inside the ICMS guide where the state takes it so), the recipient, the
// extra fields the note answers; where the configuration asks what the note can't answer, no guide is
// invented and the batch says which note, state and revenue, and why. It used to be one fixed shape.
TEST_F(GnreTeste, GuiaSegueAConfiguracaoDoEstado) {
    const QString chave = Chave(601);
    const QString extraChave = QStringLiteral(
        "<exigeCamposAdicionais campo=\"camposExtras\">S</exigeCamposAdicionais><camposAdicionais>"
        "<campoAdicional campo=\"campoExtra\"><obrigatorio>S</obrigatorio><codigo>99</codigo>"
        "<tipo>T</tipo><titulo>Chave de Acesso da NF-e</titulo></campoAdicional>"
        "<campoAdicional campo=\"campoExtra\"><obrigatorio>N</obrigatorio><codigo>98</codigo>"
        "<tipo>T</tipo><titulo>Observacao</titulo></campoAdicional></camposAdicionais>");
    const QString extraData = QStringLiteral(
        "<exigeCamposAdicionais campo=\"camposExtras\">S</exigeCamposAdicionais><camposAdicionais>"
        "<campoAdicional campo=\"campoExtra\"><obrigatorio>S</obrigatorio><codigo>117</codigo>"
        "<tipo>D</tipo><titulo>Data de Emissao</titulo></campoAdicional></camposAdicionais>");
    const QString extraOutro = QStringLiteral(
        "<exigeCamposAdicionais campo=\"camposExtras\">S</exigeCamposAdicionais><camposAdicionais>"
        "<campoAdicional campo=\"campoExtra\"><obrigatorio>S</obrigatorio><codigo>55</codigo>"
        "<tipo>T</tipo><titulo>Inscricao Municipal</titulo></campoAdicional></camposAdicionais>");
    const QString produtos =
        QStringLiteral("<exigeProduto campo=\"produto\">S</exigeProduto><produtos><produto>"
                       "<codigo>89</codigo><descricao>A</descricao></produto><produto><codigo>"
                       "90</codigo><descricao>B</descricao></produto></produtos>");
    const QString semDetalhe = QStringLiteral(
        "<exigeDetalhamentoReceita campo=\"detalhamentoReceita\">N</exigeDetalhamentoReceita>");
    const QString umProduto =
        QStringLiteral("<exigeProduto campo=\"produto\">S</exigeProduto><produtos><produto>"
                       "<codigo>89</codigo><descricao>A</descricao></produto></produtos>");
    const QString detalhe =
        QStringLiteral("<exigeDetalhamentoReceita campo=\"detalhamentoReceita\">S"
                       "</exigeDetalhamentoReceita><detalhamentosReceita><detalhamentoReceita>"
                       "<codigo>000055</codigo><descricao>D</descricao></detalhamentoReceita>"
                       "</detalhamentosReceita>");
    const QString periodo =
        QStringLiteral("<exigeProduto campo=\"produto\">N</exigeProduto>"
                       "<exigePeriodoReferencia campo=\"referencia\">S</exigePeriodoReferencia>"
                       "<exigePeriodoApuracao campo=\"periodo\">S</exigePeriodoApuracao>"
                       "<periodosApuracao><periodoApuracao><codigo>0</codigo><descricao>Mensal"
                       "</descricao></periodoApuracao></periodosApuracao>");
    struct Caso {
        const char* nome;
        QString icms;      // the 100102 configuration's flags
        QString fundo;     // the 100129's; empty: the state doesn't offer it
        double vFundo;     // the note's fund
        QStringList guias; // fragments each guide holds, in order, "|"-separated
        QStringList fora;  // fragments no guide holds
        QString recusa;    // what the final message says of a guide not made
    };
    const std::vector<Caso> casos{
        {"a chave da NF-e como origem",
         Simples(QStringLiteral("22")),
         {},
         0,
         {QStringLiteral("<documentoOrigem tipo=\"22\">") + chave + QStringLiteral("</documentoOrigem>")},
         {},
         {}},
        {"a chave de um DF-e como origem",
         Simples(QStringLiteral("24")),
         {},
         0,
         {QStringLiteral("<documentoOrigem tipo=\"24\">") + chave},
         {},
         {}},
        {"o fundo dentro da guia do ICMS",
         Simples(QStringLiteral("10"), QStringLiteral("S")),
         {},
         1.11,
         {QStringLiteral("<valor tipo=\"11\">7.77</valor><valor tipo=\"12\">1.11</valor>|<valorGNRE>8.88")},
         {QStringLiteral("100129")},
         {}},
        {"o fundo na sua guia",
         Simples(),
         Simples(),
         1.11,
         {QStringLiteral("<receita>100102</receita>|<valor tipo=\"11\">7.77</valor>"),
          QStringLiteral("<receita>100129</receita>|<valor tipo=\"11\">1.11</valor>")},
         {QStringLiteral("tipo=\"12\"")},
         {}},
        {"o valor total",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("T")),
         {},
         0,
         {QStringLiteral("<valor tipo=\"21\">7.77</valor>")},
         {QStringLiteral("tipo=\"11\"")},
         {}},
        {"referência mensal e detalhamento",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("S"),
                 QStringLiteral("S"), detalhe + periodo),
         {},
         0,
         {QStringLiteral(
             "<detalhamentoReceita>000055</detalhamentoReceita>|<referencia><periodo>0</periodo><mes>03"
             "</mes><ano>2024</ano></referencia>")},
         {},
         {}},
        {"um produto só",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("S"), semDetalhe + umProduto),
         {},
         0,
         {QStringLiteral("<produto>89</produto>")},
         {},
         {}},
        {"sem destinatário",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("N")),
         {},
         0,
         {QStringLiteral("<valorGNRE>7.77")},
         {QStringLiteral("contribuinteDestinatario")},
         {}},
        {"campos extras da chave e da data",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("S"), {}, extraChave),
         {},
         0,
         {QStringLiteral("<campoExtra><codigo>99</codigo><valor>") + chave},
         {QStringLiteral("<codigo>98")},
         {}},
        {"campo extra de data",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("S"), {}, extraData),
         {},
         0,
         {QStringLiteral("<campoExtra><codigo>117</codigo><valor>2024-03-05</valor>")},
         {},
         {}},
        {"vários produtos",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("S"), semDetalhe + produtos),
         {},
         0,
         {},
         {},
         QStringLiteral("Nota 601 (PB), receita 100102: o estado pede o produto e oferece vários "
                        "(89, 90), que o programa não escolhe.")},
        {"campo extra que a nota não responde",
         Simples(QStringLiteral("10"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("N"),
                 QStringLiteral("S"), {}, extraOutro),
         {},
         0,
         {},
         {},
         QStringLiteral("o estado pede o campo extra 55 (Inscricao Municipal), que a nota não responde")},
        {"origem que não é a NF-e",
         Simples(QStringLiteral("04")),
         {},
         0,
         {},
         {},
         QStringLiteral("o estado não aceita a NF-e como documento de origem (tipos 04)")},
        {"o fundo sem guia no estado",
         Simples(),
         {},
         1.11,
         {QStringLiteral("<receita>100102</receita>")},
         {},
         QStringLiteral("Nota 601 (PB), receita 100129: o estado não oferece essa receita no portal GNRE")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from NOTAS_C101");
        ExecutaTeste("delete from NOTAS_DEST");
        ExecutaTeste("delete from NOTAS");
        ExecutaTeste("delete from GNRE_CONFIG_UF");
        portal_->Responde(
            QStringLiteral("PB"), QStringLiteral("100102"),
            PortalGnreLocal::Configuracao(QStringLiteral("PB"), QStringLiteral("100102"), c.icms));
        portal_->Responde(
            QStringLiteral("PB"), QStringLiteral("100129"),
            c.fundo.isEmpty()
                ? QByteArray("<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>PB"
                             "</uf><situacaoConsulta><codigo>450</codigo><descricao>Consulta realizada"
                             "</descricao></situacaoConsulta></TConfigUf>")
                : PortalGnreLocal::Configuracao(QStringLiteral("PB"), QStringLiteral("100129"), c.fundo));
        Nota(601, 601, QStringLiteral("PB"), Dia5, c.vFundo, 7.77);
        Marco();
        Roteiro().EsperaMensagem(Mensagem(1));
        GeraXmlLoteGnre();
        const QString dito = Roteiro().Mensagens().value(0);
        const QStringList lotes = Arquivos();
        ASSERT_EQ(lotes.size(), 1);
        const QStringList g = Guias(lotes[0]);
        if (!g.isEmpty()) EXPECT_EQ(ErrosSchema(lotes[0]), QString());
        ASSERT_EQ(g.size(), c.guias.size()) << lotes[0].toStdString() << dito.toStdString();
        for (qsizetype i = 0; i < g.size(); ++i)
            for (const QString& t : c.guias[i].split(u'|'))
                EXPECT_TRUE(Tem(g[i], t)) << t.toStdString() << "\n" << g[i].toStdString();
        for (const QString& t : c.fora)
            EXPECT_FALSE(Tem(lotes[0], t)) << t.toStdString();
        if (c.recusa.isEmpty())
            EXPECT_FALSE(dito.contains(QStringLiteral("Guias não feitas"))) << dito.toStdString();
        else
            EXPECT_TRUE(dito.contains(QStringLiteral("Guias não feitas:\r")) && dito.contains(c.recusa))
                << dito.toStdString();
        Roteiro().Limpa();
    }
}

// The configuration is asked of the portal when the batch is made, in the published layout, and kept with
// the instant it was read; with the portal away, the one kept is followed; with neither, the batch says
// which note, state and revenue it can't settle and makes no guide for it.
TEST_F(GnreTeste, ConfiguracaoDoPortalGuardadaEUsadaQuandoEleNaoResponde) {
    Nota(611, 611, QStringLiteral("PB"), Dia5, 0, 7.77);
    portal_->Responde(QStringLiteral("PB"), QStringLiteral("100102"),
                      PortalGnreLocal::Configuracao(QStringLiteral("PB"), QStringLiteral("100102"),
                                                    Simples(QStringLiteral("22"))));
    const auto guia = [this](int arquivos) {
        Marco();
        const QStringList lotes = Gera(arquivos);
        return lotes.isEmpty() ? QStringList() : Guias(lotes[0]);
    };
    QStringList g = guia(1);
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<documentoOrigem tipo=\"22\">") + Chave(611)));
    const QString consulta = portal_->UltimaConsulta();
    EXPECT_TRUE(consulta.contains(QStringLiteral("<uf>PB</uf><receita>100102</receita>")))
        << consulta.toStdString();
    QString erros;
    EXPECT_TRUE(TUtilNFe().ValidaXML(
        consulta, CaminhoFontes(QStringLiteral("dados/schemas/gnre/v1/consulta_config_uf_v1.00.xsd")), erros))
        << erros.toStdString();
    EXPECT_EQ(ValorTeste("select count(*) from GNRE_CONFIG_UF where GCU_ID='PB100102' and GCU_UF='PB' and "
                         "GCU_RECEITA='100102' and GCU_DH='2024-03-05 08:00:00'")
                  .toInt(),
              1);
    Roteiro().Limpa();

    // the portal away: the kept configuration
    portal_->Cala();
    const size_t antes = portal_->Consultas();
    g = guia(1);
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<documentoOrigem tipo=\"22\">") + Chave(611)));
    EXPECT_EQ(portal_->Consultas(), antes + 1);
    Roteiro().Limpa();

    // neither: said in words, no guide invented
    ExecutaTeste("delete from GNRE_CONFIG_UF");
    Marco();
    Roteiro().EsperaMensagem(Mensagem(1));
    GeraXmlLoteGnre();
    const QString dito = Roteiro().Mensagens().value(0);
    EXPECT_TRUE(
        dito.contains(QStringLiteral("Guias não feitas:\rNota 611 (PB), receita 100102: não há configuração "
                                     "guardada do estado para essa receita e o portal GNRE não respondeu")))
        << dito.toStdString();
    const QStringList lotes = Arquivos();
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_TRUE(Guias(lotes[0]).isEmpty());
}

// A guide is due as its goods leave (Convênio ICMS 236/2021, cláusula sexta); a batch made later would carry
// a payment past due that owes fine and interest by the state's law, which the program doesn't work out. It
// is never made silently with today's payment date: asked, "não" leaves those notes out and says so; "sim"
// makes them with the exit's due date and the day's payment date. It used to put today in both, or the
// note's day as due and today as paid without a word.
TEST_F(GnreTeste, GuiaVencidaSoComAConcordanciaDoUsuario) {
    Nota(621, 621, QStringLiteral("SP"), Dia5, 0, 7.77);
    Nota(622, 622, QStringLiteral("SP"), QDateTime(QDate(2024, 3, 8), QTime(7, 0)), 0, 3.33);
    Agora(QDateTime(QDate(2024, 3, 8), QTime(9, 0), QTimeZone(QByteArrayLiteral("America/Bahia"))));
    for (bool faz : {false, true}) {
        SCOPED_TRACE(faz);
        Marco();
        Roteiro().RespondeSN(faz,
                             QStringLiteral("1 nota(s) com guia vencida: a guia vence na saída (a nota 621, "
                                            "em 05/03/2024)"));
        Roteiro().EsperaMensagem(Mensagem(1));
        GeraXmlLoteGnre();
        const QString dito = Roteiro().Mensagens().value(0);
        const QStringList lotes = Arquivos();
        ASSERT_EQ(lotes.size(), 1);
        const QStringList g = Guias(lotes[0]);
        QStringList vistos;
        for (const QString& guia : g)
            vistos << Valor(guia, QStringLiteral("valorGNRE")) + u'|' +
                          Valor(guia, QStringLiteral("dataVencimento")) + u'|' +
                          Valor(guia, QStringLiteral("dataPagamento"));
        if (faz)
            EXPECT_EQ(vistos, QStringList({"7.77|2024-03-05|2024-03-08", "3.33|2024-03-08|2024-03-08"}));
        else
            EXPECT_EQ(vistos, QStringList({"3.33|2024-03-08|2024-03-08"}));
        EXPECT_EQ(dito.contains(QStringLiteral("Nota 621 (SP): guia vencida em 05/03/2024, não feita.")),
                  !faz)
            << dito.toStdString();
        Roteiro().Limpa();
    }
}

TEST_F(GnreTeste, CentoEVinteGuiasEmTresArquivos) {
    QDir().mkpath(plataforma::MapeiaCaminho(PastaGnre));
    // batches of an earlier, larger run, and files of the folder that are no batch
    for (const char* nome : {"xmlgnre_2.xml", "xmlgnre_15.xml", "xmlgnre_16.xml", "xmlgnre_120.xml",
                             "xmlgnre_velho.xml", "guias.xml", "xmlgnre_3.txt"})
        SalvaListaArquivo(PastaGnre + QLatin1String(nome), {QStringLiteral("velho")});
    for (int i = 1; i <= 60; ++i)
        Nota(700 + i, 700 + i, QStringLiteral("SP"), Dia5.addSecs(i), 1, 2);
    Marco();
    const QStringList lotes = Gera(3);
    ASSERT_EQ(lotes.size(), 3);
    EXPECT_EQ(Guias(lotes[0]).size(), 50);
    EXPECT_EQ(Guias(lotes[1]).size(), 50);
    EXPECT_EQ(Guias(lotes[2]).size(), 20);
    for (const QString& l : lotes)
        EXPECT_EQ(ErrosSchema(l), QString());
    // guides keep the notes' order across the files
    EXPECT_TRUE(Tem(Guias(lotes[1])[0], QStringLiteral(">726</documentoOrigem>")));
    // only this run's three batches are left to upload
    const QDir pasta(plataforma::MapeiaCaminho(PastaGnre));
    EXPECT_EQ(pasta.entryList({QStringLiteral("xmlgnre_*.xml")}, QDir::Files, QDir::Name),
              QStringList({"xmlgnre_1.xml", "xmlgnre_2.xml", "xmlgnre_3.xml", "xmlgnre_velho.xml"}));
    for (const char* nome : {"guias.xml", "xmlgnre_3.txt"})
        EXPECT_TRUE(pasta.exists(QLatin1String(nome))) << nome;
}

TEST_F(GnreTeste, PeriodoSemNotasGravaUmArquivoSemGuias) {
    Marco();
    const QStringList lotes = Gera(1);
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_EQ(lotes[0],
              QStringLiteral("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>"
                             "</guias></TLote_GNRE>"));
}

TEST_F(GnreTeste, PeriodoPropostoIncluiOFimDoDiaEOEstadoEscolhido) {
    const QDate hoje = HojeEmpresa();
    Nota(801, 801, QStringLiteral("SP"), QDateTime(hoje, QTime(23, 59, 59)), 1, 0);
    Nota(802, 802, QStringLiteral("SP"), QDateTime(hoje.addDays(1), QTime(0, 0)), 1, 0);
    Nota(803, 803, QStringLiteral("MT"), QDateTime(hoje, QTime(12, 0)), 1, 0);
    Periodo({}, {}, QStringLiteral("SP"));
    const QStringList lotes = Gera(1);
    const auto& pedidos = Roteiro().Mostrados();
    ASSERT_GE(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[1].data1, QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(pedidos[2].data1, QDateTime(hoje, QTime(23, 59, 59)));
    ASSERT_EQ(lotes.size(), 1);
    const QStringList g = Guias(lotes[0]);
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(Tem(g[0], QStringLiteral(">801</documentoOrigem>")));
}

// "Uma nota fiscal" is the company's own NF-e of the number: an NFC-e, an entry or another series' note
// of that number is another document. It used to take the latest of them all, whatever its model, so an
// NFC-e hid the interstate NF-e; now several NF-e are asked about by name and none is refused in words.
TEST_F(GnreTeste, UmaNotaAchaANFeDoNumeroPelaChaveDoDocumento) {
    struct Doc {
        int id;
        const char* modelo;
        int serie;
        const char* es;
        const char* lanEmi;
        double fundo;
    };
    struct Caso {
        const char* nome;
        std::vector<Doc> docs;
        int escolha;   // 0: no question expected
        QString valor; // the guide's value; empty: no guide, `recusa` told
        QString recusa;
    };
    const std::vector<Caso> casos{
        {"NFC-e mais recente não esconde a NF-e",
         {{901, "55", 1, "S", "E", 3}, {902, "65", 1, "S", "E", 4}},
         0,
         QStringLiteral("3.00"),
         {}},
        {"nota de entrada do mesmo número não conta",
         {{901, "55", 1, "E", "L", 5}, {902, "55", 1, "S", "E", 6}},
         0,
         QStringLiteral("6.00"),
         {}},
        {"duas séries: pergunta e usa a escolhida",
         {{901, "55", 1, "S", "E", 7}, {902, "55", 2, "S", "E", 8}},
         1,
         QStringLiteral("7.00"),
         {}},
        {"só NFC-e: recusada em palavras",
         {{902, "65", 1, "S", "E", 4}},
         0,
         {},
         QStringLiteral("Nenhum documento encontrado com o número 900.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from NOTAS_C101"));
        ExecutaTeste(QStringLiteral("delete from NOTAS_DEST"));
        ExecutaTeste(QStringLiteral("delete from NOTAS"));
        int dia = 0;
        for (const Doc& d : c.docs) {
            Nota(d.id, 900, QStringLiteral("SP"), Dia5.addDays(dia++), d.fundo, 0);
            ExecutaTeste(QStringLiteral("update NOTAS set NOT_MODELO='%1',NOT_SERIE=%2,NOT_ES='%3',"
                                        "NOT_LAN_EMI='%4',NOT_CHAVE_NFE=null where NOT_ID=%5")
                             .arg(QLatin1String(d.modelo))
                             .arg(d.serie)
                             .arg(QLatin1String(d.es), QLatin1String(d.lanEmi))
                             .arg(d.id));
        }
        ApagaPastaTeste(plataforma::MapeiaCaminho(PastaGnre));
        Opcao(2);
        RespostaDialogo r{true};
        r.valor = 900;
        Roteiro().Responde(TipoDialogo::PedeValor, r, QStringLiteral("Digite o Número da Nota:"));
        if (c.escolha) Opcao(c.escolha, QStringLiteral("Há mais de um documento com o número 900"));
        if (c.valor.isEmpty()) {
            Roteiro().EsperaMensagem(c.recusa);
            GeraXmlLoteGnre();
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{c.recusa});
            EXPECT_TRUE(Arquivos().isEmpty());
            Roteiro().Limpa();
            continue;
        }
        Roteiro().EsperaMensagem(Mensagem(1));
        GeraXmlLoteGnre();
        const QString dito = Roteiro().Mensagens().value(0);
        EXPECT_TRUE(dito.startsWith(Mensagem(1))) << dito.toStdString();
        // The message names the note used.
        EXPECT_TRUE(dito.contains(QStringLiteral("NF-e (55) série 1 nº 900"))) << dito.toStdString();
        if (c.escolha) {
            bool perguntou = false;
            for (const PedidoDialogo& p : Roteiro().Mostrados())
                if (p.texto.contains(QStringLiteral("Há mais de um documento"))) {
                    perguntou = true;
                    ASSERT_EQ(p.opcoes.size(), 2);
                    EXPECT_TRUE(p.opcoes[0].startsWith(QStringLiteral("NF-e (55) série 1 nº 900, saída")));
                    EXPECT_TRUE(p.opcoes[1].startsWith(QStringLiteral("NF-e (55) série 2 nº 900, saída")));
                }
            EXPECT_TRUE(perguntou);
        }
        const QStringList lotes = Arquivos();
        ASSERT_EQ(lotes.size(), 1);
        const QStringList g = Guias(lotes[0]);
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(Valor(g[0], QStringLiteral("valorGNRE")), c.valor);
        // due on the chosen note's own day, the second of each case a day later
        EXPECT_EQ(Valor(g[0], QStringLiteral("dataVencimento")),
                  c.valor == u"6.00" ? QStringLiteral("2024-03-06") : QStringLiteral("2024-03-05"));
        Roteiro().Limpa();
    }
}

TEST_F(GnreTeste, NumeroDeNotaInvalidoRecusadoSemArquivos) {
    for (double numero : {0.0, -5.0, 10000000000000.0}) {
        SCOPED_TRACE(numero);
        Opcao(2);
        RespostaDialogo r{true};
        r.valor = numero;
        Roteiro().Responde(TipoDialogo::PedeValor, r);
        Roteiro().EsperaMensagem(QStringLiteral("Número Inválido."));
        GeraXmlLoteGnre();
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{QStringLiteral("Número Inválido.")});
        EXPECT_TRUE(Arquivos().isEmpty());
        Roteiro().Limpa();
    }
}

// A cancelled question ends the run before anything is written: the earlier batch stays as it was.
TEST_F(GnreTeste, PromptCanceladoEncerraSemArquivosNemMensagem) {
    QDir().mkpath(plataforma::MapeiaCaminho(PastaGnre));
    SalvaListaArquivo(ArquivoLoteGnre(1), {QStringLiteral("velho")});
    Nota(905, 5, QStringLiteral("SP"), Dia5, 1, 0);
    ExecutaTeste("update NOTAS set NOT_MODELO='55',NOT_SERIE=1,NOT_ES='S',NOT_LAN_EMI='E' where NOT_ID=905");
    const std::vector<std::function<void()>> roteiros = {
        [] { Roteiro().Cancela(TipoDialogo::EscolheOpcao); },
        [] {
            Opcao(1);
            Roteiro().Cancela(TipoDialogo::PedeDataHora);
        },
        [] {
            Opcao(2);
            Roteiro().Cancela(TipoDialogo::PedeValor);
        },
    };
    for (const auto& roteiro : roteiros) {
        roteiro();
        GeraXmlLoteGnre();
        EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
        EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("velho")});
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

// A note without its sharing row is guided by the figures worked out from it; the batch, which may be of a
// closed month, stores none (it used to write the row first).
TEST_F(GnreTeste, PartilhaAusenteCalculadaAntesDasGuias) {
    Nota(1001, 1001, QStringLiteral("SP"), Dia5, 2.5, 6.25, QStringLiteral("12345678909"), false);
    Marco();
    const QStringList lotes = Gera(1);
    EXPECT_EQ(preparadas, std::vector<int>{1001});
    EXPECT_EQ(ValorTeste("select count(*) from NOTAS_C101 where NOT_ID=1001").toInt(), 0);
    ASSERT_EQ(lotes.size(), 1);
    const QStringList g = Guias(lotes[0]);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(Valor(g[0], QStringLiteral("valorGNRE")), QStringLiteral("6.25"));
    EXPECT_EQ(Valor(g[1], QStringLiteral("valorGNRE")), QStringLiteral("2.50"));
}

// A sale to a contributor of another state withholding the substitution, by a company without its IE-ST there
// (no IEST on the note): the withholding is paid at each operation by GNRE, the guide going with the goods
// (Convênio ICMS 142/2018, cláusula décima quarta): ICMS Substituição Tributária por Operação (100099),
// with the fund inside it, the NF-e's vFCPST, as RJ takes it (valor tipo 12; tests/gnre_portal). RJ: base 140
// at 22 % less the own 12,00 withholds 18,80, of which the FECP 140 × 2 % = 2,80 (LC 167/2015 (RJ)) and the
// ICMS 16,00.
// Registered there (IEST on the note), or withholding for its own state, it pays the month: no guide.
TEST_F(GnreTeste, SubstituicaoSemInscricaoNoDestinoTemGuiaACadaOperacao) {
    const struct {
        int numero;
        const char* uf;
        const char* iest;
        QStringList guias; // receita=valor
    } casos[] = {
        {1201, "RJ", "", {"100099=18.80"}},
        {1202, "RJ", "77777777", {}},
        {1203, "BA", "", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        Nota(c.numero, c.numero, QLatin1String(c.uf), Dia5, 0, 0, QStringLiteral("33444555000181"), false,
             QStringLiteral("81234567"));
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_ES='S',NOT_V_ICMS_S=18.8,NOT_IEST='%1' where "
                                    "NOT_ID=%2")
                         .arg(QLatin1String(c.iest))
                         .arg(c.numero));
        ExecutaTeste(QStringLiteral(
                         "insert into ITEMNS(ITN_ID,NOT_ID,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST,ITN_BC_ST,"
                         "ITN_VICMS_ST)"
                         "values(%1,%1,'N',6403,100,22,140,18.8)")
                         .arg(c.numero));
        Marco();
        const QStringList lotes = Gera(1);
        ASSERT_EQ(lotes.size(), 1);
        const QStringList g = Guias(lotes[0]);
        if (!g.isEmpty()) EXPECT_EQ(ErrosSchema(lotes[0]).toStdString(), "");
        QStringList guias;
        for (const QString& guia : g)
            guias << Valor(guia, QStringLiteral("receita")) + u'=' + Valor(guia, QStringLiteral("valorGNRE"));
        EXPECT_EQ(guias, c.guias);
        for (const QString& guia : g) {
            EXPECT_EQ(Valor(guia, QStringLiteral("dataVencimento")), QStringLiteral("2024-03-05"));
            EXPECT_TRUE(Tem(guia, QStringLiteral("<documentoOrigem tipo=\"24\">") + Chave(1201)));
            EXPECT_TRUE(
                Tem(guia, QStringLiteral("<valor tipo=\"11\">16.00</valor><valor tipo=\"12\">2.80</valor>")));
            EXPECT_TRUE(Tem(guia, QStringLiteral("<CNPJ>33444555000181</CNPJ>")));
        }
        ExecutaTeste(QStringLiteral("delete from ITEMNS where NOT_ID=%1").arg(c.numero));
        ExecutaTeste(QStringLiteral("delete from NOTAS_DEST where NOT_ID=%1").arg(c.numero));
        ExecutaTeste(QStringLiteral("delete from NOTAS where NOT_ID=%1").arg(c.numero));
        Roteiro().Limpa();
    }
}

TEST_F(GnreTeste, EstadosPagosSemGuiaPelaEmpresaSaoPulados) {
    InterruptorTeste lista(QStringLiteral("GnreSemGuias2"), CnpjTeste);
    Nota(1101, 1101, QStringLiteral("SP"), Dia5, 1, 1);
    Nota(1102, 1102, QStringLiteral("MT"), Dia5, 1, 0);
    Marco();
    const QStringList lotes = Gera(1);
    ASSERT_EQ(lotes.size(), 1);
    const QStringList g = Guias(lotes[0]);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(Valor(g[0], QStringLiteral("ufFavorecida")), QStringLiteral("MT"));
}

// The batch's folder that can't be made (a file in its place, a read-only disk): the user is told which
// folder and the real cause, never "Gerado" nor a folder said to be missing.
TEST_F(GnreTeste, FalhaDeGravacaoAvisadaSemMensagemDeSucesso) {
    const QString pasta = plataforma::MapeiaCaminho(PastaGnre);
    const struct {
        const char* caso;
        bool somenteLeitura; // else a file where the folder should be
        const char* causa;
    } casos[] = {
        {"arquivo no lugar da pasta", false, "Uma parte do caminho não é uma pasta."},
        {"disco somente leitura", true, "A pasta não permite gravação."},
    };
    Nota(1201, 1201, QStringLiteral("SP"), Dia5, 1, 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::unique_ptr<DiscoPequeno> disco;
        if (c.somenteLeitura) {
            disco = std::make_unique<DiscoPequeno>(QFileInfo(QDir::cleanPath(pasta)).path());
            if (!disco->Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
            disco->SomenteLeitura();
        } else {
            QDir().mkpath(QFileInfo(QDir::cleanPath(pasta)).path());
            SalvaTextoArquivo(QDir::cleanPath(pasta), QStringLiteral("x"));
        }
        Roteiro().Limpa();
        Marco();
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível criar a pasta ") + pasta +
                                 QStringLiteral(".\r\r") + QString::fromUtf8(c.causa));
        GeraXmlLoteGnre();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens().size(), 1);
        disco.reset();
        QFile::remove(QDir::cleanPath(pasta));
    }
}

// A folder that refuses the new batch (read-only, full): yesterday's batch stays whole and is never
// announced as generated; the message gives the cause. With room, the new batch replaces it and no file of
// the old one is left beside it.
TEST_F(GnreTeste, PastaQueRecusaOLoteMantemOAnteriorEDizACausa) {
    for (int n = 1; n <= 60; ++n)
        Nota(1300 + n, 1300 + n, QStringLiteral("SP"), Dia5, 1, 1);
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco(plataforma::MapeiaCaminho(PastaGnre));
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        SalvaListaArquivo(ArquivoLoteGnre(1), {QStringLiteral("ontem 1")});
        PreparaRecusa(disco, caso, QStringLiteral("xmlgnre_2.xml"), "ontem 2\r\n");
        Roteiro().Limpa();
        Marco();
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") +
                                 plataforma::MapeiaCaminho(ArquivoLoteGnre(1)) + QStringLiteral(".\r\r") +
                                 QString::fromUtf8(caso.causa));
        GeraXmlLoteGnre();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(Roteiro().Mensagens().join(u'|').contains(QStringLiteral("Gerado")));
        EXPECT_EQ(Arquivos(), QStringList({QStringLiteral("ontem 1"), QStringLiteral("ontem 2")}));
        EXPECT_EQ(disco.Arquivos(),
                  QStringList({QStringLiteral("xmlgnre_1.xml"), QStringLiteral("xmlgnre_2.xml")}));
    }
    QDir().mkpath(plataforma::MapeiaCaminho(PastaGnre));
    for (int n = 1; n <= 5; ++n)
        SalvaListaArquivo(ArquivoLoteGnre(n), {QStringLiteral("ontem")});
    Roteiro().Limpa();
    Marco();
    EXPECT_EQ(Gera(3).size(), 3);
}

} // namespace

namespace {

// The configurations the loopback portal answers with are of the published layout: the answer's schema
// includes the basic types of both versions, which the package keeps in two folders, put side by side once.
TEST_F(GnreTeste, ConfiguracoesDoPortalLocalSeguemOLayoutPublicado) {
    const QString pasta = QDir(plataforma::PastaTemp()).filePath(QStringLiteral("schemas_config_gnre"));
    ApagaPastaTeste(pasta);
    QDir().mkpath(pasta);
    const QDir raiz(CaminhoFontes(QStringLiteral("dados/schemas/gnre")));
    for (const char* f :
         {"v1/config_uf_v1.00.xsd", "v1/tiposBasicoGNRE_v1.00.xsd", "v2/tiposBasicoGNRE_v2.00.xsd"})
        QFile::copy(raiz.filePath(QLatin1String(f)), QDir(pasta).filePath(QLatin1String(f).mid(3)));
    const QDir configuracoes(CaminhoFontes(QStringLiteral("tests/gnre_portal")));
    const QStringList arquivos = configuracoes.entryList({QStringLiteral("*.xml")});
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString& nome : arquivos) {
        SCOPED_TRACE(nome.toStdString());
        QFile f(configuracoes.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString erros;
        EXPECT_TRUE(TUtilNFe().ValidaXML(QString::fromUtf8(f.readAll()),
                                         QDir(pasta).filePath(QStringLiteral("config_uf_v1.00.xsd")), erros))
            << erros.toStdString();
    }
}

} // namespace
