// Whole notes from the database: built, signed and valid against the official schema.
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/textos_nota.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

namespace {

class XMLNota : public NotaXMLTeste {
protected:
    // A sale in the state: two items, freight and discount, three instalments, a carrier.
    static void VendaNoEstado(int not_id) {
        ExecutaTeste("insert into CLIENTE(P_ID,P_NOME)values(7,'CLIENTE')");
        Nota(
            not_id,
            "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,P_ID,FP_ID,NOT_BC_"
            "ICMS,"
            "NOT_V_ICMS,NOT_VP,NOT_FRETE,NOT_DESCONTO,NOT_VPIS,NOT_VCOFINS,NOT_VTOTAL,NOT_FPC_T,NOT_CPF_CNPJ_"
            "T,"
            "NOT_NOME_T,NOT_IE_T,NOT_ENDERECO_T,NOT_MUNIC_T,NOT_UF2_T,NOT_PV_T,NOT_UF1_T,NOT_QUANT_T,NOT_ESP_"
            "T,"
            "NOT_PL_T,NOT_PB_T,NOT_IC",
            "'4','55',1,124,201,5102,1,'S',7,3,300,54,300,10,5,4.95,22.8,305,'1','11222333000181',"
            "'TRANSPORTES <RAPIDO>','987654321','RUA DO PORTO 5','SALVADOR','BA','abc-1d23','BA','2','CAIXA',"
            "'12,5','13','Entregar em horário comercial'");
        Destinatario(not_id, "11222333000181", "47615845", "Salvador");
        Produto("P1", "9403.60.00");
        Produto("P2", "94036000", "MAT_EAN,MAT_UNID_TRIB,MAT_UNID_TRIB_EQ", "'7891234567895','CX',0.5");
        Item(not_id * 10 + 1, not_id, "P1", 2, 100, 5102, "000",
             "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,PIS_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_CST,COF_BC,COF_ALIQ,COF_"
             "VALOR",
             "18,200,36,'01',200,1.65,3.3,'01',200,7.6,15.2");
        Item(not_id * 10 + 2, not_id, "P2", 1, 100, 5102, "020",
             "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,MAT_RBC_ICMS,PIS_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_CST,COF_BC,"
             "COF_ALIQ,COF_VALOR",
             "18,100,18,0,'01',100,1.65,1.65,'01',100,7.6,7.6");
        datasParcelas = {"05/04/2024", "05/05/2024", "03/06/2024"};
        valoresParcelas = {"101,66", "101,66", "101,68"};
    }
};

// The payment as the instalments say, every one of them billed: 3 and 13 on credit, one at sight and
// two on credit, and a single one due on the note's own day (cash). The 13 were once dropped with no word.
TEST_F(XMLNota, PagamentoECobrancaComoAsParcelas) {
    struct Caso {
        const char* nome;
        int parcelas;
        bool primeiraNoDia;
        QString detPag;
    } casos[] = {
        {"tres a prazo", 3, false,
         "<detPag><indPag>1</indPag><tPag>99</tPag><xPag>Duplicata "
         "Mercantil</xPag><vPag>305.00</vPag></detPag>"},
        {"treze a prazo", 13, false,
         "<detPag><indPag>1</indPag><tPag>99</tPag><xPag>Duplicata "
         "Mercantil</xPag><vPag>305.00</vPag></detPag>"},
        {"entrada e duas a prazo", 3, true,
         "<detPag><indPag>0</indPag><tPag>01</tPag><vPag>23.46</vPag></detPag><detPag><indPag>1</indPag>"
         "<tPag>99</tPag><xPag>Duplicata Mercantil</xPag><vPag>281.54</vPag></detPag>"},
        {"a vista no dia", 1, true, "<detPag><tPag>01</tPag><vPag>305.00</vPag></detPag>"},
    };
    const int nota = 61;
    VendaNoEstado(nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        datasParcelas.clear();
        valoresParcelas.clear();
        for (int i = 0; i < c.parcelas; ++i) {
            const QDate vence =
                c.primeiraNoDia ? QDate(2024, 3, 5).addMonths(i) : QDate(2024, 4, 5).addMonths(i);
            datasParcelas << vence.toString(QStringLiteral("dd/MM/yyyy"));
            valoresParcelas << (i + 1 < c.parcelas ? QStringLiteral("23,46")
                                                   : QStringLiteral("%1")
                                                         .arg(305 - 23.46 * (c.parcelas - 1), 0, 'f', 2)
                                                         .replace(u'.', u','));
        }
        const QString xml = Monta(nota);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Conta(xml, "dup"), c.parcelas);
        EXPECT_EQ(Conta(xml, "cobr"), 1);
        EXPECT_TRUE(xml.contains(QStringLiteral("<nDup>%1</nDup>").arg(c.parcelas, 3, 10, QChar(u'0'))));
        const qsizetype inicio = xml.indexOf(QStringLiteral("<pag>")) + 5;
        EXPECT_EQ(xml.mid(inicio, xml.indexOf(QStringLiteral("</pag>")) - inicio), c.detPag);
    }
}

// The sum of vPag against vNF as the authority checks it: never above the total without change (866);
// below it only beside "90 Sem pagamento" or "91 Pagamento Posterior" (865), and those carry vPag zero (904).
QString RegrasDosPagamentos(const QString& xml) {
    const auto valor = [](const QString& texto) { return qRound64(texto.toDouble() * 100); };
    const qint64 vNF = valor(TextoEntre(xml, QStringLiteral("<vNF>"), QStringLiteral("</vNF>")));
    qint64 soma = 0;
    bool semValor = false;
    QString resto = xml, detPag, erros;
    while (resto.contains(QStringLiteral("<detPag>"))) {
        const QString antes = resto;
        TextoEntreResto(antes, QStringLiteral("<detPag>"), QStringLiteral("</detPag>"), resto, detPag);
        const QString tPag = TextoEntre(detPag, QStringLiteral("<tPag>"), QStringLiteral("</tPag>"));
        const qint64 vPag = valor(TextoEntre(detPag, QStringLiteral("<vPag>"), QStringLiteral("</vPag>")));
        soma += vPag;
        if (tPag == u"90" || tPag == u"91") {
            semValor = true;
            if (vPag != 0) erros += QStringLiteral("904: tPag %1 com vPag; ").arg(tPag);
        }
    }
    if (soma > vNF) erros += QStringLiteral("866: pagamentos acima do total; ");
    if (soma < vNF && !semValor) erros += QStringLiteral("865: pagamentos abaixo do total; ");
    return erros;
}

// The payment group says what the sale was: its own means at sight (card with its group, PIX), the part
// still to come as 91 from 03/11/2025 (99 "Duplicata Mercantil" with its value before), and 90 with no
// value for a shipment, a transfer or an entry that buys nothing. Each one valid against the schema and
// the payment rules.
TEST_F(XMLNota, PagamentoDizComoFoiAVenda) {
    struct Caso {
        const char* nome;
        const char* data; // the note's day
        int ct;
        QStringList vencimentos; // days after the note
        QStringList valores;
        const char* pagamentos; // NOTAS_PAG rows: NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,CRE_ID,NPG_TBAND,NPG_CAUT
        QString pag;
        const char* es = "S"; // the note's direction
    } casos[] = {
        {"cartao a vista",
         "2026-02-10",
         201,
         {"0"},
         {"305,00"},
         "3,305,'1',1,2,'AUT123'",
         "<detPag><tPag>03</tPag><vPag>305.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>60701190000104</CNPJ>"
         "<tBand>02</tBand><cAut>AUT123</cAut></card></detPag>"},
        {"cartao de debito em maquina solta",
         "2026-02-10",
         201,
         {"0"},
         {"305,00"},
         "4,305,'2',null,null,null",
         "<detPag><tPag>04</tPag><vPag>305.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag>"},
        {"pix a vista",
         "2026-02-10",
         201,
         {"0"},
         {"305,00"},
         "17,305,null,null,null,null",
         "<detPag><tPag>17</tPag><vPag>305.00</vPag></detPag>"},
        {"pix do QR code da venda",
         "2026-02-10",
         201,
         {"0"},
         {"305,00"},
         "17,305,'1',1,null,'E60701190202602101000XYZ'",
         "<detPag><tPag>17</tPag><vPag>305.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>60701190000104</CNPJ>"
         "<cAut>E60701190202602101000XYZ</cAut></card></detPag>"},
        {"cartao em tres parcelas",
         "2026-02-10",
         201,
         {"30", "60", "90"},
         {"101,66", "101,66", "101,68"},
         "3,305,'1',1,2,'AUT9'",
         "<detPag><indPag>1</indPag><tPag>03</tPag><vPag>305.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>"
         "60701190000104</CNPJ><tBand>02</tBand><cAut>AUT9</cAut></card></detPag>"},
        {"a vista sem meio registrado",
         "2026-02-10",
         201,
         {"0"},
         {"305,00"},
         nullptr,
         "<detPag><tPag>01</tPag><vPag>305.00</vPag></detPag>"},
        {"tres parcelas",
         "2026-02-10",
         201,
         {"30", "60", "90"},
         {"101,66", "101,66", "101,68"},
         nullptr,
         "<detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>"},
        {"metade agora em pix, metade depois",
         "2026-02-10",
         201,
         {"0", "30"},
         {"152,50", "152,50"},
         "17,152.5,null,null,null,null",
         "<detPag><indPag>0</indPag><tPag>17</tPag><vPag>152.50</vPag></detPag>"
         "<detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>"},
        {"metade agora sem meio, metade depois",
         "2026-02-10",
         201,
         {"0", "30"},
         {"152,50", "152,50"},
         nullptr,
         "<detPag><indPag>0</indPag><tPag>01</tPag><vPag>152.50</vPag></detPag>"
         "<detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>"},
        {"a prazo na vespera do codigo 91",
         "2025-11-02",
         201,
         {"30"},
         {"305,00"},
         nullptr,
         "<detPag><indPag>1</indPag><tPag>99</tPag><xPag>Duplicata Mercantil</xPag><vPag>305.00</vPag>"
         "</detPag>"},
        {"a prazo no dia do codigo 91",
         "2025-11-03",
         201,
         {"30"},
         {"305,00"},
         nullptr,
         "<detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>"},
        {"remessa para conserto",
         "2026-02-10",
         207,
         {},
         {},
         nullptr,
         "<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>"},
        {"transferencia",
         "2026-02-10",
         218,
         {},
         {},
         nullptr,
         "<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>"},
        {"recebimento para industrializacao com nota propria",
         "2026-02-10",
         121,
         {},
         {},
         nullptr,
         "<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>",
         "E"},
        {"recebimento para conserto com nota propria",
         "2026-02-10",
         105,
         {},
         {},
         nullptr,
         "<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>",
         "E"},
        {"compra com nota propria paga no dia",
         "2026-02-10",
         102,
         {},
         {},
         nullptr,
         "<detPag><tPag>01</tPag><vPag>305.00</vPag></detPag>",
         "E"},
    };
    const int nota = 62;
    VendaNoEstado(nota);
    ExecutaTeste("insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(1,'CIELO','60701190000104')");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_DH='%1 10:00:00',NOT_CT=%2,NOT_ES='%3' where NOT_ID=%4")
                .arg(QLatin1String(c.data))
                .arg(c.ct)
                .arg(QLatin1String(c.es))
                .arg(nota));
        ExecutaTeste(QStringLiteral("delete from NOTAS_PAG"));
        if (c.pagamentos)
            ExecutaTeste(QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,"
                                        "CRE_ID,NPG_TBAND,NPG_CAUT)values(1,%1,%2)")
                             .arg(nota)
                             .arg(QLatin1String(c.pagamentos)));
        const QDate dia = QDate::fromString(QLatin1String(c.data), QStringLiteral("yyyy-MM-dd"));
        datasParcelas.clear();
        for (const QString& d : c.vencimentos)
            datasParcelas << dia.addDays(d.toInt()).toString(QStringLiteral("dd/MM/yyyy"));
        valoresParcelas = c.valores;
        const QString xml = Monta(nota);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(RegrasDosPagamentos(xml).toStdString(), "");
        EXPECT_EQ(TextoEntre(xml, QStringLiteral("<pag>"), QStringLiteral("</pag>")), c.pag);
    }
}

// Payments recorded on the note that don't make its part at sight stop the note, in words: half at sight
// and 100,00 recorded; everything on credit and a payment recorded all the same.
TEST_F(XMLNota, PagamentosQueNaoFechamAVistaRecusam) {
    struct Caso {
        const char* nome;
        QStringList datas;
        QStringList valores;
        QString mensagem;
        const char* outroPix = nullptr; // a second PIX recorded beside the 100,00
    } casos[] = {
        {"metade a vista",
         {"05/03/2024", "05/04/2024"},
         {"152,50", "152,50"},
         QStringLiteral(
             "Os pagamentos informados na nota somam 100,00, mas a parte à vista da nota é 152,50. "
             "Acerte os pagamentos da nota.")},
        {"tudo a prazo",
         {"05/04/2024"},
         {"305,00"},
         QStringLiteral("Os pagamentos informados na nota somam 100,00, mas a parte à vista da nota é 0,00. "
                        "Acerte os pagamentos da nota.")},
        {"o total no pix, metade a prazo",
         {"05/03/2024", "05/04/2024"},
         {"152,50", "152,50"},
         QStringLiteral(
             "Os pagamentos informados na nota somam o total da nota, 305,00, mas a parte a prazo, "
             "152,50, só pode ser paga com cartão. Informe só a parte à vista, 152,50, ou o cartão "
             "que paga as parcelas."),
         "205"},
    };
    const int nota = 63;
    VendaNoEstado(nota);
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,63,17,100)");
    NotaXML n;
    TModNotaClass::LeNotaXML(nota, n);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        datasParcelas = c.datas;
        valoresParcelas = c.valores;
        ExecutaTeste("delete from NOTAS_PAG where NPG_ID=2");
        if (c.outroPix)
            ExecutaTeste(
                QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(2,63,17,%1)")
                    .arg(QLatin1String(c.outroPix)));
        QStringList linhas;
        try {
            TModNotaClass::MontaPag(n, linhas);
            ADD_FAILURE() << "montou: " << linhas.join(QString()).toStdString();
        } catch (const ErroConversao& e) {
            EXPECT_EQ(e.Mensagem(), c.mensagem);
        }
    }
}

// An integrated card states its terminal (idTermPag) wherever it was recorded, and the beneficiary's CNPJ
// (CNPJReceb) where the company's state requires it (MT), both in the layout's order and valid.
TEST_F(XMLNota, CartaoIntegradoComTerminalERecebedorOndeOEstadoExige) {
    const int nota = 64;
    VendaNoEstado(nota);
    ExecutaTeste("insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(1,'CIELO','60701190000104')");
    ExecutaTeste(
        "insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,CRE_ID,NPG_TBAND,NPG_CAUT,"
        "NPG_IDTERMPAG)values(1,64,3,305,'1',1,2,'AUT5','TERM-07')");
    datasParcelas = {"05/03/2024"};
    valoresParcelas = {"305,00"};
    const QString xml = Monta(nota);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cAut>AUT5</cAut><idTermPag>TERM-07</idTermPag></card>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("CNPJReceb")));

    const QString ufAntes = UFEmpresa;
    UFEmpresa = QStringLiteral("MT");
    NotaXML n;
    TModNotaClass::LeNotaXML(nota, n);
    QStringList linhas;
    TModNotaClass::MontaPag(n, linhas);
    UFEmpresa = ufAntes;
    const QString recebedor =
        QStringLiteral("<cAut>AUT5</cAut><CNPJReceb>%1</CNPJReceb><idTermPag>TERM-07</idTermPag>")
            .arg(CNPJEmpresa);
    EXPECT_TRUE(linhas.join(QString()).contains(recebedor)) << linhas.join(QString()).toStdString();
    QString noMT = xml;
    noMT.replace(QStringLiteral("<cAut>AUT5</cAut><idTermPag>TERM-07</idTermPag>"), recebedor);
    EXPECT_EQ(ErrosSchema(noMT).toStdString(), "");
}

TEST_F(XMLNota, VendaNoEstadoCompletaEValida) {
    VendaNoEstado(1);
    QString chave;
    const QString xml = Monta(1, &chave);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");

    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><NFe xmlns=")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infNFe versao=\"4.00\" Id=\"NFe") + chave + u'"'));
    EXPECT_EQ(chave.size(), 44);
    // the key's code is drawn, never the internal key (note 1 would be refused as a sequence)
    EXPECT_EQ(Valor(xml, "cNF"), chave.mid(35, 8));
    EXPECT_TRUE(CodigoNumericoAceito(Valor(xml, "cNF"), 124));
    EXPECT_EQ(Valor(xml, "cNF"),
              ValorTeste(QStringLiteral("select NOT_CNF from NOTAS where NOT_ID=1")).toString());
    // built again from the code kept on the note: the same document, key included
    QString outraChave;
    EXPECT_EQ(Monta(1, &outraChave), xml);
    EXPECT_EQ(outraChave, chave);
    EXPECT_EQ(Valor(xml, "dhEmi"), QStringLiteral("2024-03-05T10:00:00-03:00"));
    EXPECT_EQ(Valor(xml, "idDest"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "cMunFG"), QStringLiteral("2927408"));
    EXPECT_EQ(Valor(xml, "indFinal"), QStringLiteral("0"));
    EXPECT_EQ(Valor(xml, "verProc"), QStringLiteral("01/03/2024"));
    EXPECT_EQ(Valor(xml, "cDV"), chave.right(1));
    // the final pass: no accents and no "&" anywhere
    EXPECT_EQ(Valor(xml, "xNome", "emit"), QStringLiteral("EMPRESA TESTE DE INFORMATICA E CIA LTDA"));
    EXPECT_EQ(Valor(xml, "xProd"),
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("1"));
    // a CEP kept without its leading zero (4183000) gets it back on the left: 04183-000 (MOC 4.00 E13)
    EXPECT_EQ(Valor(xml, "CEP", "enderDest"), QStringLiteral("04183000"));
    EXPECT_EQ(Valor(xml, "fone", "enderDest"), QStringLiteral("7199998888"));
    EXPECT_EQ(Valor(xml, "CPF", "autXML"), QStringLiteral("11144477735"));
    // the taxable unit: two boxes per unit at half the price
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "qTrib"), QStringLiteral("0.5000"));
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "vUnTrib"),
              QStringLiteral("200.0000000000"));
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "uCom"), QStringLiteral("UN"));
    // freight and discount split by value, summing to the header's
    EXPECT_EQ(Valor(xml, "vFrete", "prod"), QStringLiteral("6.67"));
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "vFrete"), QStringLiteral("3.33"));
    EXPECT_EQ(Valor(xml, "vDesc", "prod"), QStringLiteral("3.33"));
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "vDesc"), QStringLiteral("1.67"));
    // totals
    EXPECT_EQ(Valor(xml, "vICMS", "ICMSTot"), QStringLiteral("54.00"));
    EXPECT_EQ(Valor(xml, "vProd", "ICMSTot"), QStringLiteral("300.00"));
    EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), QStringLiteral("305.00"));
    // transport
    EXPECT_EQ(Valor(xml, "modFrete"), QStringLiteral("0"));
    EXPECT_EQ(Valor(xml, "xNome", "transporta"), QStringLiteral("TRANSPORTES  RAPIDO"));
    EXPECT_EQ(Valor(xml, "placa"), QStringLiteral("ABC1D23"));
    EXPECT_EQ(Valor(xml, "pesoL"), QStringLiteral("12.500"));
    EXPECT_EQ(Valor(xml, "pesoB"), QStringLiteral("13.000"));
    // billing
    EXPECT_EQ(Valor(xml, "nFat"), QStringLiteral("000124"));
    // the invoice is the note's value, with no discount of its own
    EXPECT_EQ(Valor(xml, "vOrig"), QStringLiteral("305.00"));
    EXPECT_EQ(Valor(xml, "vDesc", "fat"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml, "vLiq"), QStringLiteral("305.00"));
    EXPECT_EQ(Conta(xml, "dup"), 3);
    EXPECT_TRUE(xml.contains(QStringLiteral("<nDup>003</nDup><dVenc>2024-06-03</dVenc><vDup>101.68</vDup>")));
    // a sale in three instalments is on credit, not paid in cash (it was once stated as tPag 01)
    EXPECT_EQ(Valor(xml, "indPag"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "tPag"), QStringLiteral("99"));
    EXPECT_EQ(Valor(xml, "vPag"), QStringLiteral("305.00"));
    // the note's text first, then the reduced-base notice of the CST 20 item
    EXPECT_EQ(Valor(xml, "infCpl"), QStringLiteral("Entregar em horario comercial  Carga tributaria de ICMS "
                                                   "reduzida conforme decreto num. 17.304 de 27/12/2016"));
}

// NT 2020.006 (Ajuste SINIEF 21/2020): a sale by the internet is indPres 2 and says whether a third
// party's platform took it (B25c-10, rejection 434); a marketplace's names it in infIntermed (CNPJ and the
// seller's identification there), and without it is refused in words.
TEST_F(XMLNota, PresencaEIntermediadorPeloPedido) {
    VendaNoEstado(1);
    struct Caso {
        const char* nome;
        const char* web;
        const char* marketplace;
        const char* indPres;
        const char* indIntermed; // "" when the tag is absent
    };
    const Caso casos[] = {
        {"venda no balcao", "N", "N", "1", ""},
        {"pedido do sistema web da empresa", "S", "N", "2", "0"},
        {"pedido de marketplace", "S", "S", "2", "1"},
    };
    ConfiguraInstalacao("Intermediador/CNPJ", "03.007.331/0001-41");
    ConfiguraInstalacao("Intermediador/Identificacao", "LOJA ZORB");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_PEDIDO_WEB_VESKO='%1',NOT_PEDIDO_MARKETPLACE='%2' "
                                    "where NOT_ID=1")
                         .arg(QLatin1String(c.web), QLatin1String(c.marketplace)));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "indPres"), QLatin1String(c.indPres));
        EXPECT_EQ(Valor(xml, "indIntermed"), QLatin1String(c.indIntermed));
        const bool intermediador = QLatin1String(c.indIntermed) == u"1";
        EXPECT_EQ(Conta(xml, "infIntermed"), intermediador ? 1 : 0);
        if (intermediador) {
            EXPECT_EQ(Valor(xml, "CNPJ", "infIntermed"), QStringLiteral("03007331000141"));
            EXPECT_EQ(Valor(xml, "idCadIntTran", "infIntermed"), QStringLiteral("LOJA ZORB"));
        }
    }
    // a marketplace sale whose intermediary the installation doesn't name
    ConfiguraInstalacao("Intermediador/CNPJ", "");
    Roteiro().EsperaMensagem(QStringLiteral("informe o CNPJ dele (Intermediador/CNPJ)"));
    QStringList linhas;
    int amb = 0;
    QString chave;
    EXPECT_FALSE(TModNotaClass::MontaXML(1, linhas, amb, chave));
    EXPECT_FALSE(linhas.join(QString()).contains(QStringLiteral("</NFe>")));
    ConfiguraInstalacao("Intermediador/Identificacao", "");
}

// MOC 4.00 C08 and E08 nro are text, E13 CEP eight digits: the issuer's number as kept ("S/N" without one;
// it went as "0"), a recipient's CEP kept as a number gets its leading zeros back on the left (01310-100,
// not 13101000).
TEST_F(XMLNota, NumeroDoEmitenteECepDoDestinatarioComoSao) {
    VendaNoEstado(1);
    struct Caso {
        const char* numero;
        const char* nro;
        const char* cep;
        const char* esperado;
    };
    const Caso casos[] = {{"120-A", "120-A", "1310100", "01310100"},
                          {"", "S/N", "41830000", "41830000"},
                          {"KM 12", "KM 12", "01310100", "01310100"}};
    for (const Caso& c : casos) {
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_NUMERO='%1'").arg(QLatin1String(c.numero)));
        ExecutaTeste(
            QStringLiteral("update NOTAS_DEST set DEST_CEP='%1' where NOT_ID=1").arg(QLatin1String(c.cep)));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << c.numero;
        EXPECT_EQ(Valor(xml, "nro", "enderEmit"), QLatin1String(c.nro));
        EXPECT_EQ(Valor(xml, "CEP", "enderDest"), QLatin1String(c.esperado));
    }
}

// The issuer's phone as the schema takes it (6 to 14 digits): an eleven-digit mobile was once cut to ten,
// a typed mask sent as it stood, and a blank sent empty.
TEST_F(XMLNota, TelefoneDoEmitenteSoDigitosInteiro) {
    const struct {
        const char* tel;
        const char* fone;
    } casos[] = {{"71987654321", "71987654321"}, {"(71)3333-44", "71333344"}, {"", nullptr}};
    VendaNoEstado(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tel);
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_TEL='%1'").arg(QLatin1String(c.tel)));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Conta(Valor(xml, "enderEmit"), "fone"), c.fone ? 1 : 0);
        EXPECT_EQ(Valor(xml, "fone", "enderEmit"), c.fone ? QString::fromLatin1(c.fone) : QString());
    }
}

// The recipient's and the carrier's registrations as the schema takes them (digits, or the carrier's
// "ISENTO"): typed with their dots and dash they passed the check and broke the document.
TEST_F(XMLNota, InscricoesComPontuacaoSaemSoDigitos) {
    const struct {
        const char* dest;
        const char* transp;
        const char* ieTransp;
    } casos[] = {{"47.615.845", "987.654.321", "987654321"},
                 {"47615845", "isento", "ISENTO"},
                 {"47615845", "", nullptr}};
    VendaNoEstado(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.dest) + " / " + c.transp);
        ExecutaTeste(
            QStringLiteral("update NOTAS_DEST set DEST_IE='%1' where NOT_ID=1").arg(QLatin1String(c.dest)));
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_IE_T='%1' where NOT_ID=1").arg(QLatin1String(c.transp)));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "IE", "dest"), QStringLiteral("47615845"));
        EXPECT_EQ(Valor(xml, "IE", "transporta"), c.ieTransp ? QLatin1String(c.ieTransp) : QString());
        EXPECT_EQ(Conta(Valor(xml, "transporta"), "IE"), c.ieTransp ? 1 : 0);
    }
}

TEST_F(XMLNota, ProducaoMantemNomesEContingenciaMarcaEmissao) {
    Empresa(1);
    VendaNoEstado(1);
    ExecutaTeste("update NOTAS set NOT_CONTINGENCIA='S' where NOT_ID=1");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Valor(xml, "tpAmb"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "xNome", "dest"), QStringLiteral("CLIENTE JOSE D AVILA"));
    EXPECT_EQ(Valor(xml, "xProd"), QStringLiteral("PRODUTO P1 DESCRICAO"));
    // a company in BA goes to SVC-RS
    EXPECT_EQ(Valor(xml, "tpEmis"), QStringLiteral("7"));
    EXPECT_EQ(Valor(xml, "dhCont"), QStringLiteral("2024-03-05T10:00:00-03:00"));
    EXPECT_EQ(Valor(xml, "xJust"), QStringLiteral("SEFAZ FORA DO AR"));
}

TEST_F(XMLNota, InterestadualComSubstituicaoEPartilha) {
    Nota(2,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_IEST,NOT_BC_ICMS,"
         "NOT_V_ICMS,NOT_BC_ICMS_S,NOT_V_ICMS_S,NOT_VP,NOT_VTOTAL,NOT_FPC_T",
         "'4','55',1,125,201,6102,1,'S','123456789',1000,120,1400,132,1500,1632,'2'");
    ExecutaTeste("update NOTAS set NOT_UF='SP' where NOT_ID=2");
    Destinatario(2, "52998224725", "ISENTO", "São Paulo");
    Produto("P1", "94036000");
    Produto("P2", "94036000");
    Item(21, 2, "P1", 1, 1000, 6403, "010",
         "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST",
         "12,1000,120,40,1400,18,132");
    Item(22, 2, "P2", 1, 500, 6102, "040");
    const QString xml = Monta(2);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "idDest"), QStringLiteral("2"));
    EXPECT_EQ(Valor(xml, "indFinal"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("9"));
    // MOC B25b indPres, the buyer's presence at the establishment: a consumer of another state at the
    // counter buys internally (NT 2015.003, the presential exception to rejection 773), so the goods sent to
    // SP went with no buyer there: 9, "não presencial, outros" (it went as 1); and such a sale states
    // indIntermed (NT 2020.006 B25c-10, rejection 434)
    EXPECT_EQ(Valor(xml, "indPres"), QStringLiteral("9"));
    EXPECT_EQ(Valor(xml, "indIntermed"), QStringLiteral("0"));
    EXPECT_EQ(Conta(xml, "IE"), 1); // only the issuer's
    EXPECT_EQ(Valor(xml, "CPF", "dest"), QStringLiteral("52998224725"));
    EXPECT_EQ(Valor(xml, "cMun", "enderDest"), QStringLiteral("3550308"));
    EXPECT_EQ(Valor(xml, "IEST"), QStringLiteral("123456789"));
    EXPECT_EQ(Valor(xml, "modFrete"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "pMVAST", "ICMS10"), QStringLiteral("40.00"));
    EXPECT_EQ(Valor(xml, "vICMSST", "ICMS10"), QStringLiteral("132.00"));
    // SP's 18 % against 12 %, all of it for the destination; the exempt item shares 18 % on a zero base
    EXPECT_EQ(Conta(xml, "ICMSUFDest"), 2);
    EXPECT_EQ(Valor(xml, "vICMSUFDest", "ICMSUFDest"), QStringLiteral("60.00"));
    EXPECT_EQ(Valor(xml, "vICMSUFRemet", "ICMSUFDest"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml.mid(xml.indexOf(QStringLiteral("nItem=\"2\""))), "pICMSInter"),
              QStringLiteral("12.00"));
    EXPECT_EQ(Valor(xml, "vICMSUFDest", "ICMSTot"), QStringLiteral("60.00"));
    EXPECT_EQ(Valor(xml, "vICMS", "ICMSTot"), QStringLiteral("120.00"));
    EXPECT_EQ(Valor(xml, "vST", "ICMSTot"), QStringLiteral("132.00"));
}

// An interstate sale to a buyer without registration, blank or typed in lower case, is a sale to a
// non-contributor: the destination's share of the ICMS goes with it (EC 87/2015).
TEST_F(XMLNota, PartilhaComDestinatarioSemInscricao) {
    const char* grafias[] = {"", "isento"};
    Produto("P2", "94036000");
    int id = 30;
    for (const char* ie : grafias) {
        SCOPED_TRACE(ie);
        ++id;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             "'4','55',1," + QString::number(100 + id) + ",201,6102,1,'S',500,500");
        ExecutaTeste("update NOTAS set NOT_UF='SP' where NOT_ID=" + QString::number(id));
        Destinatario(id, "52998224725", ie, "São Paulo");
        Item(id * 10 + 1, id, "P2", 1, 500, 6102, "040");
        const QString xml = Monta(id);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("9"));
        EXPECT_EQ(Conta(xml, "ICMSUFDest"), 1);
        EXPECT_EQ(Valor(xml, "indPres"), QStringLiteral("9"));
    }
}

// Goods sold after their ICMS was withheld state what their last entry withheld, for the quantity sold;
// an older entry, a later one, a cancelled one and one still a quote count for nothing (NT 2016.002 / NT
// 2018.005, ICMS60 vBCSTRet, vICMSSubstituto and vICMSSTRet: they went as 0 whatever the entries kept).
TEST_F(XMLNota, RetidoAnteriormentePelaUltimaEntrada) {
    Produto("P6", "94036000");
    const struct {
        int id;
        const char* dia;
        double quant;
        const char* retido; // ITN_BC_ST, ITN_VICMS_ST, ITN_VICMS
        bool cancelada;
    } entradas[] = {
        {41, "2024-02-01 10:00:00", 4, "400,20,57.6", false},
        // the last: 10 units of 50, its own 500 × 18 % = 90, the base 500 × 1,4 = 700, the ST 700 × 18 % − 90
        {42, "2024-03-01 10:00:00", 10, "700,36,90", false},
        {43, "2024-03-02 10:00:00", 1, "999,99,9", true},
        {44, "2024-03-06 10:00:00", 1, "888,88,8", false},
        {45, "2024-03-03 10:00:00", 1, "777,77,7", false},
    };
    for (const auto& e : entradas) {
        Nota(e.id, "NOT_NUM,NOT_ES,NOT_CT,FIS_CFOP", QStringLiteral("%1,'E',101,1403").arg(300 + e.id));
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_DH='%1'%2 where NOT_ID=%3")
                         .arg(QLatin1String(e.dia),
                              e.cancelada ? QStringLiteral(",NOT_DH_C='2024-03-02 11:00:00'") : QString())
                         .arg(e.id));
        // confirmed entries, but one typed and never confirmed
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_SITUACAO='%1' where NOT_ID=%2")
                         .arg(QLatin1String(e.id == 45 ? "O" : "N"))
                         .arg(e.id));
        Item(e.id * 10 + 1, e.id, "P6", e.quant, 50, 1403, "010", "ITN_BC_ST,ITN_VICMS_ST,ITN_VICMS",
             QLatin1String(e.retido));
    }
    Nota(40, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','55',1,140,201,5405,1,'S',150,150");
    Destinatario(40, "11222333000181", "47615845", "Salvador");
    Item(401, 40, "P6", 3, 50, 5405, "060");
    const QString xml = Monta(40);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    // 3 of the 10: 700 / 10 × 3 = 210 of base, 36 / 10 × 3 = 10,80 withheld, 90 / 10 × 3 = 27 the
    // substitute's
    EXPECT_EQ(Valor(xml, "vBCSTRet", "ICMS60"), QStringLiteral("210.00"));
    EXPECT_EQ(Valor(xml, "vICMSSubstituto", "ICMS60"), QStringLiteral("27.00"));
    EXPECT_EQ(Valor(xml, "vICMSSTRet", "ICMS60"), QStringLiteral("10.80"));
    // nothing withheld by this sale
    EXPECT_EQ(Valor(xml, "vST", "ICMSTot"), QStringLiteral("0.00"));

    // a substituted reseller keeps the entry as 60 without the credit, the supplier's own ICMS only as its
    // document charged it: that is the substitute's, 90 / 10 × 3 = 27
    ExecutaTeste("update ITEMNS set CST_ID='060',ITN_VICMS=0,ITN_VICMS_DESTACADO=90 where ITN_ID=421");
    const QString substituido = Monta(40);
    EXPECT_EQ(Valor(substituido, "vICMSSubstituto", "ICMS60"), QStringLiteral("27.00"));
    EXPECT_EQ(Valor(substituido, "vICMSSTRet", "ICMS60"), QStringLiteral("10.80"));

    // goods no entry withheld for: the optional group left out rather than zeros
    Produto("P7", "94036000");
    ExecutaTeste("update ITEMNS set MAT_ID='P7' where ITN_ID=401");
    const QString semEntrada = Monta(40);
    EXPECT_EQ(ErrosSchema(semEntrada).toStdString(), "") << semEntrada.toStdString();
    EXPECT_EQ(Conta(semEntrada, "vBCSTRet"), 0);
    EXPECT_EQ(Conta(semEntrada, "vICMSSTRet"), 0);
}

// The item states its product's own CEST, on goods under substitution (NT 2015.003) and on any good whose
// code is in the annexes' list, whatever the operation (Convênio ICMS 142/2018, cl. 3ª): never one guessed
// from the NCM, which preferred the electronics segment (21) for any company. An item under substitution
// whose NCM is in the annexes and whose product keeps none is refused before the note is numbered, naming it.
TEST_F(XMLNota, CestDoProdutoNaSubstituicao) {
    ExecutaTeste("insert into TA_CEST(ID,CODIGO,NCM)values(1,'2105300','85171300')");
    ExecutaTeste("insert into TA_CEST(ID,CODIGO,NCM)values(2,'2806300','8517')");
    Produto("P8", "8517.13.00", "MAT_CEST", "'2806300'");
    Produto("P9", "8517.13.00");
    Produto("P10", "9403.60.00");
    Produto("P11", "9403.60.00", "MAT_CEST", "'9999999'");
    const struct {
        const char* produto;
        const char* cst;
        const char* cest; // "": no tag
        bool recusada;
    } casos[] = {
        {"P8", "060", "2806300", false},
        {"P8", "010", "2806300", false},
        {"P8", "0500", "2806300", false},
        // no substitution, the code in the annexes' list: stated all the same (Convênio ICMS 142/2018, cl.
        // 3ª)
        {"P8", "000", "2806300", false},
        {"P8", "040", "2806300", false},
        // no substitution, a code outside the list: nothing the Convênio asks
        {"P11", "000", "", false},
        // under substitution in the annexes without its CEST: refused, and the XML guesses none
        {"P9", "060", "", true},
        {"P9", "0201", "", true},
        {"P9", "000", "", false},
        // an NCM outside the annexes has no CEST to want
        {"P10", "060", "", false},
    };
    int id = 50;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.produto) + " " + c.cst);
        ++id;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5405,1,'S',100,100").arg(100 + id));
        Destinatario(id, "11222333000181", "47615845", "Salvador");
        Item(id * 10 + 1, id, QLatin1String(c.produto), 1, 100, 5405, QLatin1String(c.cst));
        const QString falta = FaltaCestNosItens(LeItensNotaXML(id));
        EXPECT_EQ(!falta.isEmpty(), c.recusada) << falta.toStdString();
        if (c.recusada)
            EXPECT_TRUE(falta.contains(QStringLiteral("P9 - PRODUTO P9 DESCRIÇÃO (NCM 8517.13.00)")))
                << falta.toStdString();
        const QString xml = Monta(id);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "CEST", "prod"), QLatin1String(c.cest));
        EXPECT_EQ(Conta(xml, "CEST"), *c.cest ? 1 : 0);
    }
}

// A sale in the shop to a consumer of another state is internal (CFOP 5.102, idDest 1), on an NF-e or an
// NFC-e: no destination's share, which such a note would have refused (rule 695, NT 2015.003).
TEST_F(XMLNota, ConsumidorDeOutroEstadoNaLojaSemPartilha) {
    Produto("P2", "94036000");
    for (const char* modelo : {"55", "65"}) {
        SCOPED_TRACE(modelo);
        const int id = modelo == QLatin1String("55") ? 36 : 37;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','%1',1,%2,201,5102,1,'S',500,102.5,500,500").arg(modelo).arg(100 + id));
        ExecutaTeste("update NOTAS set NOT_UF='SP' where NOT_ID=" + QString::number(id));
        Destinatario(id, "52998224725", "", "São Paulo");
        Item(id * 10 + 1, id, "P2", 1, 500, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS", "20.5,500,102.5");
        const QString xml = Monta(id);
        EXPECT_EQ(ErrosSchema(xml, id == 37).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "idDest"), QStringLiteral("1"));
        EXPECT_EQ(Conta(xml, "ICMSUFDest"), 0);
        EXPECT_EQ(Conta(xml, "vICMSUFDest"), 0);
        EXPECT_EQ(Conta(xml, "vFCPUFDest"), 0);
    }
}

// A contributor buying for its own use, consumption or fixed assets is the final consumer (EC 87/2015),
// registration and all: indFinal 1. For resale or industrialisation 0; with nothing recorded the sale's CFOP
// (5.102) says resale, and a sale of a fixed asset (5.551) says use.
TEST_F(XMLNota, ConsumidorFinalPeloUsoDoDestinatario) {
    const struct {
        const char* nome;
        const char* uso;
        int cfop;
        const char* indFinal;
    } casos[] = {
        {"uso e consumo", "'C'", 5102, "1"},
        {"revenda ou industrializacao", "'R'", 5102, "0"},
        {"pelo CFOP de venda", "null", 5102, "0"},
        {"pelo CFOP de venda de ativo", "null", 5551, "1"},
    };
    VendaNoEstado(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_USO_DEST=%1,FIS_CFOP=%2 where NOT_ID=1")
                         .arg(QLatin1String(c.uso))
                         .arg(c.cfop));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "indFinal"), QLatin1String(c.indFinal));
        EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("1"));
        EXPECT_EQ(Valor(xml, "IE", "dest"), QStringLiteral("47615845"));
    }
}

// On an entry the company itself is the buyer, a contributor, whoever sold (an importer's foreign exporter, a
// person without registration): its use, or the CFOP, says whether it buys as final consumer. A return of a
// sale to a consumer stays the consumer's, as the sale was.
TEST_F(XMLNota, NaEntradaACompradoraEAEmpresa) {
    const struct {
        const char* nome;
        const char* uso;
        int cfop;
        const char* indFinal;
    } casos[] = {
        {"compra para comercializacao pelo CFOP", "null", 1102, "0"},
        {"compra para uso e consumo pelo CFOP", "null", 1556, "1"},
        {"compra para revenda", "'R'", 1102, "0"},
        {"compra para consumo", "'C'", 1102, "1"},
        {"devolucao de venda a consumidor", "null", 1202, "1"},
    };
    VendaNoEstado(1);
    ExecutaTeste("update NOTAS_DEST set DEST_IE='' where NOT_ID=1");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_ES='E',NOT_USO_DEST=%1,FIS_CFOP=%2 where NOT_ID=1")
                         .arg(QLatin1String(c.uso))
                         .arg(c.cfop));
        const QString xml = Monta(1);
        EXPECT_EQ(Valor(xml, "tpNF"), QStringLiteral("0"));
        EXPECT_EQ(Valor(xml, "indFinal"), QLatin1String(c.indFinal));
    }
}

// An exempt recipient, however its registration was typed, is billed as a non-contributor: the schema
// takes only digits in the recipient's IE, and indIEDest 9 goes with indFinal 1.
TEST_F(XMLNota, DestinatarioIsentoEmQualquerGrafia) {
    const char* grafias[] = {"ISENTO", "isento", "Isento", ""};
    VendaNoEstado(1);
    for (const char* ie : grafias) {
        SCOPED_TRACE(ie);
        ExecutaTeste(
            QStringLiteral("update NOTAS_DEST set DEST_IE='%1' where NOT_ID=1").arg(QLatin1String(ie)));
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("9"));
        EXPECT_EQ(Valor(xml, "IE", "dest"), QString());
        EXPECT_EQ(Valor(xml, "indFinal"), QStringLiteral("1"));
    }
}

// A rural producer: a CPF and a state registration. A contributor, billed as one, with no share of the
// destination's ICMS; a registration the check rejects stops the note in words instead of billing an
// exempt recipient.
TEST_F(XMLNota, ProdutorRuralComCPFEInscricaoEContribuinte) {
    const auto interestadual = [](int id, const char* ie) {
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             "'4','55',1," + QString::number(100 + id) + ",201,6102,1,'S',500,500");
        ExecutaTeste("update NOTAS set NOT_UF='SP' where NOT_ID=" + QString::number(id));
        Destinatario(id, "52998224725", ie, "São Paulo");
        Item(id * 10 + 1, id, "P2", 1, 500, 6102, "040");
    };
    Produto("P2", "94036000");
    interestadual(12, "371405265712");
    const QString xml = Monta(12);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Valor(xml, "CPF", "dest"), QStringLiteral("52998224725"));
    EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("1"));
    EXPECT_EQ(Valor(xml, "IE", "dest"), QStringLiteral("371405265712"));
    EXPECT_EQ(Valor(xml, "indFinal"), QStringLiteral("0"));
    EXPECT_EQ(Conta(xml, "ICMSUFDest"), 0);
    // a contributor's interstate purchase keeps indPres 1 and no indIntermed (NT 2020.006 B25c-20)
    EXPECT_EQ(Valor(xml, "indPres"), QStringLiteral("1"));
    EXPECT_EQ(Conta(xml, "indIntermed"), 0);

    interestadual(13, "371405265713");
    Roteiro().EsperaMensagem(
        QStringLiteral("Inscrição Estadual do destinatário (371405265713) é inválida para SP"));
    QStringList linhas;
    int amb = 0;
    QString chave;
    EXPECT_FALSE(TModNotaClass::MontaXML(13, linhas, amb, chave));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_FALSE(linhas.join(QString()).contains(QStringLiteral("</NFe>")));
}

// An NFC-e with no payment recorded was paid in cash, as its receipt says: the payment group the schema
// requires carries the whole total.
TEST_F(XMLNota, NFCeSemPagamentoRegistradoPagaEmDinheiro) {
    Nota(4, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','65',1,78,201,5102,1,'S',42.3,42.3");
    Produto("P1", "94036000");
    Item(41, 4, "P1", 1, 42.3, 5102, "041");
    const QString xml = Monta(4);
    EXPECT_EQ(ErrosSchema(xml, true).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Conta(xml, "detPag"), 1);
    EXPECT_EQ(Valor(xml, "tPag", "detPag"), QStringLiteral("01"));
    EXPECT_EQ(Valor(xml, "vPag", "detPag"), QStringLiteral("42.30"));
    EXPECT_EQ(Conta(xml, "vTroco"), 0);
}

TEST_F(XMLNota, NFCeSemConsumidorComTrocoECartao) {
    Nota(3, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','65',1,77,201,5102,1,'S',42.3,42.3");
    Produto("P1", "94036000");
    Item(31, 3, "P1", 1, 42.3, 5102, "041");
    ExecutaTeste("insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(1,'REDE','01425787000104')");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,3,1,40)");
    ExecutaTeste(
        "insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,CRE_ID,NPG_TBAND,NPG_CAUT)"
        "values(2,3,3,10,'1',1,2,'A1B2')");
    const QString xml = Monta(3);
    EXPECT_EQ(ErrosSchema(xml, true).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Conta(xml, "dest"), 0);
    EXPECT_EQ(Conta(xml, "autXML"), 1);
    EXPECT_EQ(Conta(xml, "IPI"), 0);
    EXPECT_EQ(Conta(xml, "II"), 0);
    EXPECT_EQ(Valor(xml, "tpImp"), QStringLiteral("4"));
    EXPECT_EQ(Conta(xml, "detPag"), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral("<card><tpIntegra>1</tpIntegra><CNPJ>01425787000104</CNPJ>"
                                            "<tBand>02</tBand><cAut>A1B2</cAut></card>")));
    EXPECT_EQ(Valor(xml, "vTroco"), QStringLiteral("7.70"));
}

// A consumer who pays part in cash and the rest on the store's credit: the credit comes after the sale, so
// each means says how it is paid (MOC 4.00, YA01b indPag: 0 at sight, 1 on credit; tPag 05 Crédito Loja),
// and nothing is change.
TEST_F(XMLNota, NFCeComCreditoDaLojaDizOQueFicaParaDepois) {
    Nota(3, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','65',1,79,201,5102,1,'S',100,100");
    Produto("P1", "94036000");
    Item(31, 3, "P1", 1, 100, 5102, "041");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,3,1,40)");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(2,3,5,60)");
    const QString xml = Monta(3);
    EXPECT_EQ(ErrosSchema(xml, true).toStdString(), "") << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>40.00</vPag>"
                                            "</detPag><detPag><indPag>1</indPag><tPag>05</tPag><vPag>60.00"
                                            "</vPag></detPag></pag>")))
        << xml.toStdString();
}

TEST_F(XMLNota, ExteriorEntradaComDIESaidaComExporta) {
    ExecutaTeste("insert into CLIENTE(P_ID,P_NOME,P_PAIS)values(9,'FORNECEDOR','ESTADOS UNIDOS')");
    // the entry's declaration, by air through Salvador, one addition without a drawback act
    ExecutaTeste("insert into DI(DI_ID,DI_NUMERO,DI_DATA,DI_LOCAL_DESEMB,DI_UF_DESEMB,DI_DATA_DESEMB,"
                 "DI_VIA_TRANSP,DI_INTERMEDIO)values(4,'24/0123456-7','2024-03-01','AEROPORTO DE SALVADOR',"
                 "'BA','2024-03-02',4,1)");
    ExecutaTeste(
        "insert into DI_ADICAO(AD_ID,DI_ID,AD_NUMERO,P_ID,AD_II,AD_FABRICANTE)values(4,4,1,9,0,'F1')");
    ExecutaTeste("insert into DI_ITEM(DII_ID,AD_ID,MAT_ID)values(41,4,null)");
    ExecutaTeste("insert into DI_ITEM(DII_ID,AD_ID,MAT_ID)values(42,4,null)");
    for (int id : {4, 5}) {
        const bool entrada = id == 4;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,P_ID,NOT_DI,NOT_"
             "DATA_DI,"
             "NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,101,%2,3,'%3',9,'24/0123456-7','2024-03-01',300,300")
                 .arg(id)
                 .arg(entrada ? 3102 : 7102)
                 .arg(entrada ? QStringLiteral("E") : QStringLiteral("S")));
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_UF='EX',NOT_UF_SAIDA_PAIS='PR',NOT_LOC_EXPORTA='PORTO DE "
                           "PARANAGUA',NOT_LOC_DESPACHO='EADI CURITIBA' where NOT_ID=%1")
                .arg(id));
        Destinatario(id, "", "ISENTO", "Miami", "DEST_CPAIS", "2496");
        Produto(QStringLiteral("P%1").arg(id), "94036000");
        Item(id * 10 + 1, id, QStringLiteral("P%1").arg(id), 1, 100, entrada ? 3102 : 7102, "100",
             "CST_IPI,DII_ID", entrada ? "'01',41" : "'51',null");
        Item(id * 10 + 2, id, QStringLiteral("P%1").arg(id), 2, 100, entrada ? 3127 : 7102, "100",
             "CST_IPI,DII_ID", entrada ? "'01',42" : "'51',null");
    }
    const QString entrada = Monta(4);
    EXPECT_EQ(ErrosSchema(entrada).toStdString(), "") << entrada.toStdString();
    EXPECT_EQ(Valor(entrada, "tpNF"), QStringLiteral("0"));
    EXPECT_EQ(Valor(entrada, "idDest"), QStringLiteral("3"));
    EXPECT_TRUE(entrada.contains(QStringLiteral("<idEstrangeiro></idEstrangeiro>")));
    EXPECT_EQ(Valor(entrada, "xMun", "enderDest"), QStringLiteral("EXTERIOR"));
    // MOC 4.00 E10 cMun: 9999999 abroad, even on a city table without that row (a database made before)
    EXPECT_EQ(Valor(entrada, "cMun", "enderDest"), QStringLiteral("9999999"));
    EXPECT_EQ(Valor(entrada, "UF", "enderDest"), QStringLiteral("EX"));
    EXPECT_EQ(Valor(entrada, "cPais", "enderDest"), QStringLiteral("2496"));
    EXPECT_EQ(Valor(entrada, "xPais", "enderDest"), QStringLiteral("ESTADOS UNIDOS"));
    EXPECT_EQ(Conta(entrada, "DI"), 2);
    EXPECT_EQ(Valor(entrada, "nDI"), QStringLiteral("2401234567"));
    EXPECT_EQ(Valor(entrada, "dDI"), QStringLiteral("2024-03-01"));
    // MOC 4.00 I29: the 3127 item's addition keeps no drawback act, so none is stated (it was "1")
    EXPECT_EQ(Conta(entrada, "nDraw"), 0);
    EXPECT_EQ(Valor(entrada, "tpViaTransp"), QStringLiteral("4"));
    EXPECT_EQ(Valor(entrada, "nSeqAdic"), QStringLiteral("1"));
    EXPECT_EQ(Conta(entrada, "exporta"), 0);
    EXPECT_EQ(Valor(entrada, "CST", "IPINT"), QStringLiteral("01"));
    EXPECT_EQ(Conta(entrada, "II"), 2);

    const QString saida = Monta(5);
    EXPECT_EQ(ErrosSchema(saida).toStdString(), "") << saida.toStdString();
    EXPECT_EQ(Conta(saida, "DI"), 0);
    // MOC 4.00 ZA02-ZA04: where the goods leave the country, as kept with the note (the issuer is in BA)
    EXPECT_EQ(Valor(saida, "UFSaidaPais"), QStringLiteral("PR"));
    EXPECT_EQ(Valor(saida, "xLocExporta"), QStringLiteral("PORTO DE PARANAGUA"));
    EXPECT_EQ(Valor(saida, "xLocDespacho"), QStringLiteral("EADI CURITIBA"));
    EXPECT_EQ(Valor(saida, "CST", "IPINT"), QStringLiteral("51"));
    EXPECT_EQ(Conta(saida, "II"), 0);
}

TEST_F(XMLNota, DevolucaoComAsQuatroReferencias) {
    // the supplier's paper note, of its series 3; and one of the company's own, series 2, to a customer
    Nota(60, "NOT_NUM,NOT_SERIE,NOT_LAN_EMI", "310,3,'L'");
    ExecutaTeste("update NOTAS set NOT_UF='SP',NOT_DH='2024-01-15 09:00:00' where NOT_ID=60");
    Destinatario(60, "11222333000181", "47615845", "Sao Paulo");
    Nota(62, "NOT_NUM,NOT_SERIE,NOT_LAN_EMI", "320,2,'E'");
    Destinatario(62, "11444777000161", "47615845", "Salvador");
    Nota(61, "NOT_NUM,NOT_CHAVE_NFE", "311,'29240112345678000195550010000003111000000610'");
    ExecutaTeste("insert into ECF_EQUIP(NUM_EQUIP,NUM_NS,MODELO)values(3,'BE0123','ECF-IF')");
    ExecutaTeste("insert into ECF(CF_ID,CF_COO,NUM_EQUIP)values(5,123456,3)");
    Nota(6,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VIPI,NOT_"
         "VIPIDEVOL,"
         "NOT_VTOTAL",
         "'4','55',1,130,212,5202,2,'S',200,0,10,210");
    Destinatario(6, "11222333000181", "47615845", "Feira de Santana");
    const char* referencias[] = {
        "1,'NF',60,null", "2,'NFE',61,null",
        "3,'ECF',5,null", "4,'CHV',null,'29240212345678000195550010000009991000000019'",
        "5,'XYZ',1,null", "6,'NF',62,null"};
    for (const char* r : referencias)
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_NFREF(REF_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO,NOT_ID)values(") +
            QLatin1String(r) + QStringLiteral(",6)"));
    Produto("P1", "94036000");
    Item(61, 6, "P1", 2, 100, 5202, "000", "ITN_PDEVOL,ITN_VIPIDEVOL", "100,10");
    const QString xml = Monta(6);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "finNFe"), QStringLiteral("4"));
    EXPECT_EQ(Conta(xml, "NFref"), 5);
    // MOC 4.00 BA10-BA13: refNF/CNPJ is the referenced note's issuer's, refNF/serie its own series
    EXPECT_TRUE(xml.contains(QStringLiteral("<refNF><cUF>35</cUF><AAMM>2401</AAMM><CNPJ>11222333000181</CNPJ>"
                                            "<mod>01</mod><serie>3</serie><nNF>310</nNF></refNF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<refNF><cUF>29</cUF><AAMM>2403</AAMM><CNPJ>") + CnpjTeste +
                             QStringLiteral("</CNPJ><mod>01</mod><serie>2</serie><nNF>320</nNF></refNF>")));
    EXPECT_GT(xml.indexOf(QStringLiteral("<refNFe>29240112345678000195550010000003111000000610")), 0);
    EXPECT_LT(xml.indexOf(QStringLiteral("<refNFe>29240112345678000195550010000003111000000610")),
              xml.indexOf(QStringLiteral("<refECF><mod>2D</mod><nECF>3</nECF><nCOO>123456</nCOO>")));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<refNFe>29240212345678000195550010000009991000000019</refNFe>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>10.00"
                                            "</vIPIDevol></IPI></impostoDevol>")));
    EXPECT_EQ(Valor(xml, "vIPIDevol", "ICMSTot"), QStringLiteral("10.00"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>")));
    EXPECT_EQ(Conta(xml, "cobr"), 0);
    EXPECT_TRUE(Valor(xml, "infCpl").contains(QStringLiteral("IPI Devolvido")));

    // the same references on a sale are left out
    ExecutaTeste("update NOTAS set FIS_CFOP=5102 where NOT_ID=6");
    EXPECT_EQ(Conta(Monta(6), "NFref"), 0);
}

TEST_F(XMLNota, ComplementoSemItens) {
    Nota(7,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_NCM_SEM_ITEM,NOT_"
         "BC_ICMS,"
         "NOT_V_ICMS,NOT_VP,NOT_VPIS,NOT_VCOFINS,NOT_VTOTAL",
         "'4','55',1,131,201,5102,1,'S',94036000,100,18,0,1.65,7.6,18");
    Destinatario(7, "11222333000181", "47615845", "Salvador");
    // MOC 4.00 B25 finNFe 2 and rejection 254: a complement names the note it completes; without it the
    // note is refused before its XML
    Roteiro().EsperaMensagem(QStringLiteral("A nota complementar deve referenciar a nota que complementa"));
    {
        QStringList linhas;
        int amb = 0;
        QString chave;
        EXPECT_FALSE(TModNotaClass::MontaXML(7, linhas, amb, chave));
    }
    ExecutaTeste("insert into NOTAS_NFREF(REF_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO,NOT_ID)values(71,'CHV',null,"
                 "'29240212345678000195550010000009991000000019',7)");
    const QString xml = Monta(7);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "finNFe"), QStringLiteral("2"));
    EXPECT_EQ(Valor(xml, "refNFe", "NFref"), QStringLiteral("29240212345678000195550010000009991000000019"));
    // MOC 4.00 B25b indPres 0: "não se aplica (por exemplo, Nota Fiscal complementar ou de ajuste)"
    EXPECT_EQ(Valor(xml, "indPres"), QStringLiteral("0"));
    EXPECT_EQ(Conta(xml, "indIntermed"), 0);
    EXPECT_EQ(Valor(xml, "cProd"), QStringLiteral("CFOP5102"));
    EXPECT_EQ(Valor(xml, "xProd"), QStringLiteral("COMPLEMENTO"));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                    "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>")));
    // a complement of the ICMS alone brings no revenue: no PIS base, whatever value was typed (it was
    // 100, worked back from the typed 1,65), as the EFD-Contribuições states it
    EXPECT_EQ(Valor(xml, "vBC", "PISAliq"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml, "vPIS", "ICMSTot"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml, "vICMS", "ICMSTot"), QStringLiteral("18.00"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>")));

    // A note without items that refers to no sale of the company's (only a key here) keeps its ST base as
    // typed, without a margin: modBCST 0 (MOC 4.00 N18; it went as 4, the margin's, without pMVAST). One
    // that refers to the sale takes that sale's margin (tests/notas_sem_itens/03_complemento_icms_st).
    // own ICMS and substitution: the line carries both, as ICMSTot does (rule 534: vST is the sum of the
    // items' vICMSST; it once dropped the substitution from the line and kept it in the total)
    ExecutaTeste("update NOTAS set NOT_BC_ICMS_S=100,NOT_V_ICMS_S=5 where NOT_ID=7");
    const QString ambos = Monta(7);
    EXPECT_EQ(ErrosSchema(ambos).toStdString(), "") << ambos.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(ambos).toStdString(), "");
    EXPECT_TRUE(ambos.contains(QStringLiteral(
        "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
        "<vICMS>18.00</vICMS><modBCST>0</modBCST><vBCST>100.00</vBCST><pICMSST>20.50</pICMSST>"
        "<vICMSST>5.00</vICMSST></ICMS10>")))
        << ambos.toStdString();
    EXPECT_EQ(Valor(ambos, "vST", "ICMSTot"), QStringLiteral("5.00"));
    // without own ICMS: the substitution alone, on a taxed operation (CST 90, not 30, the exempt one's),
    // and else nothing taxed
    ExecutaTeste(
        "update NOTAS set NOT_V_ICMS=0,NOT_BC_ICMS=0,NOT_BC_ICMS_S=100,NOT_V_ICMS_S=5 where NOT_ID=7");
    const QString st = Monta(7);
    EXPECT_EQ(ErrosSchema(st).toStdString(), "");
    EXPECT_EQ(TotaisDiferemDosItens(st).toStdString(), "");
    // The substitution rate is the destination's dated internal rate on the note's date (a constant 17
    // was written before): Bahia's 20,5 on 05/03/2024, Sergipe's 19 for a sale to Sergipe.
    EXPECT_TRUE(
        st.contains(QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST>"
                                   "<vBCST>100.00</vBCST><pICMSST>20.50</pICMSST><vICMSST>5.00</vICMSST>"
                                   "</ICMS90>")))
        << st.toStdString();
    ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(2800308,'SE','ARACAJU')");
    ExecutaTeste("update NOTAS_DEST set DEST_XMUN='Aracaju',DEST_IE='279018347' where NOT_ID=7");
    ExecutaTeste("update NOTAS set NOT_UF='SE' where NOT_ID=7");
    EXPECT_TRUE(Monta(7).contains(QStringLiteral("<pICMSST>19.00</pICMSST>")));
    ExecutaTeste("update NOTAS_DEST set DEST_XMUN='Salvador',DEST_IE='47615845' where NOT_ID=7");
    ExecutaTeste("update NOTAS set NOT_UF='BA',NOT_DH='2024-02-06 23:59:00' where NOT_ID=7");
    EXPECT_TRUE(Monta(7).contains(QStringLiteral("<pICMSST>19.00</pICMSST>")));
    ExecutaTeste("update NOTAS set NOT_DH='2024-03-05 10:00:00' where NOT_ID=7");
    ExecutaTeste("update NOTAS set NOT_BC_ICMS_S=0,NOT_V_ICMS_S=0 where NOT_ID=7");
    const QString isento = Monta(7);
    EXPECT_EQ(ErrosSchema(isento).toStdString(), "");
    EXPECT_TRUE(isento.contains(QStringLiteral("<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>")));
    EXPECT_EQ(Valor(isento, "vICMS", "ICMSTot"), QStringLiteral("0.00"));

    // goods of chapters 01 to 09: the column holds the code as a number, the NCM keeps its eight digits
    // (it went as 1012100, against the schema's [0-9]{2}|[0-9]{8})
    ExecutaTeste("update NOTAS set NOT_NCM_SEM_ITEM=1012100 where NOT_ID=7");
    const QString capitulo01 = Monta(7);
    EXPECT_EQ(ErrosSchema(capitulo01).toStdString(), "");
    EXPECT_EQ(Valor(capitulo01, "NCM"), QStringLiteral("01012100"));
}

// The single line of an item-less note states the note's own figures: its discount, and the IPI rate
// its base and value give; the totals are the line's and vNF is the authority's sum.
TEST_F(XMLNota, ComplementoSemItensComDescontoEIpiFechaOTotal) {
    struct Caso {
        int id;
        int cfop;
        const char* es;
        const char* cstIpi;
    };
    const Caso casos[] = {{71, 5102, "S", "50"}, {72, 1102, "E", "49"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // 100 of products, 10 off, 7.5 of IPI at 7.5 % and 2 of insurance: 99.50
        Nota(c.id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_NCM_SEM_ITEM,"
             "NOT_BC_ICMS,NOT_V_ICMS,NOT_VP,NOT_DESCONTO,NOT_VIPI,NOT_SEGURO,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,%2,1,'%3',94036000,90,16.2,100,10,7.5,2,99.5")
                 .arg(c.id + 100)
                 .arg(c.cfop)
                 .arg(QLatin1String(c.es)));
        Destinatario(c.id, "11222333000181", "47615845", "Salvador");
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_NFREF(REF_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO,NOT_ID)values("
                           "%1,'CHV',null,'29240212345678000195550010000009991000000019',%1)")
                .arg(c.id));
        const QString xml = Monta(c.id);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
        EXPECT_EQ(VNFDifereDaSoma(xml).toStdString(), "");
        EXPECT_EQ(Valor(xml, "vDesc", "prod"), QStringLiteral("10.00"));
        EXPECT_EQ(Valor(xml, "vDesc", "ICMSTot"), QStringLiteral("10.00"));
        EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), QStringLiteral("99.50"));
        EXPECT_TRUE(xml.contains(QStringLiteral("<IPITrib><CST>") + QLatin1String(c.cstIpi) +
                                 QStringLiteral("</CST><vBC>100.00</vBC><pIPI>7.50</pIPI><vIPI>7.50</vIPI>"
                                                "</IPITrib>")))
            << TextoEntre(xml, QStringLiteral("<IPI>"), QStringLiteral("</IPI>")).toStdString();
    }
}

TEST_F(XMLNota, NFCeDoSimplesComDescontoCartaoDeDebitoETroco) {
    SimplesNacional = true;
    Nota(9,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_DESCONTO,"
         "NOT_VTOTAL",
         "'4','65',1,78,201,5102,1,'S',60.5,1,59.5");
    Destinatario(9, "52998224725", "", "Salvador");
    ExecutaTeste("update NOTAS_DEST set DEST_XLGR=null where NOT_ID=9");
    Produto("P1", "94036000");
    Produto("P2", "94036000");
    Item(91, 9, "P1", 3, 3.5, 5102, "0102");
    Item(92, 9, "P2", 1, 50, 5405, "0500");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,9,1,20)");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA)values(2,9,4,40,'2')");
    const QString xml = Monta(9);
    EXPECT_EQ(ErrosSchema(xml, true).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "CRT"), QStringLiteral("1"));
    // a consumer with a CPF and no street: identified, without address
    EXPECT_EQ(Valor(xml, "CPF", "dest"), QStringLiteral("52998224725"));
    EXPECT_EQ(Conta(xml, "enderDest"), 0);
    EXPECT_EQ(Valor(xml, "indIEDest"), QStringLiteral("9"));
    EXPECT_EQ(Valor(xml, "indFinal"), QStringLiteral("1"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>")));
    EXPECT_EQ(Valor(xml, "vICMS", "ICMSTot"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml, "vProd", "ICMSTot"), QStringLiteral("60.50"));
    EXPECT_EQ(Valor(xml, "vDesc", "ICMSTot"), QStringLiteral("1.00"));
    EXPECT_EQ(Conta(xml, "transporta"), 0);
    EXPECT_EQ(Conta(xml, "cobr"), 0);
    // a card outside the integrated payment carries only its kind of integration
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<detPag><tPag>04</tPag><vPag>40.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag>")));
    EXPECT_EQ(Valor(xml, "vTroco"), QStringLiteral("0.50"));
}

TEST_F(XMLNota, ArredondamentoDosItensFechaOsTotais) {
    // three items of 3.3333: products 9.99, and shares that don't divide evenly
    Nota(
        10,
        "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,NOT_V_ICMS,"
        "NOT_VP,NOT_FRETE,NOT_SEGURO,NOT_DESCONTO,NOT_VIPI,NOT_VPIS,NOT_VCOFINS,NOT_VTOTAL",
        "'4','55',1,140,201,5102,1,'S',9.99,1.8,9.99,0.05,0.07,1,1.5,0.15,0.75,10.61");
    Destinatario(10, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    for (int i = 1; i <= 3; ++i)
        Item(100 + i, 10, "P1", 1, 3.3333, 5102, "000",
             "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,ITN_VIPI,MAT_IPI,PIS_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_CST,COF_"
             "BC,"
             "COF_ALIQ,COF_VALOR",
             "18,3.33,0.5994,0.5,15,'01',3.33,1.65,0.05,'01',3.33,7.6,0.25");
    const QString xml = Monta(10);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "vUnCom"), QStringLiteral("3.3333000000"));
    EXPECT_EQ(Valor(xml, "vProd", "ICMSTot"), QStringLiteral("9.99"));
    // 0.5994 of ICMS per item is written as 0.60, and the total is what the items say
    EXPECT_EQ(Valor(xml, "vICMS", "ICMS00"), QStringLiteral("0.60"));
    EXPECT_EQ(Valor(xml, "vICMS", "ICMSTot"), QStringLiteral("1.80"));
    // the remainders: discount 0.34 + 0.33 + 0.33, freight 0.01 + 0.02 + 0.02
    EXPECT_EQ(Valor(xml, "vDesc", "prod"), QStringLiteral("0.34"));
    EXPECT_EQ(Valor(xml, "vFrete", "prod"), QStringLiteral("0.01"));
    EXPECT_EQ(Valor(xml, "vBC", "IPITrib"), QStringLiteral("3.33"));
}

// Bases with a fraction of a cent (a reduced base, an ST margin): each item states its base in cents and the
// totals are those cents added, as the authority adds them (rules 531 and 533); the header's rounded sum
// once went instead, a cent away.
TEST_F(XMLNota, BasesDosItensSomamAsDoTotal) {
    Nota(
        12,
        "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,NOT_V_ICMS,"
        "NOT_BC_ICMS_S,NOT_V_ICMS_S,NOT_VP,NOT_VTOTAL",
        "'4','55',1,141,201,5102,1,'S',30.02,5.4,42.02,2.16,30,32.16");
    Destinatario(12, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    for (int i = 1; i <= 3; ++i)
        Item(120 + i, 12, "P1", 1, 10, 5102, "010",
             "ITN_ICMS,ITN_BC_ICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST",
             "18,10.005,40,14.005,18,0.72");
    const QString xml = Monta(12);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "vBC", "ICMS10"), QStringLiteral("10.01"));
    EXPECT_EQ(Valor(xml, "vBC", "ICMSTot"), QStringLiteral("30.03"));
    EXPECT_EQ(Valor(xml, "vBCST", "ICMSTot"), QStringLiteral("42.03"));
}

// A price with more than four decimals (the item editor's T key: 12.345,67 over 10.000 units) goes out with
// them, and the item's value is quantity × that price: vProd 12345.67, as the note's products total (the
// price once went as 1.2346000000, and the authority refuses a vProd that is not qCom × vUnCom).
TEST_F(XMLNota, PrecoDeMaisDeQuatroCasasSaiComElasEOValorDoItem) {
    Nota(
        11,
        "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,NOT_V_ICMS,"
        "NOT_VP,NOT_VTOTAL",
        "'4','55',1,141,201,5102,1,'S',12345.67,2222.22,12345.67,12345.67");
    Destinatario(11, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    Item(111, 11, "P1", 10000, 1.234567, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS",
         "18,12345.67,2222.22");
    const QString xml = Monta(11);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(Valor(xml, "vUnCom"), QStringLiteral("1.2345670000"));
    EXPECT_EQ(Valor(xml, "vProd", "prod"), QStringLiteral("12345.67"));
    EXPECT_EQ(Valor(xml, "vProd", "ICMSTot"), QStringLiteral("12345.67"));
}

TEST_F(XMLNota, LoteRastreadoSoParaEmpresasConfiguradas) {
    Nota(11, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','55',1,150,201,5102,1,'S',240,240");
    Destinatario(11, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000", "MAT_UNID_TRIB,MAT_UNID_TRIB_EQ", "'cx',0.25");
    ExecutaTeste("insert into LOTEP(LOP_ID,MAT_ID,LOP_ALPHA,LOP_QUANT,LOP_DATA,LOP_DT_VALIDADE)values(1,'P1',"
                 "'L2024A',50,'2024-01-10','2025-01-10')");
    Item(111, 11, "P1", 4, 60, 5102, "041", "LOP_ID", "1");
    const QString sem = Monta(11);
    EXPECT_EQ(ErrosSchema(sem).toStdString(), "");
    EXPECT_EQ(Conta(sem, "rastro"), 0);
    // the commercial unit in upper case, the taxable one as stored
    EXPECT_EQ(Valor(sem, "uCom"), QStringLiteral("UN"));
    EXPECT_EQ(Valor(sem, "uTrib"), QStringLiteral("cx"));
    EXPECT_EQ(Valor(sem, "qTrib"), QStringLiteral("1.0000"));
    EXPECT_EQ(Valor(sem, "vUnTrib"), QStringLiteral("240.0000000000"));

    const InterruptorTeste rastro("RastroLote", CnpjTeste);
    const QString com = Monta(11);
    EXPECT_EQ(ErrosSchema(com).toStdString(), "");
    // MOC 4.00 I81 qLote: the 4 units the item takes from the lot, not the lot's 50
    EXPECT_TRUE(
        com.contains(QStringLiteral("<rastro><nLote>L2024A</nLote><qLote>4.000</qLote><dFab>2024-01-10</dFab>"
                                    "<dVal>2025-01-10</dVal></rastro>")))
        << com.toStdString();
}

TEST_F(XMLNota, DestinatarioSemCidadeRecusado) {
    Nota(8, "NOT_NFE_VERSAO,NOT_MODELO,NOT_NUM,FIS_CFOP,NOT_ES", "'4','',132,5102,'S'");
    Destinatario(8, "11222333000181", "47615845", " ");
    Roteiro().EsperaMensagem(QStringLiteral("Cidade inexistente."));
    QStringList linhas;
    int amb = 0;
    QString chave;
    EXPECT_FALSE(TModNotaClass::MontaXML(8, linhas, amb, chave));
    EXPECT_EQ(amb, 2);
    // an empty model is written and keyed as 55
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
    EXPECT_FALSE(linhas.join(QString()).contains(QStringLiteral("</NFe>")));
}

TEST_F(XMLNota, EmitenteOuDestinatarioSemCodigoIbgeRecusadoAntesDoXML) {
    struct Caso {
        const char* nome;
        const char* muda;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"empresa em cidade fora da tabela", "update CONFIG set PRO_MUNICIPIO='Cidade Que Nao Existe'",
         "O município da empresa (\"Cidade Que Nao Existe\" em \"BA\") não tem código IBGE"},
        {"empresa sem cidade", "update CONFIG set PRO_MUNICIPIO=''", "O município da empresa"},
        {"destinatario em cidade de outro estado",
         "update NOTAS_DEST set DEST_XMUN='Campinas' where NOT_ID=1",
         "O município do destinatário (\"Campinas\" em \"BA\") não tem código IBGE"},
        // longer than any name of the table of cities
        {"destinatario com nome de cidade longo demais",
         "update NOTAS_DEST set DEST_XMUN='Sao Sebastiao da Grama do Alto Paraiso de Santa Rita Velha' "
         "where NOT_ID=1",
         "O município do destinatário (\"Sao Sebastiao da Grama do Alto Paraiso de Santa Rita Velha\" em "
         "\"BA\") não tem código IBGE"},
    };
    VendaNoEstado(1);
    const QString municipio = ValorTeste("select DEST_XMUN from NOTAS_DEST where NOT_ID=1").toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Empresa(2);
        ExecutaTeste("update NOTAS_DEST set DEST_XMUN='" + municipio + "' where NOT_ID=1");
        ExecutaTeste(QString::fromUtf8(c.muda));
        Roteiro().EsperaMensagem(QStringLiteral("Cidade inexistente.\r\r") + QString::fromUtf8(c.mensagem));
        QStringList linhas;
        int amb = 0;
        QString chave;
        EXPECT_FALSE(TModNotaClass::MontaXML(1, linhas, amb, chave));
        EXPECT_TRUE(linhas.isEmpty());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// The accountant's CPF is the table's single value: read with the note, a second accountant or none
// leaves the document without an authorised reader.
TEST_F(XMLNota, LeitorAutorizadoSoComUmContador) {
    const struct {
        const char* nome;
        const char* muda;
        const char* cpf; // empty: no autXML
    } casos[] = {
        {"um contador", "update CONTADOR set CPF='52998224725'", "52998224725"},
        {"sem contador", "delete from CONTADOR", ""},
        {"dois contadores", "insert into CONTADOR(NOME,CPF)values('OUTRO','52998224725')", ""},
        {"contador sem CPF", "update CONTADOR set CPF=null", ""},
    };
    VendaNoEstado(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from CONTADOR");
        ExecutaTeste("insert into CONTADOR(NOME,CPF)values('CONTADOR TESTE','11144477735')");
        ExecutaTeste(QString::fromUtf8(c.muda));
        const QString xml = Monta(1);
        EXPECT_EQ(Conta(xml, "autXML"), *c.cpf ? 1 : 0);
        EXPECT_EQ(Valor(xml, "CPF", "autXML"), QString::fromUtf8(c.cpf));
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "");
    }
}

// A second company row leaves the company's municipality empty, as the gateway's single value: the
// note is refused before its XML, not built with the first row's city.
TEST_F(XMLNota, DuasLinhasDaEmpresaSemMunicipio) {
    VendaNoEstado(1);
    ExecutaTeste("insert into CONFIG(PRO_CNPJ,PRO_UF,PRO_MUNICIPIO,AMB_NFE)values('99888777000166','BA',"
                 "'Salvador',1)");
    Roteiro().EsperaMensagem(
        QStringLiteral("Cidade inexistente.\r\rO município da empresa (\"\" em \"BA\")"
                       " não tem código IBGE na tabela de cidades.\r\rEscolha o município no "
                       "cadastro da empresa antes de emitir a nota."));
    QStringList linhas;
    int amb = 0;
    QString chave;
    EXPECT_FALSE(TModNotaClass::MontaXML(1, linhas, amb, chave));
    EXPECT_EQ(amb, 2);
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());
}

// One rule gives the emission type: the key's 35th digit and ide/tpEmis agree for every series,
// contingency flag and model, and a type other than normal says when and why it left the normal service.
// An item row without a product is no product of the document, yet its text, its reduced base and its
// CFOP still reach the additional data.
TEST_F(XMLNota, ItemSemProdutoSoContaNosTextos) {
    VendaNoEstado(1);
    ExecutaTeste("update ITEMNS set CST_ID='000' where ITN_ID=12");
    ExecutaTeste("insert into TEXTO(TXT_ID,TXT_TEXTO)values(5,'GARANTIA DE 12 MESES')");
    Item(13, 1, "P1", 1, 50, 5405, "020", "TXT_ID", "5");
    ExecutaTeste("update ITEMNS set MAT_ID=null where ITN_ID=13");
    const QString xml = Monta(1);
    EXPECT_EQ(Conta(xml, "det"), 2);
    const QString infCpl = Valor(xml, "infCpl");
    EXPECT_TRUE(infCpl.startsWith(QStringLiteral("Entregar em horario comercial  GARANTIA DE 12 MESES  Carga "
                                                 "tributaria de ICMS reduzida")))
        << infCpl.toStdString();
    EXPECT_TRUE(infCpl.contains(QStringLiteral("5.102 -  V.PRODUTOS=    300,00")));
    EXPECT_TRUE(infCpl.contains(QStringLiteral("5.405 -  V.PRODUTOS=     50,00")));
}

// The per-CFOP totals of the additional data take the note's discount off as vNF does: each product keeps
// the share of vDesc the XML gives it (MOC 7.0, W10: vNF = vProd - vDesc + ...).
TEST_F(XMLNota, TotaisPorCfopLiquidosDoDesconto) {
    // 80,00 and 50,00 of products, 5,00 off: 125,00
    Nota(11,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_DESCONTO,"
         "NOT_VTOTAL",
         "'4','55',1,211,201,5102,1,'S',130,5,125");
    Destinatario(11, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    Produto("P2", "94036000");
    Item(111, 11, "P1", 1, 80, 5102, "041");
    Item(112, 11, "P2", 1, 50, 5405, "041");
    const QString xml = Monta(11);
    EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), QStringLiteral("125.00"));
    const QString infCpl = Valor(xml, "infCpl");
    const qsizetype segunda = infCpl.indexOf(QStringLiteral("5.405 -"));
    ASSERT_GT(segunda, 0) << infCpl.toStdString();
    const QString linha5102 = infCpl.left(segunda).trimmed(), linha5405 = infCpl.mid(segunda).trimmed();
    // 5.102: 80,00 less 80 x 5 / 130 = 3,0769 -> 3,08 of discount: 76,92
    EXPECT_TRUE(linha5102.contains(QStringLiteral("5.102 -  V.PRODUTOS=     80,00"))) << infCpl.toStdString();
    EXPECT_TRUE(linha5102.endsWith(QStringLiteral("V.TOTAL=     76,92"))) << infCpl.toStdString();
    // 5.405: 50,00 less 50 x 5 / 130 = 1,9231 -> 1,92 of discount: 48,08
    EXPECT_TRUE(linha5405.startsWith(QStringLiteral("5.405 -  V.PRODUTOS=     50,00")))
        << infCpl.toStdString();
    EXPECT_TRUE(linha5405.endsWith(QStringLiteral("V.TOTAL=     48,08"))) << infCpl.toStdString();
    // the shares the items carry are those the summary took off
    EXPECT_TRUE(xml.contains(QStringLiteral("<vDesc>3.08</vDesc>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<vDesc>1.92</vDesc>")));
}

// The per-CFOP totals carry the note's freight and discount by the shares the XML's items carry, whether or
// not the monthly apportionment has since left its own share on the items (ITN_FRET_SEG): the DANFE printed
// later says what the XML said. MOC 7.0, W16: vNF = vProd - vDesc + vST + vFrete + vSeg + vOutro + vIPI.
TEST_F(XMLNota, TotaisPorCfopComOFreteEODescontoDosItens) {
    const struct {
        const char* caso;
        const char* parcelas; // ITN_FRET_SEG of the two items
    } casos[] = {
        {"nota recém-emitida", "0,0"},
        // (20 - 10) x 99,99 / 149,99 and (20 - 10) x 50 / 149,99, as the apportionment writes them
        {"depois do rateio do mês", "6.6664,3.3336"},
    };
    // 99,99 and 50,00 of products (149,99), 20,00 of freight, 10,00 off: 159,99
    Nota(12,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_FRETE,"
         "NOT_DESCONTO,NOT_VTOTAL",
         "'4','55',1,212,201,5102,1,'S',149.99,20,10,159.99");
    Destinatario(12, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    Produto("P2", "94036000");
    Item(121, 12, "P1", 3, 33.33, 5102, "041");
    Item(122, 12, "P2", 1, 50, 5405, "041");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QStringList parcelas = QString::fromLatin1(c.parcelas).split(u',');
        ExecutaTeste(QStringLiteral("update ITEMNS set ITN_FRET_SEG=%1 where ITN_ID=121").arg(parcelas[0]));
        ExecutaTeste(QStringLiteral("update ITEMNS set ITN_FRET_SEG=%1 where ITN_ID=122").arg(parcelas[1]));
        const QString xml = Monta(12);
        EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), QStringLiteral("159.99"));
        // freight 20 x 99,99 / 149,99 = 13,3329 -> 13,33 and 20 x 50 / 149,99 = 6,6671 -> 6,67 (vFrete);
        // discount 10 x 99,99 / 149,99 = 6,6664 -> 6,67 and 10 x 50 / 149,99 = 3,3336 -> 3,33 (vDesc)
        for (const char* parte : {"<vFrete>13.33</vFrete>", "<vFrete>6.67</vFrete>", "<vDesc>6.67</vDesc>",
                                  "<vDesc>3.33</vDesc>"})
            EXPECT_TRUE(xml.contains(QLatin1String(parte))) << parte;
        const QString infCpl = Valor(xml, "infCpl");
        const qsizetype segunda = infCpl.indexOf(QStringLiteral("5.405 -"));
        ASSERT_GT(segunda, 0) << infCpl.toStdString();
        // 5.102: 99,99 - 6,67 + 13,33 = 106,65
        EXPECT_TRUE(infCpl.left(segunda).trimmed().endsWith(QStringLiteral("V.TOTAL=    106,65")))
            << infCpl.toStdString();
        // 5.405: 50,00 - 3,33 + 6,67 = 53,34
        EXPECT_TRUE(infCpl.mid(segunda).trimmed().endsWith(QStringLiteral("V.TOTAL=     53,34")))
            << infCpl.toStdString();
        // and the DANFE's lines are the XML's
        QStringList danfe;
        TextoTotaisCFOP(12, danfe);
        ASSERT_EQ(danfe.size(), 2);
        EXPECT_TRUE(danfe[0].endsWith(QStringLiteral("V.TOTAL=    106,65"))) << danfe[0].toStdString();
        EXPECT_TRUE(danfe[1].endsWith(QStringLiteral("V.TOTAL=     53,34"))) << danfe[1].toStdString();
    }
}

TEST_F(XMLNota, TipoDeEmissaoIgualNaChaveENoIde) {
    VendaNoEstado(1);
    Nota(3, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','65',1,77,201,5102,1,'S',42.3,42.3");
    Produto("P3", "94036000");
    Item(31, 3, "P3", 1, 42.3, 5102, "041");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,3,1,42.3)");
    struct Caso {
        int serie;
        const char* contingencia;
        int nota; // 1 an NF-e, 3 an NFC-e
        const char* tpEmis;
    };
    // MOC 7.0 B22: 1 normal, 7 SVC-RS (Bahia's), 9 NFC-e offline; 3 is the NFF special regime, never a
    // series' (it was sent for series 900 and up, the extinct SCAN's)
    const Caso casos[] = {
        {1, "N", 1, "1"},   {1, "S", 1, "7"}, {889, "S", 1, "7"},
        {889, "N", 1, "1"}, {1, "N", 3, "1"}, {1, "S", 3, "9"},
    };
    for (const Caso& c : casos) {
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_SERIE=%1,NOT_CONTINGENCIA='%2' where NOT_ID=%3")
                         .arg(c.serie)
                         .arg(QLatin1String(c.contingencia))
                         .arg(c.nota));
        const std::string nome = QStringLiteral("série %1, contingência %2, nota %3")
                                     .arg(c.serie)
                                     .arg(QLatin1String(c.contingencia))
                                     .arg(c.nota)
                                     .toStdString();
        QString chave;
        const QString xml = Monta(c.nota, &chave);
        EXPECT_EQ(chave.mid(34, 1), QLatin1String(c.tpEmis)) << nome;
        EXPECT_EQ(Valor(xml, "tpEmis"), chave.mid(34, 1)) << nome;
        EXPECT_EQ(Valor(xml, "cDV"), chave.right(1)) << nome;
        const bool normal = QLatin1String(c.tpEmis) == QLatin1String("1");
        EXPECT_EQ(Conta(xml, "dhCont"), normal ? 0 : 1) << nome;
        EXPECT_EQ(Conta(xml, "xJust"), normal ? 0 : 1) << nome;
        EXPECT_EQ(ErrosSchema(xml, c.nota == 3).toStdString(), "") << nome;
    }
}

// NT 2018.001: an issuer with a CNPJ uses series 0 to 889; a note kept in a series above is refused in
// words before its XML (series 900 and up once went as tpEmis 3, the SCAN that no longer exists).
TEST_F(XMLNota, SerieDeOutroEmitenteRecusada) {
    VendaNoEstado(1);
    for (const int serie : {890, 900, 999}) {
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_SERIE=%1 where NOT_ID=1").arg(serie));
        Roteiro().EsperaMensagem(QStringLiteral("A série %1 não é de um emitente com CNPJ").arg(serie));
        QStringList linhas;
        int amb = 0;
        QString chave;
        EXPECT_FALSE(TModNotaClass::MontaXML(1, linhas, amb, chave)) << serie;
        EXPECT_NE(chave.mid(34, 1), QStringLiteral("3")) << serie;
    }
}

// MOC 4.00 I60 nItemPed: the item's place in the buyer's order. The note keeps one, a line's: a note of one
// item states it, one of several can't say whose it is (every item once stated the same).
TEST_F(XMLNota, ItemDoPedidoSoNaNotaDeUmItem) {
    VendaNoEstado(1);
    ExecutaTeste("update NOTAS set NOT_PEDIDO_COMPRA='PC-9',NOT_ITEM_PEDIDO_COMPRA=3 where NOT_ID=1");
    const QString dois = Monta(1);
    EXPECT_EQ(ErrosSchema(dois).toStdString(), "");
    EXPECT_EQ(Conta(dois, "xPed"), 3); // each item's and the purchase group's
    EXPECT_EQ(Conta(dois, "nItemPed"), 0);
    ExecutaTeste("delete from ITEMNS where NOT_ID=1 and ITN_ID=12");
    const QString um = Monta(1);
    EXPECT_EQ(Valor(um, "nItemPed"), QStringLiteral("3"));
}

// The date-times carry the offset of the company's state: AC -05:00; AM, RO, RR, MT and MS -04:00; the
// others -03:00 (no daylight saving since 2019).
TEST_F(XMLNota, FusoHorarioPeloEstadoDaEmpresa) {
    VendaNoEstado(1);
    ExecutaTeste("update NOTAS set NOT_CONTINGENCIA='S' where NOT_ID=1");
    // Each state's capital, so the issuer's city has its code in that state.
    const struct {
        const char* uf;
        const char* fuso;
        const char* cidade;
    } casos[] = {
        {"AC", "-05:00", "1200401,'AC','RIO BRANCO'"},   {"AM", "-04:00", "1302603,'AM','MANAUS'"},
        {"RO", "-04:00", "1100205,'RO','PORTO VELHO'"},  {"RR", "-04:00", "1400100,'RR','BOA VISTA'"},
        {"MT", "-04:00", "5103403,'MT','CUIABA'"},       {"MS", "-04:00", "5002704,'MS','CAMPO GRANDE'"},
        {"BA", "-03:00", "2927408,'BA','SALVADOR'"},     {"SP", "-03:00", "3550308,'SP','SAO PAULO'"},
        {"DF", "-03:00", "5300108,'DF','BRASILIA'"},     {"PA", "-03:00", "1501402,'PA','BELEM'"},
        {"RS", "-03:00", "4314902,'RS','PORTO ALEGRE'"},
    };
    for (const auto& [uf, fuso, cidade] : casos) {
        const QString linha = QString::fromUtf8(cidade);
        if (ValorTeste(QStringLiteral("select count(*) from TA_CIDADE where CODIGO=") +
                       linha.section(u',', 0, 0))
                .toInt() == 0)
            ExecutaTeste(QStringLiteral("insert into TA_CIDADE(CODIGO,UF,NOME)values(") + linha + u')');
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_MUNICIPIO=") + linha.section(u',', 2));
        UFEmpresa = QLatin1String(uf);
        const QString xml = Monta(1);
        EXPECT_EQ(Valor(xml, "dhEmi"), QStringLiteral("2024-03-05T10:00:00") + QLatin1String(fuso)) << uf;
        EXPECT_EQ(Valor(xml, "dhCont"), QStringLiteral("2024-03-05T10:00:00") + QLatin1String(fuso)) << uf;
    }
    UFEmpresa = QStringLiteral("BA");
    ExecutaTeste("update CONFIG set PRO_MUNICIPIO='SALVADOR'");
}

} // namespace

// PIS and COFINS taxed by the unit of the product (CST 03) go in their own groups, with the quantity
// base and the rate in reais: the other group refuses the code and the note would not pass the schema.
TEST_F(XMLNota, PisCofinsPorUnidadeNoGrupoDaQuantidade) {
    VendaNoEstado(1);
    ExecutaTeste(
        "update ITEMNS set PIS_CST='03',PIS_BC=2,PIS_ALIQ=0.1234,PIS_VALOR=0.25,COF_CST='03',COF_BC=2,"
        "COF_ALIQ=0.5678,COF_VALOR=1.14 where ITN_ID=11");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Valor(xml, "CST", "PISQtde"), QStringLiteral("03"));
    EXPECT_EQ(Valor(xml, "qBCProd", "PISQtde"), QStringLiteral("2.0000"));
    EXPECT_EQ(Valor(xml, "vAliqProd", "PISQtde"), QStringLiteral("0.1234"));
    EXPECT_EQ(Valor(xml, "vPIS", "PISQtde"), QStringLiteral("0.25"));
    EXPECT_EQ(Valor(xml, "vAliqProd", "COFINSQtde"), QStringLiteral("0.5678"));
    EXPECT_EQ(Valor(xml, "vCOFINS", "COFINSQtde"), QStringLiteral("1.14"));
    EXPECT_EQ(Conta(xml, "PISOutr"), 0);
}
