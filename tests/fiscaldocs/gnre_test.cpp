#include "fiscaldocs/gnre.h"

#include "core/arquivostexto.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "fiscaldocs/utilnfe.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/schema_gnre_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        anterior_ = InstalaPartilhaNotaGnre([](int not_id) -> std::optional<PartilhaGnre> {
            preparadas.push_back(not_id);
            auto p = pendentes.find(not_id);
            if (p == pendentes.end()) return std::nullopt;
            return PartilhaGnre{Moeda::DeDouble(p->second.first), Moeda::DeDouble(p->second.second)};
        });
    }
    void TearDown() override {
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

    static void Opcao(int n, const QString& contem = {}) {
        Roteiro().Responde(TipoDialogo::EscolheOpcao, {true, n}, contem);
    }
    // "Um período" from `inicio` to `fim` (the proposals when invalid), every state or `uf`.
    static void Periodo(const QDateTime& inicio, const QDateTime& fim, const QString& uf = {},
                        bool dataAtual = false) {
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
        Opcao(dataAtual ? 2 : 1);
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

private:
    PartilhaNotaGnre anterior_;
};

const QDateTime Dia5(QDate(2024, 3, 5), QTime(10, 0));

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
    const QString hoje = HojeEmpresa().toString(QStringLiteral("yyyy-MM-dd"));

    // SP: the poverty fund first, then the ICMS, both with the recipient
    EXPECT_EQ(Valor(g[0], QStringLiteral("ufFavorecida")), QStringLiteral("SP"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("receita")), QStringLiteral("100129"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("detalhamentoReceita")), QStringLiteral("000079"));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<documentoOrigem tipo=\"10\">501</documentoOrigem>")));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<valor tipo=\"11\">10.50</valor>")));
    EXPECT_EQ(Valor(g[0], QStringLiteral("valorGNRE")), QStringLiteral("10.50"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("dataVencimento")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Valor(g[0], QStringLiteral("dataPagamento")), hoje);
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<contribuinteDestinatario><identificacao><CPF>12345678909</CPF>"
                                         "</identificacao><razaoSocial>JOSE DA CONCEICAO</razaoSocial>"
                                         "<municipio>50308</municipio></contribuinteDestinatario>")));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<campoExtra><codigo>90</codigo><valor>") + Chave(501)));
    EXPECT_EQ(Valor(g[1], QStringLiteral("receita")), QStringLiteral("100102"));
    EXPECT_EQ(Valor(g[1], QStringLiteral("valorGNRE")), QStringLiteral("42.13"));
    EXPECT_FALSE(Tem(g[1], QStringLiteral("referencia")));
    EXPECT_FALSE(Tem(g[1], QStringLiteral("camposExtras")));
    EXPECT_TRUE(Tem(g[1], QStringLiteral("<CPF>12345678909</CPF>")));

    // the issuer as the company's record gives it
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<contribuinteEmitente><identificacao><CNPJ>") + CnpjTeste +
                              QStringLiteral("</CNPJ></identificacao>")));
    EXPECT_EQ(Valor(g[0], QStringLiteral("endereco")),
              QStringLiteral("AVENIDA SETE DE SETEMBRO, 120, SALA 2, CENTRO"));
    EXPECT_TRUE(Tem(g[0], QStringLiteral("<municipio>27408</municipio><uf>BA</uf><cep>40060001</cep>")));
    EXPECT_TRUE(Valor(g[0], QStringLiteral("razaoSocial"))
                    .startsWith(QStringLiteral("EMPRESA TESTE DE INFORMATICA")));

    // MT: key as origin document in both guides; the ICMS with detail, reference and agreement and
    // without recipient or extra field
    EXPECT_TRUE(Tem(g[2], QStringLiteral("<documentoOrigem tipo=\"22\">") + Chave(502)));
    EXPECT_EQ(Valor(g[2], QStringLiteral("valorGNRE")), QStringLiteral("5.00"));
    EXPECT_EQ(Valor(g[2], QStringLiteral("dataVencimento")), QStringLiteral("2024-03-06"));
    EXPECT_TRUE(Tem(g[2], QStringLiteral("<CNPJ>12345678000195</CNPJ></identificacao><razaoSocial>JOSE")));
    EXPECT_EQ(Valor(g[3], QStringLiteral("detalhamentoReceita")), QStringLiteral("000055"));
    EXPECT_TRUE(Tem(g[3], QStringLiteral("<documentoOrigem tipo=\"22\">") + Chave(502)));
    EXPECT_TRUE(Tem(g[3], QStringLiteral("<referencia><mes>03</mes><ano>2024</ano></referencia>")));
    EXPECT_EQ(Valor(g[3], QStringLiteral("convenio")), QStringLiteral("NF 502"));
    EXPECT_FALSE(Tem(g[3], QStringLiteral("contribuinteDestinatario")));
    EXPECT_FALSE(Tem(g[3], QStringLiteral("camposExtras")));
    EXPECT_EQ(Valor(g[3], QStringLiteral("valorGNRE")), QStringLiteral("20.00"));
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

// The ICMS guide's blocks that vary with the destination state.
TEST_F(GnreTeste, GuiaIcmsSegueOEstadoDeDestino) {
    struct Caso {
        const char* uf;
        const char* origem;  // documentoOrigem as written, empty when absent
        const char* extra;   // campoExtra code, empty when absent
        const char* trechos; // further fragments that must appear, "|"-separated
        bool destinatario;
    };
    const Caso casos[] = {
        {"PB", "", "99", "<referencia><mes>03</mes><ano>2024</ano></referencia>", false},
        {"AP", "<documentoOrigem tipo=\"10\">602</documentoOrigem>", "47",
         "<referencia><periodo>0</periodo><mes>03</mes>", true},
        {"PE", "<documentoOrigem tipo=\"24\">", "", "", true},
        {"MA", "<documentoOrigem tipo=\"10\">", "", "<produto>89</produto>|<referencia>", true},
        {"PR", "<documentoOrigem tipo=\"10\">", "107", "<convenio>NF 6", false},
        {"RN", "<documentoOrigem tipo=\"22\">", "", "<convenio>NF 6|<referencia>", true},
        {"GO", "<documentoOrigem tipo=\"10\">", "102", "<referencia>", true},
    };
    int numero = 600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf);
        ++numero;
        ExecutaTeste("delete from NOTAS_C101");
        ExecutaTeste("delete from NOTAS_DEST");
        ExecutaTeste("delete from NOTAS");
        Nota(numero, numero, QLatin1String(c.uf), Dia5, 0, 7.77);
        Marco();
        const QStringList lotes = Gera(1);
        ASSERT_EQ(lotes.size(), 1);
        EXPECT_EQ(ErrosSchema(lotes[0]), QString());
        const QStringList g = Guias(lotes[0]);
        ASSERT_EQ(g.size(), 1); // no poverty fund, no guide for it
        EXPECT_EQ(Valor(g[0], QStringLiteral("receita")), QStringLiteral("100102"));
        if (*c.origem)
            EXPECT_TRUE(Tem(g[0], QLatin1String(c.origem))) << g[0].toStdString();
        else
            EXPECT_FALSE(Tem(g[0], QStringLiteral("documentoOrigem")));
        if (*c.extra)
            EXPECT_TRUE(Tem(g[0], QStringLiteral("<campoExtra><codigo>") + QLatin1String(c.extra) +
                                      QStringLiteral("</codigo><valor>") + Chave(numero)));
        else
            EXPECT_FALSE(Tem(g[0], QStringLiteral("camposExtras")));
        for (const QString& t : QString::fromUtf8(c.trechos).split(u'|', Qt::SkipEmptyParts))
            EXPECT_TRUE(Tem(g[0], t)) << t.toStdString();
        EXPECT_EQ(Tem(g[0], QStringLiteral("contribuinteDestinatario")), c.destinatario);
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
    Periodo({}, {}, QStringLiteral("SP"), true);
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
        Opcao(2);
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
        const QString hoje = HojeEmpresa().toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(Valor(g[0], QStringLiteral("dataVencimento")), hoje);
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
    // The note the number names, so that the date's question comes.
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
        [] {
            Opcao(2);
            RespostaDialogo r{true};
            r.valor = 5;
            Roteiro().Responde(TipoDialogo::PedeValor, r);
            Roteiro().Cancela(TipoDialogo::EscolheOpcao, QStringLiteral("Escolha a opção:"));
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
    EXPECT_EQ(Valor(g[0], QStringLiteral("valorGNRE")), QStringLiteral("2.50"));
    EXPECT_EQ(Valor(g[1], QStringLiteral("valorGNRE")), QStringLiteral("6.25"));
}

// A sale to a contributor of another state withholding the substitution, by a company without its IE-ST there
// (no IEST on the note): the withholding is paid at each operation by GNRE, the guide going with the goods
// (Convênio ICMS 142/2018, cláusula décima quarta): ICMS Substituição Tributária por Operação (100099) and
// the fund inside it, the NF-e's vFCPST, as a poverty fund per operation (100129). RJ: base 140 at 22 % less
// the own 12,00 withholds 18,80, of which the FECP 140 × 2 % = 2,80 (LC 167/2015 (RJ)) and the ICMS 16,00.
// Registered there (IEST on the note), or withholding for its own state, it pays the month: no guide.
TEST_F(GnreTeste, SubstituicaoSemInscricaoNoDestinoTemGuiaACadaOperacao) {
    const struct {
        int numero;
        const char* uf;
        const char* iest;
        QStringList guias; // receita=valor
    } casos[] = {
        {1201, "RJ", "", {"100099=16.00", "100129=2.80"}},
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
            EXPECT_TRUE(Tem(guia, QStringLiteral("<documentoOrigem tipo=\"10\">1201</documentoOrigem>")));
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
