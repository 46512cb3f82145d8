// The received XML's figures as it states them: prices with their ten decimals through to the books,
// quantities with their fractions or the whole document refused naming the item, an IPI stated by unit,
// an IPI base the document's own arithmetic contradicts.
#include "core/textos.h"
#include "notes/importa_xml_recebido.h"
#include "reports/rel_itens.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_c100.h"
#include "tests/notes/importa_xml_apoio.h"

namespace {

using namespace importa_xml_teste;

// A supplier's price of ten decimals enters as the document states it: 5.000 × 0,0123456 is 61,73 on the
// item, the note, its C170 and the items listing (the whole document was once refused for the price's
// decimals, and summed before that as 61,50 from a price cut to four).
TEST_F(ImportaXML, PrecoDeDezCasasEntraEOsLivrosDizemOTotalDoDocumento) {
    XmlNFe dez;
    dez.nNF = "23110";
    dez.itens = {{"TNX1", "PARAFUSO", "6102", "5000.0000", "0.0123456000", "61.73"}};
    dez.vProd = "61.73";
    EXPECT_EQ(LeNFeRecebida(dez.Texto()).totalItens, Moeda::DeDouble(61.73));
    Codigos({"TNX1"});
    carregaItens_ = true;
    const int id = Importa(dez, "dez.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_prven from itemns where not_id=%1").arg(id)),
                     0.0123456);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vp from notas where not_id=%1").arg(id)), 61.73);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vtotal from notas where not_id=%1").arg(id)), 61.73);
    Confirma(id);

    ExecucaoSpedFiscal e;
    GeraC100Fiscal(id, e);
    QStringList c170;
    for (const QString& linha : e.blocoC)
        if (linha.startsWith(QStringLiteral("|C170|"))) c170 << linha;
    ASSERT_EQ(c170.size(), 1) << e.blocoC.join(u'\n').toStdString();
    // |C170|NUM_ITEM|COD_ITEM|DESCR_COMPL|QTD|UNID|VL_ITEM|
    EXPECT_EQ(c170.constFirst().split(u'|').at(7), QStringLiteral("61,73"))
        << c170.constFirst().toStdString();

    OpcoesRelItens o;
    o.notas.d1 = o.notas.d2 =
        ValorTeste(QStringLiteral("select not_dh from notas where not_id=%1").arg(id)).toDate();
    o.notas.entradas = true;
    for (const QString& t : TiposNotaEntrada())
        o.notas.tipos.append({t, true});
    QStringList listagem;
    MontaRelatorioItens(o, listagem, nullptr);
    const QStringList linhas = listagem.filter(QStringLiteral(" TNX1 "));
    ASSERT_EQ(linhas.size(), 1) << listagem.join(u'\n').toStdString();
    EXPECT_TRUE(linhas.constFirst().contains(QStringLiteral("       61,73 ")))
        << linhas.constFirst().toStdString();
}

// Quantities as the document states them: a fraction the company doesn't sell refuses the whole document
// naming the item, and nothing is written (a quote was once left with the other items only after "XML
// Armazenado.").
TEST_F(ImportaXML, QuantidadeComoODocumentoOuRecusaInteira) {
    const int notas = Notas();
    // Ten decimals that are zeros past the fourth, on a large quantity, enter as stated.
    XmlNFe grande;
    grande.nNF = "23111";
    grande.itens = {{"TNX1", "PARAFUSO", "6102", "250000.0000", "0.0125000000", "3125.00"}};
    grande.vProd = "3125.00";
    Codigos({"TNX1"});
    carregaItens_ = true;
    const int id = Importa(grande, "grande.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_quant from itemns where not_id=%1").arg(id)), 250000);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vp from notas where not_id=%1").arg(id)), 3125);

    // 1,2345 kg where the company sells whole units: refused whole, naming the item.
    const QChar fracionada = QuantFracionada;
    QuantFracionada = u'N';
    XmlNFe kg;
    kg.nNF = "23112";
    kg.itens = {{"TNX1", "FIO", "6102", "1.2345", "10.0000", "12.35"},
                {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    kg.vProd = "17.35";
    Roteiro().EsperaMensagem(
        QStringLiteral("Essa nota não pode ser carregada.\r\rÍtem 1 (TNX1 - FIO): a "
                       "quantidade 1,2345 tem frações e esta empresa não usa quantidades "
                       "fracionadas"));
    EXPECT_LT(Importa(kg, "kg.xml"), 0);
    EXPECT_EQ(Notas(), notas + 1);
    // Where it sells fractions, both items enter, 1,2345 kept whole.
    QuantFracionada = u'S';
    Codigos({"TNX1", "TNX2"});
    const int fracao = Importa(kg, "kg.xml", true);
    QuantFracionada = fracionada;
    ASSERT_GT(fracao, 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select count(*) from itemns where not_id=%1").arg(fracao)), 2);
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select itn_quant from itemns where not_id=%1 and mat_id='TNX1'").arg(fracao)),
        1.2345);
}

// A line the item editor would refuse is refused by the import, in words, before anything is
// written: 1.000.000 × 46.116.860.184,2739 once summed, cut to 64 bits, to 20,96, matched the stated vProd,
// stored the XML and left an empty quote and a newly registered supplier when the editor refused the line. A
// sum beyond the money type is no figure at all.
TEST_F(ImportaXML, ItemAlemDosLimitesRecusadoAntesDeGravarQualquerCoisa) {
    XmlNFe x;
    x.nNF = "23113";
    x.itens = {{"TNX1", "PARAFUSO", "6102", "1000000.0000", "46116860184.2739", "20.96"}};
    x.vProd = "20.96";
    EXPECT_FALSE(LeNFeRecebida(x.Texto()).totalItens.has_value());
    const int notas = Notas();
    const int pessoas = Pessoas();
    Roteiro().EsperaMensagem(QStringLiteral("Essa nota não pode ser carregada.\r\rÍtem 1 (TNX1 - PARAFUSO): "
                                            "Valor total do ítem acima do limite de 9.999.999.999.999,00."));
    EXPECT_LT(Importa(x, "alem.xml"), 0);
    EXPECT_EQ(Notas(), notas);
    EXPECT_EQ(Pessoas(), pessoas);
    for (const auto& m : Roteiro().Mostrados())
        EXPECT_FALSE(m.texto.contains(QStringLiteral("XML Armazenado."))) << m.texto.toStdString();

    // The sum itself, exact or none: the largest figures the layout takes, and a sum just inside the type.
    const struct {
        QString quant, preco;
        std::optional<Moeda> soma;
    } casos[] = {{"99999999999,0000", "99999999999,0000", std::nullopt},
                 {"1000000,0000", "46116860184,2739", std::nullopt},
                 {"1,0000", "922337203685477,5800", Moeda::DeBruto(9223372036854775800)},
                 {"1,0000", "922337203685477,5900", std::nullopt}};
    for (const auto& c : casos) {
        ItemXMLRecebido item;
        item.quant = c.quant;
        item.valorUnit = c.preco;
        EXPECT_EQ(SomaExataItens({item}), c.soma) << c.quant.toStdString() << " × " << c.preco.toStdString();
    }
}

// The transport box keeps the document's figures and codes whole: a numbering or a weight wider than its
// column refuses the document naming field and value (once cut silently to its first 15 characters);
// the carrier's name, address and city are cut to their columns.
TEST_F(ImportaXML, FiguraDoTransporteQueNaoCabeRecusaANotaENomeECortado) {
    const QString nome = QStringLiteral("TRANSPORTADORA DE CARGAS PESADAS DO RECONCAVO BAIANO LTDA");
    XmlNFe x;
    x.nNF = QStringLiteral("23120");
    x.modFrete = QStringLiteral("1");
    x.transporte = QStringLiteral("<transporta><CNPJ>11222333000181</CNPJ><xNome>") + nome +
                   QStringLiteral("</xNome><xMun>SANTO ANTONIO DE JESUS DO RECONCAVO</xMun><UF>BA</UF>"
                                  "</transporta><vol><qVol>2</qVol><nVol>000000001-000000002</nVol>"
                                  "<pesoL>10.000</pesoL><pesoB>123456789012.345</pesoB></vol>");
    Roteiro().EsperaMensagem(QStringLiteral("Essa nota não pode ser carregada.\r\r"
                                            "Transporte: numeração dos volumes \"000000001-000000002\" não "
                                            "cabe nas 15 posições da nota\r"
                                            "Transporte: peso bruto \"123456789012,345\" não cabe nas 15 "
                                            "posições da nota"));
    const int notas = Notas();
    EXPECT_LT(Importa(x, "transporte_largo.xml"), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Notas(), notas);
    // Writing the columns without the check refuses too, never cuts.
    EXPECT_THROW(ColunasTransporte(LeNFeRecebida(x.Texto()).transporte), CampoNaoCabe);

    x.transporte.replace(QStringLiteral("000000001-000000002"), QStringLiteral("1-2"))
        .replace(QStringLiteral("123456789012.345"), QStringLiteral("12.500"));
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "transporte_nome.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_nome_t"), nome.left(43).trimmed());
    EXPECT_EQ(Coluna(id, "not_munic_t"), QStringLiteral("SANTO ANTONIO DE JESUS DO"));
    EXPECT_EQ(Coluna(id, "not_num_t"), QStringLiteral("1-2"));
    EXPECT_EQ(Coluna(id, "not_pb_t"), QStringLiteral("12,5"));
}

// An IPI stated by unit (10 units × 3,00 = 30,00, no rate) is stored as stated: it was once stored as 0,
// the note 4.005,00 against the XML's 4.035,00.
TEST_F(ImportaXML, IpiPorUnidadeComoODocumento) {
    XmlNFe x;
    x.nNF = "23113";
    ItemXml porUnidade{"TNX1", "BEBIDA", "6101", "2.0000", "2000.0000", "4000.00", {}, "30.00"};
    porUnidade.qUnid = "10.0000";
    porUnidade.vUnid = "3.0000";
    x.itens = {porUnidade, {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "4005.00";
    x.vIPI = "30.00";
    const NFeRecebida lida = LeNFeRecebida(x.Texto());
    EXPECT_EQ(lida.itens.at(0).valorIpi, "30.00");
    EXPECT_EQ(lida.itens.at(0).qUnidIpi, "10.0000");
    EXPECT_EQ(DivergenciasIpi(lida), QStringList());
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ipi_unidade.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 30);
    const QString nota = QStringLiteral(" from notas where not_id=%1").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select not_vipi" + nota), 30);
    EXPECT_DOUBLE_EQ(Numero("select not_vtotal" + nota), 4035);
}

// An IPI base of 99.999,00 on 4.020,28 of operation is stored as the document states it, and the user is
// told that the document's own arithmetic fails (it once went in without a word).
TEST_F(ImportaXML, BaseDeIpiQueOProprioDocumentoContradizAvisada) {
    XmlNFe x;
    x.nNF = "23114";
    x.itens = {{"TNX1", "CHAPA", "6101", "2.0000", "2000.0000", "4000.00", "3.25", "130.66", "99999.00"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "4005.00";
    x.vIPI = "130.66";
    Roteiro().EsperaMensagem(QStringLiteral(
        "O IPI do XML não confere com as suas próprias contas e será guardado como está:\r\rÍtem 1 (TNX1 - "
        "CHAPA): IPI de 130,66 não é a alíquota de 3,25% sobre a base de 99999,00\rÍtem 1 (TNX1 - CHAPA): "
        "base do IPI de 99999,00 acima do valor da operação (4000,00)"));
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ipi_base.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_ipi" + item), 99999);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 130.66);
}

// The supplier's ST retained on the item at `i` (ICMS10): base 30,00, 3,60 and 0,60 of FCP-ST, in the
// document's totals too.
void StRetidoNoItem(XmlNFe& x, int i) {
    x.itens[i].vBCST = x.vBCST = QStringLiteral("30.00");
    x.itens[i].vICMSST = x.vST = QStringLiteral("3.60");
    x.itens[i].vFCPST = x.vFCPST = QStringLiteral("0.60");
}

// The supplier's ST on an item holds its FCP-ST (3,60 + 0,60): the item's ST took vICMSST alone, the note
// summed 29,60 against the document's 30,20, and its C190 stated an operation 0,60 short of the C100.
TEST_F(ImportaXML, StDoItemComOFcpStComoOTotalDoDocumento) {
    XmlNFe x;
    x.nNF = "23115";
    x.itens = {{"TNX1", "CABO", "6102", "2.0000", "10.5000", "21.00"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    StRetidoNoItem(x, 0);
    const NFeRecebida lida = LeNFeRecebida(x.Texto());
    EXPECT_EQ(lida.itens.at(0).valorSt, "4.20");
    EXPECT_EQ(lida.itens.at(0).baseSt, "30.00");
    EXPECT_EQ(lida.itens.at(1).valorSt, "");
    EXPECT_EQ(DivergenciaDoTotal(lida), QString());
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "fcp_st.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_vicms_st" + item), 4.20);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_st" + item), 30);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vtotal from notas where not_id=%1").arg(id)), 30.20);
    Confirma(id);

    ExecucaoSpedFiscal e;
    GeraC100Fiscal(id, e);
    QString c100;
    Moeda operacao;
    for (const QString& linha : e.blocoC) {
        const QStringList f = linha.split(u'|');
        if (linha.startsWith(QStringLiteral("|C100|"))) c100 = linha;
        if (!linha.startsWith(QStringLiteral("|C190|"))) continue;
        Moeda v; // |C190|CST|CFOP|ALIQ|VL_OPR|
        ASSERT_TRUE(Moeda::DeTexto(QString(f.at(5)).replace(u',', u'.'), v)) << linha.toStdString();
        operacao += v;
    }
    ASSERT_FALSE(c100.isEmpty()) << e.blocoC.join(u'\n').toStdString();
    // |C100|IND_OPER|IND_EMIT|COD_PART|COD_MOD|COD_SIT|SER|NUM_DOC|CHV_NFE|DT_DOC|DT_E_S|VL_DOC|
    EXPECT_EQ(c100.split(u'|').at(12), QStringLiteral("30,2")) << c100.toStdString();
    EXPECT_EQ(operacao, Moeda::DeDouble(30.20)) << e.blocoC.join(u'\n').toStdString();
}

// A line typed into the editor once the document's items are in is no line of the document: it took the
// ST base and value and the ICMS the document states for its last item, so the note stated a substitution
// and a credit that no document gave it.
TEST_F(ImportaXML, LinhaDigitadaAposACargaNaoHerdaStNemIcmsDoDocumento) {
    XmlNFe x;
    x.nNF = "23116";
    x.itens = {{"TNX1", "CABO", "6102", "2.0000", "10.5000", "21.00"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    StRetidoNoItem(x, 1);
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    aposCarregar_ = [](TfrmNotaS_Itens& e) {
        e.edtM->setText(QStringLiteral("TNA1"));
        e.ProcuraProduto();
        e.edtQ->setText(QStringLiteral("1"));
        e.edtP->setText(QStringLiteral("10"));
        ExecutaProtegido([&e] { e.InsereItem(); });
    };
    const int id = Importa(x, "linha_digitada.xml", true);
    ASSERT_GT(id, 0);
    const QString digitada = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNA1'").arg(id);
    ASSERT_EQ(ValorTeste("select count(*)" + digitada).toInt(), 1);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_st" + digitada), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_vicms_st" + digitada), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_vicms_destacado" + digitada), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_aicms_destacado" + digitada), 0);
    // the document's own line keeps what it states
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select itn_vicms_st from itemns where not_id=%1 and mat_id='TNX2'").arg(id)),
        4.20);
}

} // namespace
