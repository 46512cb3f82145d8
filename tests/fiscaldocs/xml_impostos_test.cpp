// The item tax groups, the split of the note's values over the items, transport, billing and payment.
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/interruptor_teste.h"

namespace {

ItemXML ItemTributado(const QString& cst) {
    ItemXML i;
    i.cst = cst;
    i.quant = Moeda(2);
    i.preco = 50;
    i.aliqIcms = Moeda(18);
    i.bcIcms = Moeda(100);
    i.vIcms = Moeda(18);
    i.rbcIcms = Moeda(10);
    i.mva = Moeda(40);
    i.bcSt = Moeda(140);
    i.aliqIcmsSt = Moeda(18);
    i.vIcmsSt = Moeda(7);
    // what the goods' last entry withheld, for these two units: 10 units entered with an ST base of 600,
    // 54 withheld and the substitute's own 30
    i.retido = StRetidoAnteriormente{Moeda(120), Moeda::DeDouble(10.8), Moeda(6)};
    return i;
}

// A note of Bahia's, after the rate became 20,5.
NotaXML NotaBahia2024() {
    UFEmpresa = QStringLiteral("BA");
    NotaXML n;
    n.dh = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    return n;
}

TEST(GruposICMS, PorCSTECSOSN) {
    const QString proprio = "<modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>";
    const QString st =
        "<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST><pICMSST>18.00</pICMSST>"
        "<vICMSST>7.00</vICMSST>";
    const QString credito = "<pCredSN>18.00</pCredSN><vCredICMSSN>18.00</vCredICMSSN>";
    const QString retido =
        "<vBCSTRet>120.00</vBCSTRet><pST>20.50</pST><vICMSSubstituto>6.00</vICMSSubstituto>"
        "<vICMSSTRet>10.80</vICMSSTRet>";
    struct Caso {
        const char* cst;
        QString grupo;
        Moeda totalIcms;
    };
    const Caso casos[] = {
        {"000", "<ICMS00><orig>0</orig><CST>00</CST>" + proprio + "</ICMS00>", Moeda(18)},
        {"251", "<ICMS51><orig>2</orig><CST>51</CST>" + proprio + "</ICMS51>", Moeda(18)},
        {"020",
         "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.00</pRedBC><vBC>100.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS20>",
         Moeda(18)},
        {"010", "<ICMS10><orig>0</orig><CST>10</CST>" + proprio + st + "</ICMS10>", Moeda(18)},
        {"090", "<ICMS90><orig>0</orig><CST>90</CST>" + proprio + st + "</ICMS90>", Moeda(18)},
        {"070",
         "<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.00</pRedBC><vBC>100.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>18.00</vICMS>" +
             st + "</ICMS70>",
         Moeda(18)},
        {"030", "<ICMS30><orig>0</orig><CST>30</CST>" + st + "</ICMS30>", Moeda()},
        // pST is the rate the consumer bears in the issuer's state on the note's date (it was a
        // constant 18): Bahia's 20,5 in 2024. The base and ST withheld are the last entry's for the
        // quantity (they went as 0): NT 2016.002 / NT 2018.005, ICMS60 vBCSTRet, vICMSSubstituto, vICMSSTRet.
        {"060", "<ICMS60><orig>0</orig><CST>60</CST>" + retido + "</ICMS60>", Moeda()},
        {"040", "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>", Moeda()},
        {"141", "<ICMS40><orig>1</orig><CST>41</CST></ICMS40>", Moeda()},
        {"050", "<ICMS40><orig>0</orig><CST>50</CST></ICMS40>", Moeda()},
        {"0101", "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN>" + credito + "</ICMSSN101>", Moeda()},
        {"0102", "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", Moeda()},
        {"0400", "<ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102>", Moeda()},
        {"0201", "<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN>" + st + credito + "</ICMSSN201>", Moeda()},
        {"0203", "<ICMSSN202><orig>0</orig><CSOSN>203</CSOSN>" + st + "</ICMSSN202>", Moeda()},
        {"0500", "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN>" + retido + "</ICMSSN500>", Moeda()},
        {"0900", "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN>" + st + credito + "</ICMSSN900>", Moeda()},
    };
    for (const Caso& c : casos) {
        QStringList linhas;
        TotaisXML totais;
        TModNotaClass::MontaICMSItem(NotaBahia2024(), ItemTributado(QString::fromLatin1(c.cst)), linhas,
                                     totais);
        EXPECT_EQ(linhas.join(QString()), "<ICMS>" + c.grupo + "</ICMS>") << c.cst;
        EXPECT_EQ(totais.vICMS, c.totalIcms) << c.cst;
    }
    // MOC 4.00 N18/N19: modBCST 4 only with its pMVAST; a base kept without a margin is a listed or
    // suggested price, 0 (it went as 4 with no margin)
    for (const char* cst : {"010", "030", "070", "090", "0201", "0203", "0900"}) {
        ItemXML semMva = ItemTributado(cst);
        semMva.mva = Moeda();
        QStringList linhas;
        TotaisXML totais;
        TModNotaClass::MontaICMSItem(NotaBahia2024(), semMva, linhas, totais);
        EXPECT_FALSE(linhas.join(QString()).contains("pMVAST")) << cst;
        EXPECT_TRUE(linhas.join(QString()).contains("<modBCST>0</modBCST><vBCST>140.00</vBCST>")) << cst;
    }
    // goods no entry withheld for: the optional group left out rather than stated as zeros
    for (const char* cst : {"060", "0500"}) {
        ItemXML semEntrada = ItemTributado(cst);
        semEntrada.retido.reset();
        QStringList linhas;
        TotaisXML totais;
        TModNotaClass::MontaICMSItem(NotaBahia2024(), semEntrada, linhas, totais);
        EXPECT_FALSE(linhas.join(QString()).contains("STRet")) << cst;
        EXPECT_FALSE(linhas.join(QString()).contains("pST")) << cst;
    }
    QStringList linhas;
    TotaisXML totais;
    // A state's half-point ST rate (Bahia's 20,5) is stated as typed.
    ItemXML meioPonto = ItemTributado("010");
    meioPonto.aliqIcmsSt = Moeda::DeBruto(205000);
    linhas.clear();
    TModNotaClass::MontaICMSItem(NotaBahia2024(), meioPonto, linhas, totais);
    EXPECT_TRUE(linhas.join(QString()).contains("<pICMSST>20.50</pICMSST>"))
        << linhas.join(QString()).toStdString();
}

// The item's vICMS is the one it keeps (ITN_VICMS), the value C170 and C100 file: 1,04 × 0,5854 is a base
// of 0,608816, at 20,5 % 0,12480728, kept as 0,12 beside the base kept in cents, 0,61; worked again from
// that base it was 0,13.
// MOC 4.00 N17 vICMS (within the cent rule 528 allows), Lei 7.014/1996 (BA) art. 15 I "a" (20,5 %).
TEST(GruposICMS, ValorDoIcmsOGuardadoNoItem) {
    ItemXML i = ItemTributado("000");
    i.quant = Moeda::DeDouble(1.04);
    i.preco = 0.5854;
    i.bcIcms = Moeda::DeDouble(0.61);
    i.aliqIcms = Moeda::DeDouble(20.5);
    i.vIcms = Moeda::DeDouble(0.12);
    QStringList linhas;
    TotaisXML totais;
    TModNotaClass::MontaICMSItem(NotaBahia2024(), i, linhas, totais);
    EXPECT_EQ(linhas.join(QString()),
              "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>0.61</vBC>"
              "<pICMS>20.50</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS>");
    EXPECT_EQ(totais.vICMS, Moeda::DeDouble(0.12));
}

// The retained-substitution item states the issuer's dated rate for its product on the note's date:
// the day of each change, a reduced-load product, Sergipe's rate and Rio's with its poverty fund.
TEST(GruposICMS, AliquotaDoConsumidorFinalPelaDataEEstado) {
    const struct {
        const char* uf;
        QDate dia;
        const char* ncm;
        const char* pST;
    } casos[] = {
        {"BA", {2023, 3, 21}, "9403.60.00", "18.00"},
        {"BA", {2023, 3, 22}, "9403.60.00", "19.00"},
        {"BA", {2024, 2, 6}, "9403.60.00", "19.00"},
        {"BA", {2024, 2, 7}, "9403.60.00", "20.50"},
        {"BA", {2024, 2, 7}, "8471.30.12", "12.00"},
        // 19 % from 01/04/2023 (Lei 9.176/2023); this held 22,00 until 16/04.
        {"SE", {2023, 3, 31}, "9403.60.00", "22.00"},
        {"SE", {2023, 4, 1}, "9403.60.00", "19.00"},
        {"SE", {2023, 4, 16}, "9403.60.00", "19.00"},
        // and its fund's 1 % on goods in general from 01/05/2023 (Lei 4.731/2002 art. 2º-A, RICMS/SE art.
        // 40-B): this held 19,00, the fund left out.
        {"SE", {2023, 4, 30}, "9403.60.00", "19.00"},
        {"SE", {2023, 5, 1}, "9403.60.00", "20.00"},
        {"SE", {2024, 6, 1}, "9403.60.00", "20.00"},
        // Rio's general rate of 20 % (Lei 10.253/2023) plus the FECP's 2: this read 24,00 while the table
        // held the sum as the rate and added the fund again.
        {"RJ", {2024, 3, 19}, "9403.60.00", "20.00"},
        {"RJ", {2024, 3, 20}, "9403.60.00", "22.00"},
        {"RJ", {2024, 6, 1}, "9403.60.00", "22.00"},
    };
    for (const auto& c : casos) {
        UFEmpresa = QString::fromLatin1(c.uf);
        NotaXML n;
        n.dh = QDateTime(c.dia, QTime(0, 0));
        ItemXML i = ItemTributado("060");
        i.ncm = QString::fromLatin1(c.ncm);
        QStringList linhas;
        TotaisXML totais;
        TModNotaClass::MontaICMSItem(n, i, linhas, totais);
        EXPECT_TRUE(linhas.join(QString()).contains(QStringLiteral("<pST>%1</pST>").arg(c.pST)))
            << c.uf << " " << c.dia.toString().toStdString() << " " << linhas.join(QString()).toStdString();
    }
    UFEmpresa = QStringLiteral("BA");
}

// The fund a product bears in the issuer's state on its own ICMS and on the rate its consumer bears, by
// what the product's registry says, on a note of 01/06/2024 with R$ 100,00 of base. By hand: Sergipe 1 %
// on goods in general (Lei 4.731/2002 art. 2º-A), 2 % on the goods its art. 2º lists, none on goods left
// out (art. 2º-A § 3º); Bahia none on goods in general, 2 % on the goods Lei 7.014/1996 art. 16-A lists.
// MOC 4.00 N17b pFCP, N17c vFCP (ICMS00 has no vBCFCP); N26a pST the whole load.
TEST(GruposICMS, FundoDePobrezaDoEmitentePelaMarcaDoProduto) {
    const struct {
        const char* uf;
        FundoProduto fundo;
        const char* fundoProprio; // the tags after vICMS, empty without a fund
        const char* pST;
    } casos[] = {
        {"SE", FundoProduto::Geral, "<pFCP>1.00</pFCP><vFCP>1.00</vFCP>", "20.00"},
        {"SE", FundoProduto::Listado, "<pFCP>2.00</pFCP><vFCP>2.00</vFCP>", "21.00"},
        {"SE", FundoProduto::ForaDoFundo, "", "19.00"},
        {"BA", FundoProduto::Geral, "", "20.50"},
        {"BA", FundoProduto::Listado, "<pFCP>2.00</pFCP><vFCP>2.00</vFCP>", "22.50"},
        {"BA", FundoProduto::ForaDoFundo, "", "20.50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + std::to_string(static_cast<int>(c.fundo)));
        UFEmpresa = QString::fromLatin1(c.uf);
        NotaXML n;
        n.uf = UFEmpresa;
        n.dh = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
        ItemXML i = ItemTributado("000");
        i.ncm = QStringLiteral("9403.60.00");
        i.fundo = c.fundo;
        QStringList linhas;
        TotaisXML totais;
        TModNotaClass::MontaICMSItem(n, i, linhas, totais);
        EXPECT_EQ(linhas.join(QString()),
                  QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>"
                                 "<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>") +
                      QLatin1String(c.fundoProprio) + QStringLiteral("</ICMS00></ICMS>"));
        ItemXML retido = ItemTributado("060");
        retido.ncm = i.ncm;
        retido.fundo = c.fundo;
        linhas.clear();
        TModNotaClass::MontaICMSItem(n, retido, linhas, totais);
        EXPECT_TRUE(linhas.join(QString()).contains(QStringLiteral("<pST>%1</pST>").arg(c.pST)))
            << linhas.join(QString()).toStdString();
    }
    UFEmpresa = QStringLiteral("BA");
}

TEST(GruposIPIPisCofins, PorSituacao) {
    struct Caso {
        const char* es;
        int modelo;
        Moeda vIpi;
        QString esperado;
        int cfop = 5102;
        const char* cstIpi = ""; // as kept on the item
        bool contribuinte = true;
        const char* enq = ""; // CENQ_IPI as kept
    };
    // the import duty only on an imported item (it once went, all zeros, on every item of every NF-e)
    const QString ii = "<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>";
    // MOC 4.00 O09/O12 CST: the item's own situation, the one C170 states (it was 50/00/51/01 by the
    // note's direction whatever the item kept)
    const Caso casos[] = {
        {"S", 55, Moeda(10),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>"},
        {"E", 55, Moeda(10),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>",
         1102},
        {"E", 55, Moeda(10),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>49</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>",
         1102, "49"},
        {"E", 55, Moeda(10),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>" +
             ii,
         3102},
        {"S", 55, Moeda(), "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", 5102, "53"},
        {"S", 55, Moeda(), "<IPI><cEnq>999</cEnq><IPINT><CST>51</CST></IPINT></IPI>", 7102, "51"},
        {"S", 55, Moeda(),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>99</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>0.00</vIPI>"
         "</IPITrib></IPI>",
         5949, "99"},
        {"E", 55, Moeda(), "<IPI><cEnq>999</cEnq><IPINT><CST>01</CST></IPINT></IPI>", 2102, "01"},
        // O06: an isenção states the code the item keeps, of 301 to 399 (NT 2015.002); it was always 999
        {"E", 55, Moeda(), "<IPI><cEnq>301</cEnq><IPINT><CST>02</CST></IPINT></IPI>" + ii, 3127, "02", true,
         "301"},
        // nothing kept: the rule the item entry keeps it by (no rate, no TIPI zero: exempt)
        {"S", 55, Moeda(), "<IPI><cEnq>399</cEnq><IPINT><CST>52</CST></IPINT></IPI>", 5102, "", true, "399"},
        // a company that makes no goods states the group only where the item bears IPI
        {"S", 55, Moeda(), "", 5102, "53", false},
        {"E", 55, Moeda(), ii, 3102, "", false},
        {"S", 55, Moeda(10),
         "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI>"
         "</IPITrib></IPI>",
         5102, "", false},
        {"S", 65, Moeda(10), ""},
    };
    for (const Caso& c : casos) {
        NotaXML nota;
        nota.es = QString::fromLatin1(c.es);
        nota.modelo = c.modelo;
        nota.contribuinteIpi = c.contribuinte;
        ItemXML item = ItemTributado("000");
        item.vIpi = c.vIpi;
        item.aliqIpi = c.vIpi != Moeda() || QLatin1String(c.cstIpi) == u"99" ? Moeda(10) : Moeda();
        item.cfop = c.cfop;
        item.cstIpi = QString::fromLatin1(c.cstIpi);
        item.enqIpi = QString::fromLatin1(c.enq);
        QStringList linhas;
        TModNotaClass::MontaIPIItem(nota, item, linhas);
        EXPECT_EQ(linhas.join(QString()), c.esperado) << c.es << c.modelo << c.cfop << c.cstIpi;
    }

    struct CasoPis {
        const char* cst;
        const char* grupo;
        bool valores;
    };
    // 03 is taxed by the unit: the schema keeps it in PISQtde and COFINSQtde, with a quantity base
    const CasoPis pis[] = {{"01", "Aliq", true}, {"02", "Aliq", true}, {"03", "Qtde", true},
                           {"04", "NT", false},  {"05", "NT", false},  {"06", "NT", false},
                           {"07", "NT", false},  {"08", "NT", false},  {"09", "NT", false},
                           {"49", "Outr", true}, {"70", "Outr", true}, {"99", "Outr", true}};
    for (const CasoPis& c : pis) {
        ItemXML item;
        item.pisCst = item.cofCst = QString::fromLatin1(c.cst);
        item.pisBc = item.cofBc = Moeda(100);
        item.pisAliq = Moeda::DeDouble(1.65);
        item.pisValor = Moeda::DeDouble(1.65);
        item.cofAliq = Moeda::DeDouble(7.6);
        item.cofValor = Moeda::DeDouble(7.6);
        QStringList linhas;
        TModNotaClass::MontaPISCOFINSItem(item, linhas);
        const QString g = QString::fromLatin1(c.grupo);
        QString pisValores = c.valores ? "<vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS>" : "";
        QString cofValores =
            c.valores ? "<vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS>" : "";
        if (g == u"Qtde") {
            pisValores = "<qBCProd>100.0000</qBCProd><vAliqProd>1.6500</vAliqProd><vPIS>1.65</vPIS>";
            cofValores = "<qBCProd>100.0000</qBCProd><vAliqProd>7.6000</vAliqProd><vCOFINS>7.60</vCOFINS>";
        }
        EXPECT_EQ(linhas.join(QString()), "<PIS><PIS" + g + "><CST>" + c.cst + "</CST>" + pisValores +
                                              "</PIS" + g + "></PIS><COFINS><COFINS" + g + "><CST>" + c.cst +
                                              "</CST>" + cofValores + "</COFINS" + g + "></COFINS>")
            << c.cst;
    }
}

// A price kept as money is written with the digits its double gives at ten decimals, on both sides of
// the magnitude where the short way stops.
TEST(PrecoXML, DinheiroComoSeuDouble) {
    // the last ones' doubles fall off the value's digits at ten decimals
    const std::int64_t brutos[] = {0,          1,          5,          4999,          105000,
                                   123456789,  999999999,  1000000000, 1000000001,    9700432462,
                                   9414364951, 6498474165, 9999999999, 4792687780511, 99999999999999999};
    for (const std::int64_t bruto : brutos)
        for (const int sinal : {1, -1}) {
            const Moeda m = Moeda::DeBruto(sinal * bruto);
            EXPECT_EQ(xmlnota::Preco(m), xmlnota::Preco(m.ParaDouble())) << sinal * bruto;
        }
    EXPECT_EQ(xmlnota::Preco(Moeda::DeBruto(105000)), QStringLiteral("10.5000000000"));
}

// Only an interstate operation (CFOP 6.xxx, idDest 2) to a final consumer without registration shares the
// ICMS: an NFC-e and a sale in the shop to a consumer of another state (5.102) are internal, and the group
// there is refused (rule 695, NT 2015.003); both once carried it. The note's sharing row follows the same
// rule (notes/partilha_icms).
TEST(PartilhaICMS, CondicoesEJanelaDeDatas) {
    UFEmpresa = "BA";
    struct Caso {
        const char* es;
        int modelo;
        const char* ie;
        const char* uf;
        QDate dia;
        bool partilha;
        int cfop = 6102;
    };
    const Caso casos[] = {
        {"S", 55, "ISENTO", "SP", {2024, 3, 5}, true},
        {"S", 55, "12345", "SP", {2024, 3, 5}, false},
        {"S", 65, "12345", "SP", {2024, 3, 5}, false, 5102},
        {"S", 65, "", "SP", {2024, 3, 5}, false, 5102},
        {"S", 55, "ISENTO", "SP", {2024, 3, 5}, false, 5102},
        {"S", 55, "ISENTO", "SP", {2024, 3, 5}, false, 7102},
        {"S", 55, "", "SP", {2024, 3, 5}, true, 6108},
        {"E", 55, "ISENTO", "SP", {2024, 3, 5}, false},
        // The return of an interstate sale to a consumer (finNFe 4, CFOP 2.202) carries the group, so the
        // sharing paid comes back as E310's credit (NT 2015.003, group NA01; Guia EFD, E310 fields 06, 16);
        // a return from the own state or from a contributor carries none.
        {"E", 55, "ISENTO", "SP", {2024, 3, 5}, true, 2202},
        {"E", 55, "", "SP", {2024, 3, 5}, true, 2411},
        {"E", 55, "ISENTO", "SP", {2024, 3, 5}, false, 1202},
        {"E", 55, "12345", "SP", {2024, 3, 5}, false, 2202},
        {"E", 55, "ISENTO", "SP", {2024, 3, 5}, false, 2102},
        {"E", 55, "ISENTO", "SP", {2022, 1, 1}, false, 2202},
        {"S", 55, "ISENTO", "BA", {2024, 3, 5}, false},
        {"S", 55, "ISENTO", "EX", {2024, 3, 5}, false},
        {"S", 55, "ISENTO", "SP", {2015, 12, 31}, false},
        {"S", 55, "ISENTO", "SP", {2016, 1, 1}, true},
        {"S", 55, "ISENTO", "SP", {2022, 1, 1}, false},
        {"S", 55, "ISENTO", "SP", {2022, 4, 8}, true},
        // whole days: the last day of 2021 still shares, the sharing comes back on 05/04/2022
        {"S", 55, "ISENTO", "SP", {2021, 12, 31}, true},
        {"S", 55, "ISENTO", "SP", {2022, 4, 4}, false},
        {"S", 55, "ISENTO", "SP", {2022, 4, 5}, true},
        {"S", 55, "ISENTO", "SP", {2022, 4, 7}, true},
    };
    for (const Caso& c : casos) {
        NotaXML n;
        n.es = QString::fromLatin1(c.es);
        n.modelo = c.modelo;
        n.destIe = QString::fromLatin1(c.ie);
        n.uf = QString::fromLatin1(c.uf);
        n.dh = QDateTime(c.dia, QTime(10, 0));
        n.cfop = c.cfop;
        EXPECT_EQ(n.PartilhaIcms(), c.partilha)
            << c.es << c.modelo << c.ie << c.uf << c.cfop << c.dia.toString().toStdString();
    }
}

TEST(Transporte, ModalidadeTransportadoraVeiculoEVolumes) {
    struct Caso {
        const char* fpc;
        int modelo;
        const char* modFrete;
        bool transporta;
    };
    const Caso casos[] = {
        {"1", 55, "0", true}, {"2", 55, "1", true}, {"", 55, "9", false}, {"1", 65, "0", false}};
    for (const Caso& c : casos) {
        NotaXML n;
        n.fpcT = QString::fromLatin1(c.fpc);
        n.modelo = c.modelo;
        n.cpfCnpjT = "11222333000181";
        n.nomeT = "TRANSPORTADORA";
        n.pvT = "abc-1d23";
        QStringList linhas;
        TModNotaClass::MontaTransp(n, linhas);
        const QString xml = linhas.join(QString());
        EXPECT_TRUE(xml.startsWith("<transp><modFrete>" + QString::fromLatin1(c.modFrete) + "</modFrete>"))
            << c.fpc;
        EXPECT_EQ(
            xml.contains("<transporta><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTADORA</xNome></transporta>"),
            c.transporta)
            << c.fpc << c.modelo;
        // the plate goes whatever the freight mode
        EXPECT_TRUE(xml.contains("<veicTransp><placa>ABC1D23</placa></veicTransp>")) << c.fpc;
    }
    // NT 2016.002 X18-10, rejection 868: no vehicle on an interstate note (idDest 2); inside the state and
    // abroad it goes
    for (const auto& [cfop, veiculo] :
         {std::pair{5102, true}, std::pair{6102, false}, std::pair{2102, false}, std::pair{7102, true}}) {
        NotaXML n;
        n.fpcT = "1";
        n.cfop = cfop;
        n.pvT = "abc-1d23";
        n.uf1T = "BA";
        QStringList linhas;
        TModNotaClass::MontaTransp(n, linhas);
        EXPECT_EQ(linhas.join(QString()).contains("<veicTransp>"), veiculo) << cfop;
    }
    // MOC 4.00 X27 qVol, X31/X32 pesoL/pesoB: the figures as typed; one that can't be read stops the note
    // in words (it went as 1)
    struct Peso {
        const char* digitado;
        const char* volumes;
        const char* escrito; // nullptr: refused
    };
    for (const Peso& p : {Peso{"12,5", "3", "<vol><qVol>3</qVol><pesoL>12.500</pesoL></vol>"},
                          Peso{"7", "2", "<vol><qVol>2</qVol><pesoL>7.000</pesoL></vol>"},
                          Peso{"pesado", "2", nullptr}, Peso{"7", "dois", nullptr}}) {
        NotaXML n;
        n.plT = QString::fromLatin1(p.digitado);
        n.quantT = QString::fromLatin1(p.volumes);
        QStringList linhas;
        if (!p.escrito) {
            EXPECT_THROW(TModNotaClass::MontaTransp(n, linhas), ErroConversao) << p.digitado << p.volumes;
            continue;
        }
        TModNotaClass::MontaTransp(n, linhas);
        EXPECT_TRUE(linhas.join(QString()).contains(QString::fromLatin1(p.escrito))) << p.digitado;
    }
    NotaXML vazia;
    QStringList linhas;
    TModNotaClass::MontaTransp(vazia, linhas);
    EXPECT_EQ(linhas.join(QString()), "<transp><modFrete>9</modFrete><vol></vol></transp>");
}

class XMLValores : public NotaXMLTeste {};

TEST_F(XMLValores, FreteDeTresItensIguaisSobraNoPrimeiro) {
    Nota(1,
         "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_FRETE,NOT_SEGURO,NOT_"
         "DESCONTO,"
         "NOT_VTOTAL",
         "'4',1,1,201,5102,1,'S',30,10,1,0.1,40.9");
    Destinatario(1, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    for (int i = 1; i <= 3; ++i)
        Item(i, 1, "P1", 1, 10, 5102, "041");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    QStringList fretes, seguros, descontos;
    for (qsizetype p = xml.indexOf("<prod>"); p >= 0; p = xml.indexOf("<prod>", p + 1)) {
        const QString prod = xml.mid(p);
        fretes << Valor(prod, "vFrete", "prod");
        seguros << Valor(prod, "vSeg", "prod");
        descontos << Valor(prod, "vDesc", "prod");
    }
    EXPECT_EQ(fretes, (QStringList{"3.34", "3.33", "3.33"}));
    EXPECT_EQ(seguros, (QStringList{"0.34", "0.33", "0.33"}));
    EXPECT_EQ(descontos, (QStringList{"0.04", "0.03", "0.03"}));
    EXPECT_EQ(Valor(xml, "vFrete", "ICMSTot"), "10.00");
    EXPECT_EQ(Valor(xml, "vDesc", "ICMSTot"), "0.10");
}

TEST_F(XMLValores, DespesasDosItensSomamOutros) {
    Nota(1, "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_DESPESA,NOT_VTOTAL",
         "'4',1,1,201,5102,1,'S',20,2.5,22.5");
    Destinatario(1, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    Item(1, 1, "P1", 1, 10, 5102, "041", "ITN_DESPESA", "2.5");
    Item(2, 1, "P1", 1, 10, 5102, "041", "ITN_DESPESA", "0.001");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "");
    EXPECT_EQ(Conta(xml, "vOutro"), 2); // one item and the total
    EXPECT_EQ(Valor(xml, "vOutro", "ICMSTot"), "2.50");
}

// Every instalment is billed, thirteen too (they were once dropped with no word above twelve), only on
// sales; beyond the layout's 120 the note is refused saying why.
TEST_F(XMLValores, DuplicatasTodasESoEmVendas) {
    struct Caso {
        int parcelas;
        int ct;
        int modelo;
        int dups;
    };
    for (const Caso& c :
         {Caso{12, 201, 55, 12}, Caso{13, 201, 55, 13}, Caso{120, 201, 55, 120}, Caso{1, 245, 55, 1},
          Caso{3, 215, 55, 0}, Caso{0, 201, 55, 0}, Caso{2, 201, 65, 0}, Caso{121, 201, 55, -1}}) {
        ExecutaTeste("delete from NOTAS");
        Nota(1, "NOT_NFE_VERSAO,NOT_MODELO,NOT_NUM,NOT_CT,FIS_CFOP,NOT_ES,NOT_VTOTAL",
             QStringLiteral("'4','%1',1234567,%2,5102,'S',1200").arg(c.modelo).arg(c.ct));
        datasParcelas.clear();
        valoresParcelas.clear();
        for (int p = 1; p <= c.parcelas; ++p) {
            datasParcelas << QDate(2024, 3, 5).addMonths(p).toString("dd/MM/yyyy");
            valoresParcelas << (p == 1 ? "100,5" : "99");
        }
        QStringList linhas;
        NotaXML nota;
        TModNotaClass::LeNotaXML(1, nota);
        if (c.dups < 0) {
            EXPECT_THROW(TModNotaClass::MontaCobr(nota, linhas), ErroConversao);
            continue;
        }
        TModNotaClass::MontaCobr(nota, linhas);
        const QString xml = linhas.join(QString());
        EXPECT_EQ(Conta(xml, "dup"), c.dups) << c.parcelas << ' ' << c.ct << ' ' << c.modelo;
        if (c.dups == 0) {
            EXPECT_TRUE(xml.isEmpty());
            continue;
        }
        // a number longer than six digits keeps every digit (its last six were once kept)
        EXPECT_TRUE(xml.startsWith(
            "<cobr><fat><nFat>1234567</nFat><vOrig>1200.00</vOrig><vDesc>0.00</vDesc><vLiq>1200.00</vLiq>"
            "</fat><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>100.50</vDup></dup>"));
        EXPECT_TRUE(xml.contains(QStringLiteral("<nDup>%1</nDup>").arg(c.dups, 3, 10, QChar(u'0'))));
    }
}

TEST_F(XMLValores, VencimentoIlegivelInterrompe) {
    Nota(1, "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NOT_ES,NOT_VTOTAL", "'4',1,1,201,5102,'S',100");
    datasParcelas = {"31/02/2024"};
    valoresParcelas = {"100"};
    NotaXML nota;
    TModNotaClass::LeNotaXML(1, nota);
    QStringList linhas;
    EXPECT_THROW(TModNotaClass::MontaCobr(nota, linhas), ErroConversao);
}

TEST_F(XMLValores, ValeTrocaEPagamentoComoDinheiro) {
    Nota(1, "NOT_NFE_VERSAO,NOT_MODELO,NOT_NUM,FIS_CFOP,NOT_ES,NOT_VTOTAL", "'4','65',1,5102,'S',30");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,1,99,30)");
    NotaXML nota;
    TModNotaClass::LeNotaXML(1, nota);
    QStringList linhas;
    TModNotaClass::MontaPag(nota, linhas);
    EXPECT_EQ(linhas.join(QString()), "<pag><detPag><tPag>99</tPag><xPag>Vale Troca</xPag><vPag>30.00</vPag>"
                                      "</detPag></pag>");
    const InterruptorTeste dinheiro("ValeTrocaComoDinheiro", CnpjTeste.left(8));
    linhas.clear();
    TModNotaClass::MontaPag(nota, linhas);
    EXPECT_EQ(linhas.join(QString()), "<pag><detPag><tPag>01</tPag><vPag>30.00</vPag></detPag></pag>");
}

TEST_F(XMLValores, SemTextoNaoHaInfAdic) {
    Nota(1, "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,FIS_CFOP,NOT_ES", "'4',1,1,5102,'S'");
    NotaXML nota;
    TModNotaClass::LeNotaXML(1, nota);
    QStringList linhas;
    TModNotaClass::MontaInfAdic(nota, LeItensNotaXML(1), linhas);
    EXPECT_TRUE(linhas.isEmpty());
    ExecutaTeste("insert into LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)values(1,1,'Pedido <123>')");
    TModNotaClass::MontaInfAdic(nota, LeItensNotaXML(1), linhas);
    EXPECT_EQ(linhas.join(QString()), "<infAdic><infCpl>Pedido  123</infCpl></infAdic>");
}

// The technical responsible goes on every note of an installation that names one, not only while the
// program runs in its developer's environment (once the only case): several states refuse the note
// without it (NT 2018.005, rule 972).
TEST_F(XMLValores, ExportacaoCompraEResponsavelTecnico) {
    NotaXML n;
    n.uf = "EX";
    n.es = "S";
    n.pedidoCompra = "PC-77";
    // MOC 4.00 ZA02-ZA04: the exit the user typed, not the issuer's state; no dispatch, no xLocDespacho
    n.ufSaidaPais = "SP";
    n.locExporta = "PORTO DE SANTOS";
    const QString exporta =
        "<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>PORTO DE SANTOS</xLocExporta></"
        "exporta><compra><xPed>PC-77</xPed>"
        "</compra>";
    QStringList linhas;
    TModNotaClass::MontaFinalXML(n, linhas);
    EXPECT_EQ(linhas.join(QString()).toStdString(), (exporta + "</infNFe></NFe>").toStdString());

    ConfiguraInstalacao("ResponsavelTecnico/CNPJ", "11.222.333/0001-81");
    ConfiguraInstalacao("ResponsavelTecnico/Contato", "Suporte Zorb");
    ConfiguraInstalacao("ResponsavelTecnico/Email", "suporte@zorb.exemplo");
    ConfiguraInstalacao("ResponsavelTecnico/Fone", "(71) 3333-4444");
    const QString responsavel =
        "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>Suporte Zorb</xContato>"
        "<email>suporte@zorb.exemplo</email><fone>7133334444</fone></infRespTec></infNFe></NFe>";
    for (const bool desenvolvedor : {false, true}) {
        ModoDesenvolvedor = desenvolvedor;
        linhas.clear();
        TModNotaClass::MontaFinalXML(n, linhas);
        EXPECT_EQ(linhas.join(QString()).toStdString(), (exporta + responsavel).toStdString())
            << desenvolvedor;
    }
    ModoDesenvolvedor = false;

    // a foreign entry and no order: neither group
    n.es = "E";
    n.pedidoCompra.clear();
    linhas.clear();
    TModNotaClass::MontaFinalXML(n, linhas);
    EXPECT_EQ(linhas.join(QString()).toStdString(), responsavel.toStdString());
}

// The destination's share and the interstate rate of an item without one follow the note, not the
// workstation's clock (a 2017 note made in 2024 stated 100 %, and 12 % for any pair of states).
TEST_F(XMLValores, PartilhaPeloAnoDaNota) {
    UFEmpresa = QStringLiteral("BA");
    DataHoraServidor = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    const struct {
        QDate dia;
        int parte;
    } casos[] = {{{2016, 12, 31}, 40}, {{2017, 1, 1}, 60}, {{2018, 6, 1}, 80}, {{2019, 1, 1}, 100}};
    for (const auto& c : casos) {
        NotaXML n;
        n.uf = QStringLiteral("SP");
        n.dh = QDateTime(c.dia, QTime(10, 0));
        EXPECT_EQ(
            CalculaPartilhaIcmsItem(n, 0, false, FundoProduto::Geral, QString(), Moeda(100), Moeda(12)).parte,
            c.parte)
            << c.dia.toString().toStdString();
    }
    NotaXML n;
    n.uf = QStringLiteral("SP");
    n.dh = DataHoraServidor;
    EXPECT_EQ(CalculaPartilhaIcmsItem(n, 0, false, FundoProduto::Geral, QString(), Moeda(100), Moeda())
                  .interestadual,
              Moeda(12));
    UFEmpresa = QStringLiteral("SP");
    n.uf = QStringLiteral("BA");
    EXPECT_EQ(CalculaPartilhaIcmsItem(n, 0, false, FundoProduto::Geral, QString(), Moeda(100), Moeda())
                  .interestadual,
              Moeda(7));
    UFEmpresa = QStringLiteral("BA");
}

TEST_F(XMLValores, TodosOsGruposDeICMSValidamNoSchema) {
    for (bool simples : {false, true}) {
        ExecutaTeste("delete from NOTAS");
        ExecutaTeste("delete from NOTAS_DEST");
        ExecutaTeste("delete from ITEMNS");
        ExecutaTeste("delete from MATERIAIS");
        SimplesNacional = simples;
        Nota(1, "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             "'4',1,1,201,5102,1,'S',100,100");
        Destinatario(1, "11222333000181", "47615845", "Salvador");
        Produto("P1", "94036000", "MAT_FCI", "'B01F70AF-10BF-4B1F-848C-65FF57F616FE'");
        const QStringList normais{"000", "010", "020", "030", "040", "041",
                                  "050", "051", "060", "070", "090"};
        const QStringList sn{"0101", "0102", "0103", "0201", "0202", "0203", "0300", "0400", "0500", "0900"};
        int itn = 0;
        for (const QString& cst : simples ? sn : normais)
            Item(++itn, 1, "P1", 1, 10, 5102, cst,
                 "ITN_ICMS,ITN_BC_ICMS,MAT_RBC_ICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST,ITN_VIPI,MAT_"
                 "IPI",
                 "4,10,10,40,14,18,1.4,1,10");
        const QString xml = Monta(1);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << simples << xml.toStdString();
        EXPECT_EQ(Valor(xml, "CRT"), simples ? "1" : "3");
        // the imported-content rate carries the product's FCI
        EXPECT_EQ(Valor(xml, "nFCI"), "B01F70AF-10BF-4B1F-848C-65FF57F616FE");
    }
}

// A substitution sold to Rio de Janeiro states the FECP in its load apart, as the layout asks (vBCFCPST,
// pFCPST, vFCPST; vST without it): a soft drink of 100 with ST base 184 at 20 + 2 withholds 28,48, of which
// 3,68 is the fund's. It stated 28,48 as ICMS-ST at 22 % and no fund; vNF is the same either way.
TEST_F(XMLValores, SubstituicaoParaORioComOFecp) {
    Nota(1,
         "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_BC_ICMS,NOT_V_ICMS,"
         "NOT_BC_ICMS_S,NOT_V_ICMS_S,NOT_VTOTAL",
         "'4',1,1,201,6403,1,'S',100,100,12,184,28.48,128.48");
    ExecutaTeste("update NOTAS set NOT_UF='RJ' where NOT_ID=1");
    ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(3304557,'RJ','RIO DE JANEIRO')");
    Destinatario(1, "11222333000181", "85000004", "Rio de Janeiro");
    Produto("P1", "22021000");
    Item(1, 1, "P1", 1, 100, 6403, "010", "ITN_ICMS,ITN_BC_ICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST",
         "12,100,84,184,22,28.48");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_TRUE(xml.contains("<vBCST>184.00</vBCST><pICMSST>20.00</pICMSST><vICMSST>24.80</vICMSST>"
                             "<vBCFCPST>184.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>3.68</vFCPST>"))
        << xml.toStdString();
    EXPECT_EQ(Valor(xml, "vST", "ICMSTot"), "24.80");
    EXPECT_EQ(Valor(xml, "vFCPST", "ICMSTot"), "3.68");
    EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), "128.48");
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(VNFDifereDaSoma(xml).toStdString(), "");
}

// A substitution sold to a contributor in Sergipe on 05/03/2024 states the fund inside its load by what each
// product's registry says. By hand: Sergipe's 19 % plus 1 % on goods in general (Lei 4.731/2002 art. 2º-A,
// RICMS/SE art. 40-B, from 01/05/2023) and plus 2 % on the goods its art. 2º lists; on a base of 184 with
// 12 of own ICMS, 184 × 20 % − 12 = 24,80 of which 1,84 is the fund's, and 184 × 21 % − 12 = 26,64 of which
// 3,68 is. The whole load was stated as ICMS-ST and no fund.
TEST_F(XMLValores, SubstituicaoParaSergipeComOFundoDoProduto) {
    Nota(1,
         "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_BC_ICMS,NOT_V_ICMS,"
         "NOT_BC_ICMS_S,NOT_V_ICMS_S,NOT_VTOTAL",
         "'4',1,1,201,6403,1,'S',200,200,24,368,51.44,251.44");
    ExecutaTeste("update NOTAS set NOT_UF='SE' where NOT_ID=1");
    ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(2800308,'SE','ARACAJU')");
    Destinatario(1, "11222333000181", "271234563", "Aracaju");
    Produto("P1", "94036000");
    Produto("P2", "22084000", "MAT_FUNDO_POBREZA", "'L'");
    Item(1, 1, "P1", 1, 100, 6403, "010",
         "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST",
         "12,100,12,84,184,20,24.80");
    Item(2, 1, "P2", 1, 100, 6403, "010",
         "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,ITN_MVA,ITN_BC_ST,ITN_ICMS_ST,ITN_VICMS_ST",
         "12,100,12,84,184,21,26.64");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_TRUE(xml.contains("<vBCST>184.00</vBCST><pICMSST>19.00</pICMSST><vICMSST>22.96</vICMSST>"
                             "<vBCFCPST>184.00</vBCFCPST><pFCPST>1.00</pFCPST><vFCPST>1.84</vFCPST>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<vBCST>184.00</vBCST><pICMSST>19.00</pICMSST><vICMSST>22.96</vICMSST>"
                             "<vBCFCPST>184.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>3.68</vFCPST>"))
        << xml.toStdString();
    EXPECT_EQ(Valor(xml, "vST", "ICMSTot"), "45.92");
    EXPECT_EQ(Valor(xml, "vFCPST", "ICMSTot"), "5.52");
    EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), "251.44");
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(VNFDifereDaSoma(xml).toStdString(), "");
}

// A company whose state's fund falls on its goods at large states it on its own ICMS inside the state
// (pFCP, vFCP; vBCFCP where the group has it) and in ICMSTot/vFCP, which stayed 0.00; a sale to another
// state states none of its own. Rio's FECP of 2 on a base of 100.
TEST_F(XMLValores, FundoDePobrezaProprioNasVendasInternas) {
    const QString antes = UFEmpresa;
    UFEmpresa = QStringLiteral("RJ");
    Nota(1,
         "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_BC_ICMS,NOT_V_ICMS,"
         "NOT_VTOTAL",
         "'4',1,1,201,5102,1,'S',200,200,36,200");
    ExecutaTeste("update NOTAS set NOT_UF='RJ' where NOT_ID=1");
    ExecutaTeste("insert into TA_CIDADE(CODIGO,UF,NOME)values(3304557,'RJ','RIO DE JANEIRO')");
    ExecutaTeste("update CONFIG set PRO_MUNICIPIO='Rio de Janeiro'");
    Destinatario(1, "11222333000181", "85000004", "Rio de Janeiro");
    Produto("P1", "94036000");
    Item(1, 1, "P1", 1, 100, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS", "18,100,18");
    Item(2, 1, "P1", 1, 100, 5102, "020", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,MAT_RBC_ICMS", "18,100,18,10");
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_TRUE(xml.contains("<pICMS>18.00</pICMS><vICMS>18.00</vICMS><pFCP>2.00</pFCP><vFCP>2.00</vFCP>"
                             "</ICMS00>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<vICMS>18.00</vICMS><vBCFCP>100.00</vBCFCP><pFCP>2.00</pFCP><vFCP>2.00</vFCP>"
                             "</ICMS20>"))
        << xml.toStdString();
    EXPECT_EQ(Valor(xml, "vFCP", "ICMSTot"), "4.00");
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(VNFDifereDaSoma(xml).toStdString(), "");

    ExecutaTeste("update NOTAS set NOT_UF='SP',FIS_CFOP=6102 where NOT_ID=1");
    ExecutaTeste("update NOTAS_DEST set DEST_XMUN='Sao Paulo',DEST_IE='110042490114' where NOT_ID=1");
    ExecutaTeste("update ITEMNS set ITN_CFOP=6102 where NOT_ID=1");
    const QString interestadual = Monta(1);
    EXPECT_EQ(Conta(interestadual, "pFCP"), 0) << interestadual.toStdString();
    EXPECT_EQ(Valor(interestadual, "vFCP", "ICMSTot"), "0.00");
    UFEmpresa = antes;
}

// Every PIS/COFINS situation the item dialog offers on an exit goes in the group the schema takes it in.
TEST_F(XMLValores, SituacoesDePisCofinsDeSaidaValidamNoSchema) {
    Nota(1, "NOT_NFE_VERSAO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4',1,1,201,5102,1,'S',90,90");
    Destinatario(1, "11222333000181", "47615845", "Salvador");
    Produto("P1", "94036000");
    int itn = 0;
    for (const char* cst : {"01", "02", "04", "05", "06", "07", "08", "09", "49", "99"})
        Item(++itn, 1, "P1", 1, 10, 5102, "041",
             "PIS_CST,COF_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_BC,COF_ALIQ,COF_VALOR",
             QStringLiteral("'%1','%1',10,1.65,0.17,10,7.6,0.76").arg(QLatin1String(cst)));
    const QString xml = Monta(1);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
}

} // namespace
