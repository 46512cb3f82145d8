#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/conhecimentos.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/efd_icms.h"
#include "taxrules/piscofins_itens.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/conhecimentos_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

namespace {

// The CT-e's own ICMS is kept as the document charges it, from whichever group of imp/ICMS it uses: its
// base, rate and value for the D190 of the books and the apportionment; the rest of the total is "other".
// ICMS60's figures are the tax withheld by substitution, not charged by the carrier: nothing to credit.
TEST_F(ConhecimentosTransporte, ImportacaoGuardaOIcmsDoCTe) {
    const struct {
        int numero;
        const char* icms;
        QVariant aliquota; // null: the document has none
        double base, valor;
    } casos[] = {
        {27081, "<ICMS00><CST>00</CST><vBC>83.37</vBC><pICMS>12.00</pICMS><vICMS>10.00</vICMS></ICMS00>",
         12.0, 83.37, 10},
        {27082, "<ICMS00><CST>00</CST><vBC>90.00</vBC><pICMS>20.50</pICMS><vICMS>18.45</vICMS></ICMS00>",
         20.5, 90, 18.45},
        {27083,
         "<ICMSOutraUF><CST>90</CST><vBCOutraUF>100.00</vBCOutraUF><pICMSOutraUF>7.00</pICMSOutraUF>"
         "<vICMSOutraUF>7.00</vICMSOutraUF></ICMSOutraUF>",
         7.0, 100, 7},
        {27084, "<ICMS45><CST>40</CST></ICMS45>", QVariant(), 0, 0},
        {27085,
         "<ICMS20><CST>20</CST><pRedBC>40.00</pRedBC><vBC>740.74</vBC><pICMS>12.00</pICMS>"
         "<vICMS>88.89</vICMS></ICMS20>",
         12.0, 740.74, 88.89},
        {27086,
         "<ICMS60><CST>60</CST><vBCSTRet>1234.56</vBCSTRet><vICMSSTRet>148.15</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet></ICMS60>",
         QVariant(), 0, 0},
        {27087,
         "<ICMS90><CST>90</CST><pRedBC>10.00</pRedBC><vBC>1111.10</vBC><pICMS>7.00</pICMS>"
         "<vICMS>77.78</vICMS><vCred>1.00</vCred></ICMS90>",
         7.0, 1111.1, 77.78},
        {27088, "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", QVariant(), 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const CTeTeste cte{.numero = c.numero};
        Grava(Arquivo(QStringLiteral("%1-cte.xml").arg(c.numero)),
              XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>", c.icms));
    }
    ASSERT_GT(ImportaXmlCTe(Todos()), 0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const QString chave = Chave({.numero = c.numero});
        const QVariant aliquota = Ctc(QStringLiteral("ctc_aliq_icms"), chave);
        EXPECT_EQ(aliquota.isNull(), c.aliquota.isNull());
        if (!c.aliquota.isNull()) EXPECT_DOUBLE_EQ(aliquota.toDouble(), c.aliquota.toDouble());
        EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_bc_icms"), chave).toDouble(), c.base);
        EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_v_icms"), chave).toDouble(), c.valor);
        EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_vt"), chave).toDouble(), 1234.56);
        EXPECT_NEAR(Ctc(QStringLiteral("ctc_outras"), chave).toDouble(), 1234.56 - c.base, 0.001);
    }
}

// A CT-e with ICMS entered in a month: its D100 and D190 state its base and ICMS, and the month's
// apportionment credits it against the debits of the exits (265,35 - 17,49 = 247,86 to pay).
TEST_F(ConhecimentosTransporte, CTeComIcmsChegaAoD190EAApuracao) {
    RemoveApuracoesEfd();
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=27901"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=27901"));
    const CTeTeste cte{.numero = 27091, .total = QStringLiteral("145.75")};
    Grava(Arquivo(QStringLiteral("icms-cte.xml")),
          XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>",
                              "<ICMS00><CST>00</CST><vBC>145.75</vBC><pICMS>12.00</pICMS><vICMS>17.49</vICMS>"
                              "</ICMS00>"));
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("icms-cte.xml"))), 0);
    // entered in the month under test
    ExecutaTeste(QStringLiteral("update ctc set ctc_data='2042-03-12' where ctc_chave='%1'").arg(Chave(cte)));

    ExecucaoSpedFiscal e;
    e.ini = QDate(2042, 3, 1);
    e.fim = QDate(2042, 3, 31);
    EtapasFormSpedFiscal().BlocoD(e);
    ASSERT_EQ(e.blocoD.size(), 2);
    const QStringList d100 = CamposDaLinha(e.blocoD[0]);
    // VL_DOC, VL_BC_ICMS, VL_ICMS, VL_NT
    ASSERT_GE(d100.size(), 20) << e.blocoD[0].toStdString();
    EXPECT_EQ(QStringList({d100[13], d100[17], d100[18], d100[19]}),
              QStringList({"145,75", "145,75", "17,49", "0"}))
        << e.blocoD[0].toStdString();
    // TP_CT-e, asked of a model 57: the CT-e's own tpCTe (it was left empty)
    EXPECT_EQ(d100[11], "0") << e.blocoD[0].toStdString();
    EXPECT_EQ(e.blocoD[1], QStringLiteral("|D190|000|1353|12|145,75|145,75|17,49|0||"));

    ExecutaTeste(QStringLiteral("delete from materiais where mat_id='CTE1'"));
    InsereMaterialSped(27901, QStringLiteral("CTE1"), QStringLiteral("Produto Frete"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    InsereNotaEfd({.id = 27901,
                   .data = QDate(2042, 3, 15),
                   .vtotal = 1560.88,
                   .vp = 1560.88,
                   .bcIcms = 1560.88,
                   .vIcms = 265.35});
    InsereItemEfd(
        27901,
        {.matId = QStringLiteral("CTE1"), .prven = 1560.88, .bcIcms = 1560.88, .aliq = 17, .vIcms = 265.35});
    DataHoraServidor = QDateTime(QDate(2042, 4, 10), QTime(9, 0));
    const int apu = CalculaApuracao(0, 2042, 3, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    ASSERT_TRUE(RecalculaSaldosApuracao(apu));
    const auto coluna = [apu](const char* nome) {
        return ValorTeste(QStringLiteral("select %1 from apuracao where apu_id=%2")
                              .arg(QLatin1String(nome))
                              .arg(apu))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(coluna("apu_ent_v_icms"), 17.49);
    EXPECT_DOUBLE_EQ(coluna("apu_sai_v_icms"), 265.35);
    EXPECT_DOUBLE_EQ(coluna("e110_vl_icms_recolher"), 247.86);
    RemoveApuracoesEfd();
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=27901"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=27901"));
}

// A CT-e whose ICMS was withheld by substitution (ICMS60: base 180, 21,60 withheld) charged no ICMS: its
// D190 states 060 with no base or ICMS, the month's apportionment credits nothing (E110 pays the exits'
// 265,35 whole) and its PIS/COFINS credit is taken on the whole freight. It was credited as charged.
TEST_F(ConhecimentosTransporte, CTeComIcmsRetidoPorSubstituicaoNaoCredita) {
    RemoveApuracoesEfd();
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=27902"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=27902"));
    const CTeTeste cte{.numero = 27092, .total = QStringLiteral("180.00")};
    Grava(Arquivo(QStringLiteral("icms60-cte.xml")),
          XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>",
                              "<ICMS60><CST>60</CST><vBCSTRet>180.00</vBCSTRet><vICMSSTRet>21.60</vICMSSTRet>"
                              "<pICMSSTRet>12.00</pICMSSTRet></ICMS60>"));
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("icms60-cte.xml"))), 0);
    const QString chave = Chave(cte);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_bc_icms"), chave).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_v_icms"), chave).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("ctc_outras"), chave).toDouble(), 180);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("vl_bc_pis"), chave).toDouble(), 180);
    ExecutaTeste(QStringLiteral("update ctc set ctc_data='2043-03-12' where ctc_chave='%1'").arg(chave));

    ExecucaoSpedFiscal e;
    e.ini = QDate(2043, 3, 1);
    e.fim = QDate(2043, 3, 31);
    EtapasFormSpedFiscal().BlocoD(e);
    ASSERT_EQ(e.blocoD.size(), 2);
    EXPECT_EQ(e.blocoD[1], QStringLiteral("|D190|060|1353|0|180|0|0|0||"));

    ExecutaTeste(QStringLiteral("delete from materiais where mat_id='CTE2'"));
    InsereMaterialSped(27902, QStringLiteral("CTE2"), QStringLiteral("Produto Frete"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    InsereNotaEfd({.id = 27902,
                   .data = QDate(2043, 3, 15),
                   .vtotal = 1560.88,
                   .vp = 1560.88,
                   .bcIcms = 1560.88,
                   .vIcms = 265.35});
    InsereItemEfd(
        27902,
        {.matId = QStringLiteral("CTE2"), .prven = 1560.88, .bcIcms = 1560.88, .aliq = 17, .vIcms = 265.35});
    DataHoraServidor = QDateTime(QDate(2043, 4, 10), QTime(9, 0));
    const int apu = CalculaApuracao(0, 2043, 3, Moeda(), Moeda());
    ASSERT_GT(apu, 0);
    ASSERT_TRUE(RecalculaSaldosApuracao(apu));
    const auto coluna = [apu](const char* nome) {
        return ValorTeste(QStringLiteral("select %1 from apuracao where apu_id=%2")
                              .arg(QLatin1String(nome))
                              .arg(apu))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(coluna("apu_ent_v_icms"), 0);
    EXPECT_DOUBLE_EQ(coluna("e110_vl_icms_recolher"), 265.35);
    RemoveApuracoesEfd();
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=27902"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=27902"));
}

// Each CT-e's D190 states the CST of the ICMS group it came with, beside its figures: a reduced base is
// 020, the exempt and non-taxed 040/041, ICMS already withheld 060 (with no figures: nothing was charged),
// the other state's and the Simples' 090.
// Only a reduced base states a VL_RED_BC (040 and 041 stated their whole value as one).
// Rows booked before the CST was kept (or typed on the screen) still take it from their figures.
TEST_F(ConhecimentosTransporte, D190ComOCstDoGrupoDoCTe) {
    const struct {
        int numero;
        const char* icms;
        const char* d190;
    } casos[] = {
        {27101, "<ICMS00><CST>00</CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS></ICMS00>",
         "|D190|000|1353|12|1234,56|1234,56|148,15|0||"},
        {27102,
         "<ICMS20><CST>20</CST><pRedBC>40.00</pRedBC><vBC>740.74</vBC><pICMS>12.00</pICMS>"
         "<vICMS>88.89</vICMS></ICMS20>",
         "|D190|020|1353|12|1234,56|740,74|88,89|493,82||"},
        {27103, "<ICMS45><CST>41</CST></ICMS45>", "|D190|041|1353|0|1234,56|0|0|0||"},
        {27104, "<ICMS45><CST>40</CST></ICMS45>", "|D190|040|1353|0|1234,56|0|0|0||"},
        {27105,
         "<ICMS60><CST>60</CST><vBCSTRet>1234.56</vBCSTRet><vICMSSTRet>148.15</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet></ICMS60>",
         "|D190|060|1353|0|1234,56|0|0|0||"},
        {27106,
         "<ICMS90><CST>90</CST><pRedBC>10.00</pRedBC><vBC>1111.10</vBC><pICMS>7.00</pICMS>"
         "<vICMS>77.78</vICMS><vCred>1.00</vCred></ICMS90>",
         "|D190|090|1353|7|1234,56|1111,1|77,78|123,46||"},
        {27107,
         "<ICMSOutraUF><CST>90</CST><vBCOutraUF>100.00</vBCOutraUF><pICMSOutraUF>7.00</pICMSOutraUF>"
         "<vICMSOutraUF>7.00</vICMSOutraUF></ICMSOutraUF>",
         "|D190|090|1353|7|1234,56|100|7|1134,56||"},
        {27108, "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", "|D190|090|1353|0|1234,56|0|0|1234,56||"},
    };
    for (const auto& c : casos) {
        const CTeTeste cte{.numero = c.numero};
        Grava(Arquivo(QStringLiteral("%1-cte.xml").arg(c.numero)),
              XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>", c.icms));
    }
    ASSERT_GT(ImportaXmlCTe(Todos()), 0);
    ExecutaTeste(
        QStringLiteral("update ctc set ctc_data='2046-08-12' where ctc_numero between 27101 and 27108"));
    // booked before the column existed: no CST, with and without ICMS
    const QString carrier =
        ValorTeste(QStringLiteral("select p_id from ctc where ctc_numero=27101")).toString();
    ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                                "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras) values(2790,%1,'08',"
                                "'7',27190,'2046-08-12',500,'1','1353',500,60,0)")
                     .arg(carrier));
    ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                                "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras) values(2791,%1,'08',"
                                "'7',27191,'2046-08-12',500,'1','1353',0,0,500)")
                     .arg(carrier));

    ExecucaoSpedFiscal e;
    e.ini = QDate(2046, 8, 1);
    e.fim = QDate(2046, 8, 31);
    EtapasFormSpedFiscal().BlocoD(e);
    QStringList d190;
    for (const QString& linha : std::as_const(e.blocoD))
        if (linha.startsWith(u"|D190|")) d190 << linha;
    QStringList esperadas;
    for (const auto& c : casos)
        esperadas << QString::fromLatin1(c.d190);
    esperadas << QStringLiteral("|D190|000|1353|12|500|500|60|0||")
              << QStringLiteral("|D190|040|1353|0|500|0|0|0||");
    EXPECT_EQ(d190, esperadas);
}

// A change on the screen that keeps the CT-e's base and ICMS keeps its CST; one that types them over
// leaves the CST to the figures typed, as for a typed document (a 041 with ICMS typed is no 041).
TEST_F(ConhecimentosTransporte, AlteracaoNaTelaMantemOuLiberaOCst) {
    const struct {
        int numero;
        const char* icms;
        const char* base;  // typed on the screen
        const char* valor; // typed on the screen
        QVariant cst;      // stored after the change
    } casos[] = {
        {27111,
         "<ICMS20><CST>20</CST><pRedBC>40.00</pRedBC><vBC>740.74</vBC><pICMS>12.00</pICMS>"
         "<vICMS>88.89</vICMS></ICMS20>",
         "740,74", "88,89", QStringLiteral("020")},
        {27112, "<ICMS45><CST>41</CST></ICMS45>", "0,00", "0,00", QStringLiteral("041")},
        {27113, "<ICMS45><CST>41</CST></ICMS45>", "1234,56", "148,15", QVariant()},
        {27114,
         "<ICMS20><CST>20</CST><pRedBC>40.00</pRedBC><vBC>740.74</vBC><pICMS>12.00</pICMS>"
         "<vICMS>88.89</vICMS></ICMS20>",
         "740,74", "0,00", QVariant()},
    };
    for (const auto& c : casos) {
        const CTeTeste cte{.numero = c.numero};
        Grava(Arquivo(QStringLiteral("%1-cte.xml").arg(c.numero)),
              XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>", c.icms));
    }
    ASSERT_GT(ImportaXmlCTe(Todos()), 0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const QString chave = Chave({.numero = c.numero});
        int id = Ctc(QStringLiteral("ctc_id"), chave).toInt();
        DocumentoCTC d;
        ASSERT_TRUE(LeConhecimento(id, d));
        d.baseIcms = QString::fromLatin1(c.base);
        d.icms = QString::fromLatin1(c.valor);
        CampoCTC campo = CampoCTC::Nenhum;
        ASSERT_TRUE(ConfirmaConhecimento(d, id, campo));
        const QVariant cst = Ctc(QStringLiteral("ctc_cst"), chave);
        EXPECT_EQ(cst.isNull(), c.cst.isNull());
        if (!c.cst.isNull()) EXPECT_EQ(cst.toString().trimmed(), c.cst.toString());
    }
}

// The figures as they come are checked before anything is written, and a refusal names them: a base above
// the service's total (once stored with a negative "other" value), an ICMS above its base or not its base at
// its rate (500 on 100 at 12 % was taken without a word). A CT-e of a layout this program doesn't read is
// named by its version, not as a schema fault.
TEST_F(ConhecimentosTransporte, FigurasEVersaoDoCTeComoVemRecusadas) {
    const QByteArray icms45 = "<ICMS45><CST>40</CST></ICMS45>";
    const struct {
        int numero;
        QByteArray de, para;
        const char* mensagem;
    } casos[] = {
        {27121, icms45,
         "<ICMS00><CST>00</CST><vBC>2000.00</vBC><pICMS>12.00</pICMS><vICMS>240.00</vICMS></ICMS00>",
         "A base de cálculo do ICMS (2000,00) é maior que o valor total do serviço (1234,56)."},
        {27122, icms45,
         "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>500.00</vICMS></ICMS00>",
         "O valor do ICMS (500,00) é maior que a sua base de cálculo (100,00)."},
        {27123, icms45,
         "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>50.00</vICMS></ICMS00>",
         "O valor do ICMS (50,00) não é o da base de cálculo (100,00) à alíquota de 12,00% (12,00)."},
        {27124, "versao=\"4.00\"", "versao=\"3.00\"",
         "CT-e da versão 3.00 do leiaute: só a versão 4.00 é lida. Lance esse conhecimento pela digitação."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const CTeTeste cte{.numero = c.numero};
        const QString arquivo = Arquivo(QStringLiteral("%1-cte.xml").arg(c.numero));
        Grava(arquivo, XmlCTe(cte).replace(c.de, c.para));
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("Arquivos não importados:\r\r") + arquivo + u'\r' +
                                 QString::fromUtf8(c.mensagem));
        EXPECT_EQ(ImportaXmlCTe(arquivo), 0);
        ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
        EXPECT_EQ(Roteiro().Mostrados()[0].texto, QStringLiteral("Arquivos não importados:\r\r") + arquivo +
                                                      u'\r' + QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(Ctc(QStringLiteral("ctc_id"), Chave(cte)).isNull());
    }
    // A base that matches to the cent, after the document's own rounding, is taken.
    const CTeTeste certo{.numero = 27125};
    Grava(Arquivo(QStringLiteral("27125-cte.xml")),
          XmlCTe(certo).replace(icms45, "<ICMS00><CST>00</CST><vBC>83.37</vBC><pICMS>12.00</pICMS>"
                                        "<vICMS>10.01</vICMS></ICMS00>"));
    Roteiro().Limpa();
    EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("27125-cte.xml"))), 0);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// The freight's PIS/COFINS credit is taken on its value less the ICMS charged on it, as goods are (it was
// taken on the gross value): a CT-e of 1.234,56 with 148,15 of ICMS credits on 1.086,41.
TEST_F(ConhecimentosTransporte, CreditoDoFreteSemOIcmsComoOsProdutos) {
    const CTeTeste cte{.numero = 27131};
    Grava(
        Arquivo(QStringLiteral("27131-cte.xml")),
        XmlCTe(cte).replace("<ICMS45><CST>40</CST></ICMS45>",
                            "<ICMS00><CST>00</CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS>"
                            "</ICMS00>"));
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("27131-cte.xml"))), 0);
    const QString chave = Chave(cte);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("vl_bc_pis"), chave).toDouble(), 1086.41);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("vl_pis"), chave).toDouble(), 17.93);
    EXPECT_DOUBLE_EQ(Ctc(QStringLiteral("vl_cofins"), chave).toDouble(), 82.57);
}

// One rule for the credit base of goods and freight, by the document's date: the ICMS leaves it from 1 May
// 2023 (Lei 14.592/2023); a transfer takes no credit either way. The rates are the document's date's too:
// a freight of 2027 has no PIS/COFINS to credit (EC 132/2023, art. 126), which took 1,65 and 7,6 forever.
TEST_F(ConhecimentosTransporte, BaseDoCreditoDoFretePelaData) {
    const struct {
        const char* operacao;
        QDate data;
        double base, pis, cofins;
    } casos[] = {
        {"2 - Compra", QDate(2023, 4, 30), 1000, 16.5, 76},
        {"2 - Compra", QDate(2023, 5, 1), 880, 14.52, 66.88},
        {"0 - Venda", QDate(2026, 12, 31), 880, 14.52, 66.88},
        {"0 - Venda", QDate(2027, 1, 4), 880, 0, 0},
        {"2 - Compra", QDate(2039, 5, 2), 880, 0, 0},
        {"4 - Transferência", QDate(2039, 5, 2), 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.operacao) + " " + c.data.toString(Qt::ISODate).toStdString());
        const CreditoCTC r = CreditoDaOperacao(QString::fromUtf8(c.operacao), Moeda(1000), Moeda(120), c.data,
                                               RegrasCreditoCTCDaEmpresa(CNPJEmpresa, c.data));
        EXPECT_EQ(r.base, Moeda::DeDouble(c.base));
        EXPECT_EQ(r.vPis, Moeda::DeDouble(c.pis));
        EXPECT_EQ(r.vCofins, Moeda::DeDouble(c.cofins));
        EXPECT_EQ(IcmsForaDaBaseCredito(c.data), c.data >= QDate(2023, 5, 1));
    }
}

} // namespace
