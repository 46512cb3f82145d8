// The DANFE: what it shows of a note from the database, its pages, the bar code of the key and the PDF.
#include "core/gravaarquivo.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextItem>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// An A4 page at 300 dpi that keeps every text the drawing puts on it, as a PDF's text reads back, with
// where it lies: across, from its pen position to its advance; up and down, the ink of its glyphs.
class PaginaTextos : public QPaintDevice {
public:
    struct Desenhado {
        QString texto;
        QRectF retangulo; // in dots
        bool girado = false;
        double pontos = 0; // the font's size
    };
    QStringList textos;
    std::vector<Desenhado> desenhados;
    QPaintEngine* paintEngine() const override { return &motor_; }

    static double Pontos(double milimetros) { return milimetros * 300 / 25.4; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 2480;
        case PdmHeight:
            return 3508;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Motor : public QPaintEngine {
    public:
        explicit Motor(PaginaTextos& p) : QPaintEngine(QPaintEngine::AllFeatures), p_(p) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& estado) override {
            if (estado.state() & QPaintEngine::DirtyTransform) transformacao_ = estado.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawTextItem(const QPointF& pos, const QTextItem& t) override {
            p_.textos << t.text();
            const QFontMetricsF m(t.font(), &p_);
            const QRectF tinta = m.tightBoundingRect(t.text());
            const QRectF r(pos.x(), pos.y() + tinta.top(), m.horizontalAdvance(t.text()), tinta.height());
            p_.desenhados.push_back(
                {t.text(), transformacao_.mapRect(r), transformacao_.isRotating(), t.font().pointSizeF()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PaginaTextos& p_;
        QTransform transformacao_;
    };
    mutable Motor motor_{*this};
};

class DanfeNota : public NotaXMLTeste {
protected:
    void SetUp() override {
        NotaXMLTeste::SetUp();
        for (const char* t : {"TEXTO", "ITEMNS_ETIQUETA"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    }

    // An authorised sale in the state: two items (the second with a shared text), a carrier, three
    // instalments.
    static void Venda(int not_id) {
        Nota(not_id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_FRETE,NOT_DESCONTO,NOT_VTOTAL,NOT_FPC_T,NOT_CPF_CNPJ_T,NOT_NOME_T,"
             "NOT_IE_T,NOT_ENDERECO_T,NOT_MUNIC_T,NOT_UF2_T,NOT_PV_T,NOT_UF1_T,NOT_QUANT_T,NOT_ESP_T,"
             "NOT_PL_T,NOT_PB_T,NOT_IC,NOT_PROTOCOLO_NFE,NOT_PROTOCOLO_NFE_DH",
             "'4','55',1,124,201,5102,1,'S',300,54,300,10,5,305,'1','11222333000181','TRANSPORTES "
             "RÁPIDO','987654321','RUA DO PORTO 5','SALVADOR','BA','abc-1d23','BA','2','CAIXA','12,5',"
             "'13','Entregar em horário comercial','129240000012345','2024-03-05 10:05:07'");
        Destinatario(not_id, "11222333000181", "47615845", "Salvador");
        Produto("P1", "9403.60.00");
        Produto("P2", "94036000");
        ExecutaTeste("insert into TEXTO(TXT_ID,TXT_TEXTO)values(5,'GARANTIA DE 12 MESES')");
        Item(not_id * 10 + 1, not_id, "P1", 2, 100, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS",
             "18,200,36");
        Item(not_id * 10 + 2, not_id, "P2", 1, 100, 5102, "020", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,TXT_ID",
             "18,100,18,5");
        datasParcelas = {"05/04/2024", "05/05/2024", "03/06/2024"};
        valoresParcelas = {"101,66", "101,66", "1101,68"};
    }

    static DadosDanfe Dados(int not_id, bool espelho = false) {
        DadosDanfe d;
        EXPECT_TRUE(MontaDadosDanfe(not_id, espelho, false, d));
        return d;
    }

    // A note whose items make `itens` lines of body.
    static void NotaComItens(int not_id, int itens) {
        Nota(not_id, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES",
             QStringLiteral("'4','55',1,%1,101,5102,1,'S'").arg(not_id));
        Produto(QStringLiteral("Q%1").arg(not_id), "94036000");
        for (int i = 1; i <= itens; ++i)
            Item(not_id * 1000 + i, not_id, QStringLiteral("Q%1").arg(not_id), 1, 10, 5102, "000");
    }

    // No two texts of the page overlap or touch: side by side, half a millimetre at least between them (the
    // watermark lies across on purpose).
    static void ExpectTextosSeparados(const PaginaTextos& pagina) {
        const double folga = PaginaTextos::Pontos(0.5);
        const auto separados = [folga](const QRectF& a, const QRectF& b) {
            return a.right() + folga <= b.left() || b.right() + folga <= a.left() || a.bottom() < b.top() ||
                   b.bottom() < a.top();
        };
        std::vector<PaginaTextos::Desenhado> textos;
        for (const auto& t : pagina.desenhados)
            if (!t.girado && !t.texto.trimmed().isEmpty()) textos.push_back(t);
        EXPECT_GT(textos.size(), 20u);
        for (size_t i = 0; i < textos.size(); ++i)
            for (size_t j = i + 1; j < textos.size(); ++j)
                EXPECT_TRUE(separados(textos[i].retangulo, textos[j].retangulo))
                    << '"' << textos[i].texto.toStdString() << "\" and \"" << textos[j].texto.toStdString()
                    << '"';
    }

    static int PaginasDoPdf(const QString& arquivo) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray pdf = f.readAll();
        if (!pdf.startsWith("%PDF-")) return -2;
        static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
        return static_cast<int>(QString::fromLatin1(pdf).count(pagina));
    }
};

TEST_F(DanfeNota, VendaAutorizadaMostraNotaEmitenteDestinatarioTransporteETotais) {
    Venda(1);
    const DadosDanfe d = Dados(1);
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(1, dv, false);
    struct Esperado {
        const char* parametro;
        QString valor;
    };
    const Esperado esperados[] = {
        {"Danfe", "DANFE"},
        {"SemValor", "SEM VALOR FISCAL"},
        {"Danfe1", "Documento Auxiliar da "},
        {"Danfe2", "Nota Fiscal Eletrônica"},
        {"Barcode", chave},
        {"chave_acesso", chave},
        {"protocolo", "129240000012345     05/03/2024 10:05:07"},
        {"Nome", "EMPRESA TESTE DE INFORMÁTICA & CIA LTDA"},
        {"End", "AVENIDA SETE DE SETEMBRO 120 SALA 2"},
        {"Mun", "Salvador"},
        {"IE_IDE", "123456789"},
        {"CNPJ_IDE", CnpjTeste},
        {"tpNF", "1"},
        {"nNF", "124"},
        {"Serie", "1"},
        {"natOp", "VENDA DE MERCADORIA"},
        {"CNPJ_Emit", "11222333000181"},
        {"xLgr_Emit", "RUA DA PAZ, N 10"},
        {"xBairro", "PITUBA"},
        {"IE_Emit", "47615845"},
        {"UF_Emit", "BA"},
        {"dEmi", "05/03/2024"},
        {"dSaida", ""},
        {"xNome_Transporta", "TRANSPORTES RAPIDO"},
        {"modFrete", "0"},
        {"placa_VeicTransp", "ABC1D23"},
        {"qVol_Transporta", "2"},
        {"pesoL", "12,50"},
        {"pesoB", "13,00"},
        {"IC1", "Entregar em horario comercial"},
        {"vBC_Icmstot", "300,00"},
        {"vICMS_Icmstot", "54,00"},
        {"vProd_Icmstot", "300,00"},
        {"vFrete_Icmstot", "10,00"},
        {"vDesc_ICMSTot", "5,00"},
        {"vNF_Icmstot", "305,00"},
        {"Fatura1", "124/1       => 05/04/24 =>    101,66 124/2       => 05/05/24 =>    101,66 "
                    "124/3       => 03/06/24 =>  1.101,68 "},
        {"Fatura2", ""},
        {"Folha1", "Folha 1/1"},
        {"Folha12", "Folha 12/1"},
    };
    for (const Esperado& e : esperados)
        EXPECT_EQ(d.Parametro(QLatin1String(e.parametro)), e.valor) << e.parametro;
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(FormataChaveAcesso(chave).split(u' ').size(), 11);
    EXPECT_EQ(d.paginas, 1);

    // items and the shared text closed by the separator; the reduced-base notice follows the note's own
    // text in the complementary information, not among the products
    ASSERT_EQ(d.corpo.size(), 4);
    EXPECT_EQ(d.corpo[0].toStdString(),
              std::string("P1            PRODUTO P1 DESCRICAO                         "
                          " 94036000 000 5102 UN      2     100,0000     200,00     200,00"
                          "     36,00     0,00 18      0"));
    EXPECT_EQ(d.corpo[1].left(59), QStringLiteral("P2            PRODUTO P2 DESCRICAO").leftJustified(59));
    EXPECT_EQ(d.corpo[2], QStringLiteral("  GARANTIA DE 12 MESES"));
    EXPECT_EQ(d.corpo[3], QStringLiteral("- ").repeated(80) + u'-');
    EXPECT_EQ(d.corpo[3].size(), 161);
    EXPECT_EQ(d.Parametro("Corpo4"), d.corpo[3]);
    EXPECT_EQ(d.Parametro("Corpo5"), QString());
    EXPECT_EQ(d.InformacoesComplementares(),
              QStringList({"Entregar em horario comercial",
                           "Carga tributaria de ICMS reduzida conforme decreto num. 17.304 de 27/12/2016"}));
}

// The additional information is drawn in its own box, below the products and beside the tax authority's
// room; it was once drawn at the foot of the products box, its own box left empty.
TEST_F(DanfeNota, DadosAdicionaisNoQuadroDeInformacoesComplementares) {
    Venda(17);
    const DadosDanfe d = Dados(17);
    PaginaTextos pagina;
    {
        QPainter p(&pagina);
        DesenhaPaginaDanfe(p, d, 1);
    }
    const auto onde = [&pagina](const QString& texto) {
        std::vector<QRectF> r;
        for (const auto& t : pagina.desenhados)
            if (t.texto == texto) r.push_back(t.retangulo);
        return r;
    };
    const auto rotulo = onde(QStringLiteral("INFORMAÇÕES COMPLEMENTARES"));
    const auto fisco = onde(QStringLiteral("RESERVADO AO FISCO"));
    const auto separador = onde(d.corpo[3]);
    ASSERT_EQ(rotulo.size(), 1u);
    ASSERT_EQ(fisco.size(), 1u);
    ASSERT_EQ(separador.size(), 1u);
    const QStringList linhas = d.InformacoesComplementares();
    ASSERT_EQ(linhas.size(), 2);
    double acima = rotulo[0].bottom();
    for (const QString& linha : linhas) {
        const auto r = onde(linha);
        ASSERT_EQ(r.size(), 1u) << linha.toStdString();
        EXPECT_GT(r[0].top(), separador[0].bottom()) << linha.toStdString();
        EXPECT_GE(r[0].top(), acima) << linha.toStdString();
        EXPECT_LE(r[0].right(), fisco[0].left()) << linha.toStdString();
        acima = r[0].bottom();
    }
    ExpectTextosSeparados(pagina);
}

// A DANFE written that no program of the machine opens is told in the user's words: no folder of the
// system's, no call to the support, the way to see it again.
TEST_F(DanfeNota, SemLeitorDePdfDizOQueFazerSemCaminho) {
    Venda(3);
    const auto abridor = AbridorArquivos();
    AbridorArquivos() = [](const QString&) { return false; };
    Roteiro().EsperaMensagem(MsgDanfeSemLeitorPdf);
    Danfe(3, false, true, false, false, false);
    AbridorArquivos() = abridor;
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    const QString mensagem = Roteiro().Mensagens().constFirst();
    EXPECT_TRUE(QFile::exists(ArquivoDanfe(3, false, false, {})));
    for (const QString& fora : {QStringLiteral("/"), QStringLiteral("tempzorb"), QStringLiteral("suporte")})
        EXPECT_FALSE(mensagem.contains(fora, Qt::CaseInsensitive)) << fora.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("\"Gerar Danfe\"")));
}

TEST_F(DanfeNota, EspelhoSemChaveNemProtocoloEComFatura) {
    Venda(2);
    ExecutaTeste("update NOTAS set NOT_CT=101 where NOT_ID=2");
    const DadosDanfe d = Dados(2, true);
    EXPECT_EQ(d.Parametro("Danfe"), QStringLiteral("ESPELHO"));
    for (const char* vazio : {"SemValor", "Danfe1", "Danfe2", "Barcode", "chave_acesso", "protocolo"})
        EXPECT_EQ(d.Parametro(QLatin1String(vazio)), QString()) << vazio;
    EXPECT_TRUE(d.Parametro("Fatura1").startsWith(QStringLiteral("124/1       => 05/04/24")));
    // the same operation type outside a mirror bills nothing
    EXPECT_EQ(Dados(2).Parametro("Fatura1"), QString());
}

// A gift (CFOP 5.910) bills nothing, so its DANFE prints no instalments, as its XML has no "cobr" (it
// printed them by the menu's operation alone).
TEST_F(DanfeNota, BonificacaoSemFaturaComoNoXML) {
    Venda(2);
    ExecutaTeste("update NOTAS set FIS_CFOP=5910 where NOT_ID=2");
    EXPECT_EQ(Dados(2).Parametro("Fatura1"), QString());
}

TEST_F(DanfeNota, FretePorContaComoNoXML) {
    struct Caso {
        const char* pagador; // NOT_FPC_T
        const char* modFrete;
        const char* impresso;
    } casos[] = {{"'1'", "0", "0-EMITENTE"},
                 {"'2'", "1", "1-DESTINATÁRIO"},
                 {"' '", "9", "9-SEM FRETE"},
                 {"null", "9", "9-SEM FRETE"}};
    Venda(4);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagador);
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_FPC_T=%1 where NOT_ID=4").arg(QLatin1String(c.pagador)));
        EXPECT_EQ(Valor(Monta(4), "modFrete"), QLatin1String(c.modFrete));
        const QString codigo = Dados(4).Parametro("modFrete");
        EXPECT_EQ(codigo, QLatin1String(c.modFrete));
        EXPECT_EQ(TextoFreteDanfe(codigo), QString::fromUtf8(c.impresso));
    }
    EXPECT_EQ(TextoFreteDanfe("2"), QStringLiteral("2-TERCEIROS"));
}

TEST_F(DanfeNota, MarcaDeSemValorOuCancelada) {
    struct Caso {
        int ambiente;
        bool cancelada;
        bool espelho;
        const char* marca;
    } casos[] = {{1, false, false, ""},
                 {1, true, false, "NOTA CANCELADA"},
                 {2, true, false, "SEM VALOR FISCAL"},
                 {2, false, false, "SEM VALOR FISCAL"},
                 {1, true, true, ""}};
    Venda(3);
    for (const Caso& c : casos) {
        Empresa(c.ambiente);
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_DH_C=%1 where NOT_ID=3")
                .arg(c.cancelada ? QStringLiteral("'2024-03-06 09:00:00'") : QStringLiteral("null")));
        EXPECT_EQ(Dados(3, c.espelho).Parametro("SemValor"), QString::fromUtf8(c.marca))
            << c.ambiente << c.cancelada << c.espelho;
    }
}

TEST_F(DanfeNota, FaturaDasParcelas) {
    // what the XML's <dup> says, also for one instalment due on the note's own date
    EXPECT_EQ(TextoFaturaDanfe(7, {"05/03/2024"}, {"10,00"}),
              QStringList({"7/1         => 05/03/24 =>     10,00 ", "", ""}));
    EXPECT_EQ(TextoFaturaDanfe(7, {"06/03/2024"}, {"10,00"}),
              QStringList({"7/1         => 06/03/24 =>     10,00 ", "", ""}));
    QStringList datas, valores;
    for (int i = 1; i <= 13; ++i) {
        datas << QDate(2024, 4, 1).addMonths(i).toString(QStringLiteral("dd/MM/yyyy"));
        valores << QStringLiteral("1,00");
    }
    // thirteen are all billed, on a fourth line (they were once dropped with no word)
    const QStringList treze = TextoFaturaDanfe(7, datas, valores);
    ASSERT_EQ(treze.size(), 4);
    EXPECT_EQ(treze.join(QString()).count(QStringLiteral("=>")), 26);
    EXPECT_TRUE(treze[3].startsWith(QStringLiteral("7/13 ")));
    datas.removeLast();
    const QStringList doze = TextoFaturaDanfe(7, datas, valores);
    ASSERT_EQ(doze.size(), 3);
    EXPECT_EQ(doze[1].count(QStringLiteral("=>")), 8);
    EXPECT_TRUE(doze[2].startsWith(QStringLiteral("7/9 ")));
    EXPECT_TRUE(doze[2].contains(QStringLiteral("7/12 ")));

    // a note due on its own date, and its mirror, show the instalment its XML carries
    Venda(4);
    datasParcelas = {"05/03/2024"};
    valoresParcelas = {"305,00"};
    EXPECT_EQ(Dados(4).Parametro("Fatura1"), QStringLiteral("124/1       => 05/03/24 =>    305,00 "));
    EXPECT_EQ(Dados(4, true).Parametro("Fatura1"), QStringLiteral("124/1       => 05/03/24 =>    305,00 "));
    datasParcelas = {"15/03/2024"};
    EXPECT_EQ(Dados(4, true).Parametro("Fatura1"), QStringLiteral("124/1       => 15/03/24 =>    305,00 "));
}

// Every value keeps every digit and stays apart from its neighbours, whatever its size: an item's figures
// each in their own column, drawn smaller when they must be. A base of 68.587.105,00, its ICMS of
// 12.345.678,90 and an IPI of 1.234.567,89 once ran into one another ("68587105,0012345678,901234567,89");
// 1.250,125 kg once printed as "250,125"; thirteen instalments all on the page. A code of 20 characters
// beside a description of three lines.
TEST_F(DanfeNota, ValoresGrandesImpressosInteirosESeparados) {
    Venda(14);
    ExecutaTeste("update ITEMNS set ITN_QUANT=1250.125,ITN_PRVEN=10000,ITN_BC_ICMS=68587105,"
                 "ITN_VICMS=12345678.90,ITN_VIPI=1234567.89,MAT_IPI=10 where ITN_ID=141");
    const QString codigoLongo = QStringLiteral("CODIGO-LONGO-20-CHAR");
    Produto(codigoLongo, "94036000");
    Item(143, 14, codigoLongo, 3, 12345678.9, 5102, "000");
    ExecutaTeste("update ITEMNS set MAT_DESCRICAO='ARMARIO DE ACO COM QUATRO PORTAS E DUAS GAVETAS, "
                 "PINTURA EPOXI NA COR CINZA, FECHADURA DUPLA' where ITN_ID=143");
    ExecutaTeste("update ITEMNS set ITN_QUANT=12345.6789 where ITN_ID=142");
    ExecutaTeste("update NOTAS set NOT_V_ICMS=12345696.90 where NOT_ID=14");
    datasParcelas.clear();
    valoresParcelas.clear();
    for (int i = 1; i <= 13; ++i) {
        datasParcelas << QDate(2024, 3, 5).addMonths(i).toString(QStringLiteral("dd/MM/yyyy"));
        valoresParcelas << QStringLiteral("1234567,89");
    }
    const DadosDanfe d = Dados(14);
    // the fixed-width line keeps a space before a value that fills its column
    EXPECT_TRUE(d.corpo[0].endsWith(
        QStringLiteral("UN 1250,125   10000,0000 12501250,00 68587105,00 12345678,90 1234567,89 18     10")))
        << d.corpo[0].toStdString();

    PaginaTextos pagina;
    {
        QPainter p(&pagina);
        DesenhaPaginaDanfe(p, d, 1);
    }
    // each figure a text of its own, whole, and no smaller than the manual's 5 points in the products box
    for (const char* valor :
         {"1250,125", "10000,0000", "12501250,00", "68587105,00", "12345678,90", "1234567,89", "12345,6789",
          "CODIGO-LONGO-20-CHAR", "ARMARIO DE ACO COM QUATRO PORTAS E DUA",
          "S GAVETAS, PINTURA EPOXI NA COR CINZA,", "FECHADURA DUPLA", "37037036,70"}) {
        const auto t = std::find_if(pagina.desenhados.begin(), pagina.desenhados.end(),
                                    [valor](const auto& t) { return t.texto == QLatin1String(valor); });
        ASSERT_NE(t, pagina.desenhados.end()) << valor;
        EXPECT_GE(t->pontos, 5) << valor;
    }
    EXPECT_TRUE(pagina.textos.contains(QStringLiteral("12345696,90")));
    const QString texto = pagina.textos.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("124/13")));
    EXPECT_EQ(texto.count(QStringLiteral("1.234.567,89")), 13);

    ExpectTextosSeparados(pagina);
}

// Complementary information the first page's box can't hold continues, whole and in order, on pages of
// its own after the body's, and the sheets count them ("Folha 2/2"). It once stopped at the box's end, the
// rest printed nowhere.
TEST_F(DanfeNota, InformacoesComplementaresContinuamNasFolhasSeguintes) {
    Venda(15);
    NotaComItens(16, 31); // two pages of body
    // Nine 10-character words to a 90-character line.
    const auto texto = [](int palavras) {
        QString t;
        for (int i = 1; i <= palavras; ++i)
            t += QStringLiteral("LEI %1; ").arg(i, 4, 10, QLatin1Char('0'));
        return t.trimmed();
    };
    const int noQuadro = LinhasInformacoesPrimeiraPagina();
    const int porFolha = LinhasInformacoesContinuacao();
    ASSERT_GE(noQuadro, 10);
    ASSERT_GE(noQuadro + porFolha, 56); // 5.000 characters: the box and one more sheet
    const struct {
        const char* caso;
        int nota;
        int palavras;
        int paginas;
    } casos[] = {
        {"cabe no quadro", 15, 9 * noQuadro, 1},
        {"uma palavra a mais", 15, 9 * noQuadro + 1, 2},
        {"quase 5.000 caracteres, o máximo do XML", 15, 500, 2},
        {"duas folhas de continuação", 15, 9 * (noQuadro + porFolha) + 1, 3},
        {"depois de duas folhas de itens", 16, 500, 3},
    };
    static const QRegularExpression linhaInformacao(QStringLiteral("^LEI \\d{4};( LEI \\d{4};)*$"));
    const double fimPagina = PaginaTextos::Pontos(290);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        DadosDanfe d = Dados(c.nota);
        d.adicionais.clear(); // the words alone fill the boxes
        const QString informacoes = texto(c.palavras);
        InformacoesComplementaresDanfe(informacoes, d);
        EXPECT_EQ(d.paginas, c.paginas);
        EXPECT_EQ(d.Parametro("Folha1").toStdString(),
                  QStringLiteral("Folha 1/%1").arg(c.paginas).toStdString());

        QStringList lidas;
        for (int k = 1; k <= d.paginas; ++k) {
            PaginaTextos pagina;
            {
                QPainter p(&pagina);
                DesenhaPaginaDanfe(p, d, k);
            }
            EXPECT_TRUE(pagina.textos.contains(QStringLiteral("Folha %1/%2").arg(k).arg(c.paginas))) << k;
            ExpectTextosSeparados(pagina);
            for (const auto& t : pagina.desenhados) {
                EXPECT_LE(t.retangulo.bottom(), fimPagina) << k << ' ' << t.texto.toStdString();
                if (linhaInformacao.match(t.texto).hasMatch()) lidas << t.texto;
            }
        }
        EXPECT_EQ(lidas.join(u' ').toStdString(), informacoes.toStdString());

        const QString arquivo = plataforma::PastaTemp() + QStringLiteral("/danfe_informacoes.pdf");
        ASSERT_TRUE(GravaPdfDanfe(d, arquivo));
        EXPECT_EQ(PaginasDoPdf(arquivo), c.paginas);
        QFile::remove(arquivo);
    }
}

TEST_F(DanfeNota, PesoQueNaoEhNumeroSaiComoUmEDataDeSaidaAvisada) {
    Venda(5);
    ExecutaTeste("update NOTAS set NOT_PB_T='dez kg',NOT_PL_T='  ' where NOT_ID=5");
    Roteiro().EsperaMensagem(QStringLiteral("A data de saída será impressa."));
    DadosDanfe d;
    ASSERT_TRUE(MontaDadosDanfe(5, false, true, d));
    EXPECT_EQ(d.Parametro("pesoB"), QStringLiteral("1,00"));
    EXPECT_EQ(d.Parametro("pesoL"), QString());
    EXPECT_EQ(d.Parametro("dSaida"), QStringLiteral("05/03/2024"));
}

TEST_F(DanfeNota, PartilhaDoIcmsParaDestinatarioSemInscricao) {
    for (const char* ie : {"ISENTO", ""}) {
        const int id = *ie ? 6 : 7;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,6102,1,'S',1000,120,1000,1000").arg(id));
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_UF='SP' where NOT_ID=%1").arg(id));
        Destinatario(id, "52998224725", QString::fromUtf8(ie), "São Paulo");
        Produto(QStringLiteral("S%1").arg(id), "94036000");
        Item(id * 10 + 1, id, QStringLiteral("S%1").arg(id), 1, 1000, 6102, "000",
             "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS", "12,1000,120");
        Item(id * 10 + 2, id, QStringLiteral("S%1").arg(id), 1, 0, 6102, "040");
    }
    DataHoraServidor = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    const DadosDanfe isento = Dados(6);
    // SP's 18 % against 12 %, all of it for the destination; the untaxed item has no group
    ASSERT_EQ(isento.corpo.size(), 5);
    EXPECT_EQ(isento.corpo[1],
              QStringLiteral("  Grupo ICMS UF Destino: Base ICMS: 1000,00;    F. C. Pobreza: 0%;    "
                             "Al. ICMS Interestadual: 12%"));
    EXPECT_EQ(isento.corpo[2],
              QString(25, u' ') + QStringLiteral("Participação UF Destino: 100%;    Al. ICMS UF "
                                                 "Destino: 18%;    Val ICMS UF Destino: 60,00;    "));
    EXPECT_EQ(isento.corpo[3], QStringLiteral("- ").repeated(80) + u'-');
    EXPECT_FALSE(isento.corpo[4].contains(QStringLiteral("Grupo ICMS")));
    EXPECT_FALSE(isento.corpo.join(u' ').contains(QStringLiteral("Totais Grupo")));
    EXPECT_EQ(isento.adicionais.last(),
              QStringLiteral("Totais Grupo ICMS UF destino: Val F. C. Pobreza UF Destino: 0,00;    "
                             "Val ICMS UF Destino: 60,00;    Val ICMS UF Remetente: 0,00"));
    // in the box, broken between words
    EXPECT_EQ(isento.InformacoesComplementares().mid(isento.InformacoesComplementares().size() - 2),
              QStringList({"Totais Grupo ICMS UF destino: Val F. C. Pobreza UF Destino: 0,00;    Val ICMS UF "
                           "Destino:",
                           "60,00;    Val ICMS UF Remetente: 0,00"}));
    // the XML of the same note carries the same destination value
    EXPECT_EQ(Valor(Monta(6), "vICMSUFDest", "ICMSTot"), QStringLiteral("60.00"));

    // a person with a blank registration is no contributor either: the destination's share is printed as the
    // XML carries it (an interstate sale to a non-contributor without it is refused, rejection 694)
    const DadosDanfe semIe = Dados(7);
    ASSERT_GE(semIe.corpo.size(), 3);
    EXPECT_EQ(semIe.corpo[1], isento.corpo[1]);
    EXPECT_EQ(semIe.corpo[2], isento.corpo[2]);
    EXPECT_EQ(semIe.adicionais.last(), isento.adicionais.last());
    EXPECT_EQ(Valor(Monta(7), "vICMSUFDest", "ICMSTot"), QStringLiteral("60.00"));
}

// The fund of an interstate sale to a non-contributor of Sergipe on 05/03/2024 is each product's, as its
// registry marks it, on a base of 1000 at 12 %. By hand: Sergipe's internal 19 % (Lei 9.176/2023, art. 2º, I,
// from 01/04/2023), so 70,00 for the destination (EC 87/2015: all of it from 2019); the fund 1 % on goods in
// general (Lei 4.731/2002 art. 2º-A, from 01/05/2023), 10,00; 2 % on the goods its art. 2º lists, 20,00;
// none on goods the act leaves out (art. 2º-A § 3º).
TEST_F(DanfeNota, FundoDaPartilhaPelaMarcaDeCadaProduto) {
    const struct {
        const char* produto;
        const char* marca; // MAT_FUNDO_POBREZA
        const char* linha;
    } casos[] = {
        {"SEG", "null", "F. C. Pobreza: 1%;    Val F. C. Pobreza: 10,00;    Al. ICMS Interestadual: 12%"},
        {"SEL", "'L'", "F. C. Pobreza: 2%;    Val F. C. Pobreza: 20,00;    Al. ICMS Interestadual: 12%"},
        {"SEI", "'I'", "F. C. Pobreza: 0%;    Al. ICMS Interestadual: 12%"},
    };
    Nota(9,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
         "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
         "'4','55',1,9,201,6102,1,'S',3000,360,3000,3000");
    ExecutaTeste("update NOTAS set NOT_UF='SE' where NOT_ID=9");
    Destinatario(9, "52998224725", QStringLiteral("ISENTO"), "Aracaju");
    int itn = 90;
    for (const auto& c : casos) {
        Produto(QLatin1String(c.produto), "94036000", "MAT_FUNDO_POBREZA", QLatin1String(c.marca));
        Item(++itn, 9, QLatin1String(c.produto), 1, 1000, 6102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS",
             "12,1000,120");
    }
    const DadosDanfe d = Dados(9);
    const QStringList grupos = d.corpo.filter(QStringLiteral("Grupo ICMS UF Destino"));
    ASSERT_EQ(grupos.size(), std::size(casos)) << d.corpo.join(u'\n').toStdString();
    for (size_t k = 0; k < std::size(casos); ++k)
        EXPECT_EQ(grupos[k].toStdString(),
                  ("  Grupo ICMS UF Destino: Base ICMS: 1000,00;    " + std::string(casos[k].linha)))
            << casos[k].produto;
    EXPECT_EQ(
        d.corpo.filter(QStringLiteral("Al. ICMS UF Destino: 19%;    Val ICMS UF Destino: 70,00;")).size(),
        std::size(casos));
    EXPECT_EQ(d.adicionais.last(),
              QStringLiteral("Totais Grupo ICMS UF destino: Val F. C. Pobreza UF Destino: "
                             "30,00;    Val ICMS UF Destino: 210,00;    Val ICMS UF "
                             "Remetente: 0,00"));
}

TEST_F(DanfeNota, PaginasPelasLinhasDoCorpo) {
    const std::pair<int, int> casos[] = {{0, 1},   {30, 1},  {31, 2},  {100, 2},
                                         {101, 3}, {180, 3}, {181, 4}, {900, 12}};
    for (const auto& [linhas, paginas] : casos)
        EXPECT_EQ(PaginasDanfe(linhas), paginas) << linhas;
    // the pages hold their lines one after the other
    int primeira = 0, quantidade = 0, proxima = 0;
    for (int pagina = 1; pagina <= 12; ++pagina) {
        LinhasPaginaDanfe(pagina, primeira, quantidade);
        EXPECT_EQ(primeira, proxima) << pagina;
        proxima = primeira + quantidade;
        EXPECT_EQ(PaginasDanfe(proxima), pagina) << pagina;
    }
}

TEST_F(DanfeNota, MaisDeNovecentasLinhasRecusadoForaDoModoDesenvolvedor) {
    NotaComItens(8, 901);
    Roteiro().EsperaMensagem(
        QStringLiteral("Não é possível gerar um danfe com mais de 900 linhas de ítens.\rTotal "
                       "de linhas igual a 901. Reduza a diferença."));
    DadosDanfe d;
    EXPECT_FALSE(MontaDadosDanfe(8, false, false, d));
    ModoDesenvolvedor = true;
    EXPECT_TRUE(MontaDadosDanfe(8, false, false, d));
    ModoDesenvolvedor = false;
    EXPECT_EQ(d.corpo.size(), 901);
    EXPECT_EQ(d.paginas, 13);

    // The note's messages are no body lines: however many, they continue in the information's own pages.
    ExecutaTeste("delete from LMSG_NOTAS");
    NotaComItens(18, 1);
    for (int i = 1; i <= 900; ++i)
        ExecutaTeste(
            QStringLiteral("insert into LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)values(%1,18,'MENSAGEM %1')")
                .arg(i));
    ASSERT_TRUE(MontaDadosDanfe(18, false, false, d));
    EXPECT_EQ(d.corpo.size(), 1);
    EXPECT_EQ(d.InformacoesComplementares().size(), 900);
    EXPECT_EQ(d.paginas, 1 + PaginasInformacoesDanfe(900));
    ExecutaTeste("delete from LMSG_NOTAS");
}

TEST_F(DanfeNota, NFCeNaoTemDanfe) {
    Nota(9, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM", "'4','65',1,9");
    DadosDanfe d;
    EXPECT_FALSE(MontaDadosDanfe(9, false, false, d));
    Danfe(9, false, false, false, false, false);
    EXPECT_FALSE(QFile::exists(ArquivoDanfe(9, false, false, {})));
}

TEST_F(DanfeNota, CodigoDeBarrasDaChaveEmCode128C) {
    const QString chave = QStringLiteral("29240312345678000195550010000001241000000019");
    const std::vector<int> simbolos = SimbolosCode128C(chave);
    const std::vector<int> esperados{105, 29, 24, 3, 12, 34, 56, 78, 0, 1,  95, 55, 0,
                                     10,  0,  0,  1, 24, 10, 0,  0,  0, 19, 93, 106};
    EXPECT_EQ(simbolos, esperados);
    const QString modulos = ModulosCode128(simbolos);
    EXPECT_EQ(modulos.size(), 24 * 11 + 13);
    EXPECT_TRUE(modulos.startsWith(QStringLiteral("11010011100"))); // start C
    EXPECT_TRUE(modulos.endsWith(QStringLiteral("1100011101011"))); // stop

    // every symbol: 11 modules, bar first and space last, an even count of bar modules, all different
    std::set<QString> vistos;
    for (int v = 0; v <= 105; ++v) {
        const QString s = ModulosCode128({v});
        EXPECT_EQ(s.size(), 11) << v;
        EXPECT_TRUE(s.startsWith(u'1') && s.endsWith(u'0')) << v;
        EXPECT_EQ(s.count(u'1') % 2, 0) << v;
        EXPECT_TRUE(vistos.insert(s).second) << v;
    }
}

// A key of digits only is drawn as before; the pairs holding an alphanumeric CNPJ's letters go in set B
// (switch 100 from set C, back with 99), or set C's pairs would have no symbol for them.
TEST_F(DanfeNota, CodigoDeBarrasDaChaveComCnpjAlfanumerico) {
    const QString numerica = QStringLiteral("29240312345678000195550010000001241000000019");
    EXPECT_EQ(SimbolosCode128Chave(numerica), SimbolosCode128C(numerica));
    const std::vector<int> esperados{105, 29, 26, 7, 12, 100, 33, 34, 35, 19, 99, 45, 1,  100, 36, 37,
                                     99,  35, 55, 0, 10, 0,   0,  1,  25, 10, 0,  0,  45, 67,  68, 106};
    EXPECT_EQ(SimbolosCode128Chave(QStringLiteral("29260712ABC34501DE35550010000001251000004567")),
              esperados);
}

TEST_F(DanfeNota, PdfComUmaPaginaPorBlocoDeLinhas) {
    NotaComItens(10, 31);
    const QString arquivo = ArquivoDanfe(10, false, false, {});
    QFile::remove(arquivo);
    Danfe(10, false, true, false, false, false);
    EXPECT_EQ(PaginasDoPdf(arquivo), 2);
    EXPECT_TRUE(ImagemPaginaDanfe(Dados(10), 2, 100)
                    .save(QDir::temp().filePath(QStringLiteral("danfe_pagina2.png"))));

    Venda(11);
    int dv = 0;
    const QString porChave = ArquivoDanfe(11, false, true, TModNotaClass::Chave_Acesso_NFE(11, dv, false));
    EXPECT_TRUE(porChave.endsWith(TModNotaClass::Chave_Acesso_NFE(11, dv, false) + QStringLiteral(".pdf")));
    Danfe(11, false, false, false, false, true);
    EXPECT_EQ(PaginasDoPdf(porChave), 1);
    Danfe(11, true, false, false, false, false);
    EXPECT_EQ(PaginasDoPdf(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\espelho11.pdf"))), 1);

    DadosDanfe d = Dados(11);
    const QImage pagina = ImagemPaginaDanfe(d, 1, 150);
    ASSERT_FALSE(pagina.isNull());
    EXPECT_TRUE(pagina.save(QDir::temp().filePath(QStringLiteral("danfe_pagina1.png"))));
}

// A DANFE that can't be written (a folder in its place, a read-only or full disk) is told with the file
// and the real cause, and nothing passes for it. The note's earlier PDF stays whole: it was removed before
// the new one was written, and a full disk lost it.
TEST_F(DanfeNota, FalhaAoGravarDizACausa) {
    Venda(12);
    const QString arquivo = ArquivoDanfe(12, false, false, {});
    const struct {
        const char* caso;
        const CasoRecusa* disco; // null: a folder where the file should go
        const char* causa;
    } casos[] = {
        {"pasta no lugar do arquivo", nullptr, "Há uma pasta com o nome do arquivo."},
        {"disco cheio", &CasosRecusa[0], "Não há espaço no disco."},
        {"pasta somente leitura", &CasosRecusa[1], "A pasta não permite gravação."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(arquivo);
        std::unique_ptr<DiscoPequeno> disco;
        if (c.disco) {
            disco = std::make_unique<DiscoPequeno>(plataforma::PastaTemp());
            if (!disco->Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
            PreparaRecusa(*disco, *c.disco, QFileInfo(arquivo).fileName(), "DANFE anterior");
        } else {
            QDir().mkpath(arquivo);
        }
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                                 QStringLiteral(".\r\r") + QString::fromUtf8(c.causa));
        Danfe(12, false, true, false, false, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens().size(), 1);
        if (disco) {
            EXPECT_EQ(disco->Arquivos(), QStringList{QFileInfo(arquivo).fileName()});
            EXPECT_EQ(LeArquivoDoDisco(arquivo), "DANFE anterior");
        }
        disco.reset();
        if (!c.disco) ApagaPastaVaziaTeste(arquivo);
    }
}

// A name the folder takes, however long (240 bytes here), is written whole.
TEST_F(DanfeNota, NomeDe240BytesGravadoInteiro) {
    Venda(13);
    const QString arquivo = plataforma::PastaTemp() + u'/' + QString(236, u'd') + QStringLiteral(".pdf");
    QFile::remove(arquivo);
    ASSERT_TRUE(GravaPdfDanfe(Dados(13), arquivo));
    EXPECT_EQ(PaginasDoPdf(arquivo), 1);
    QFile::remove(arquivo);
}

} // namespace
