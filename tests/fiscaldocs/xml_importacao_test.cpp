// An import's entry NF-e from its declaration: the DI group with the clearance and each item's addition as
// the DI screen keeps them, the import duty in its own group and out of vProd, and a declaration lacking
// what the schema requires refused in words before any XML.
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_importacao.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

namespace {

class XMLImportacao : public NotaXMLTeste {
protected:
    void SetUp() override {
        NotaXMLTeste::SetUp();
        ExecutaTeste("insert into CLIENTE(P_ID,P_NOME,P_PAIS)values(82,'EXPORTADOR CHINES','CHINA')");
    }
    // A calculated declaration with its clearance: `desembaraco` the columns after DI_SITUACAO.
    static void Declaracao(int di, const char* numero, const char* desembaraco) {
        ExecutaTeste(QStringLiteral("insert into DI(DI_ID,DI_NUMERO,DI_DATA,DI_SITUACAO,DI_LOCAL_DESEMB,"
                                    "DI_UF_DESEMB,DI_DATA_DESEMB,DI_VIA_TRANSP,DI_AFRMM,DI_INTERMEDIO,"
                                    "DI_CNPJ_ADQUIRENTE,DI_UF_ADQUIRENTE)values(%1,'%2','2024-02-26','F',%3)")
                         .arg(di)
                         .arg(QLatin1String(numero), QLatin1String(desembaraco)));
    }
    static void Adicao(int ad, int di, int numero, const char* ii, const char* fabricante,
                       const char* desconto = "0", const char* drawback = "null") {
        ExecutaTeste(QStringLiteral("insert into DI_ADICAO(AD_ID,DI_ID,AD_NUMERO,P_ID,AD_NCM,AD_II,AD_IPI,"
                                    "AD_FABRICANTE,AD_DESCONTO,AD_DRAWBACK)values(%1,%2,%3,82,94036000,%4,0,"
                                    "%5,%6,%7)")
                         .arg(ad)
                         .arg(di)
                         .arg(numero)
                         .arg(QLatin1String(ii), QLatin1String(fabricante), QLatin1String(desconto),
                              QLatin1String(drawback)));
    }
    static void ItemDI(int dii, int ad, const char* mat) {
        ExecutaTeste(QStringLiteral("insert into DI_ITEM(DII_ID,AD_ID,MAT_ID,DII_QUANT,DII_VUCV)values(%1,%2,"
                                    "'%3',1,1)")
                         .arg(dii)
                         .arg(ad)
                         .arg(QLatin1String(mat)));
    }
    // The entry note of the import, its total the lines' (no IPI, no ICMS in these).
    static void NotaImportacao(int not_id, const char* di, const char* total) {
        Nota(not_id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,P_ID,NOT_DI,"
             "NOT_DATA_DI,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,101,3102,3,'E',82,'%2','2024-02-26',%3,%3")
                 .arg(not_id)
                 .arg(QLatin1String(di), QLatin1String(total)));
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_UF='EX' where NOT_ID=%1").arg(not_id));
        Destinatario(not_id, "", "ISENTO", "Xangai", "DEST_CPAIS", "1600");
    }
    static void ItemNota(int itn, int not_id, const char* mat, double quant, double preco, int cfop,
                         int dii) {
        Item(itn, not_id, QLatin1String(mat), quant, preco, cfop, "100", "DII_ID", QString::number(dii));
    }
    static QString Det(const QString& xml, int n) {
        const QString abre = QStringLiteral("<det nItem=\"%1\">").arg(n);
        const qsizetype de = xml.indexOf(abre);
        return de < 0 ? QString() : xml.mid(de, xml.indexOf(QStringLiteral("</det>"), de) - de);
    }
};

// DI 24/1234567-8 by sea (AFRMM 250,00), two additions: the first (II 10 %) with two items, the second
// (II 16 %, discount 15,00, drawback act 20240001234) with one bought by weight. Each item's price is the
// declaration's unit value, which holds the duty: value = customs value × (1 + II rate).
TEST_F(XMLImportacao, DuasAdicoesTresItensPorMar) {
    Declaracao(1, "24/1234567-8", "'PORTO DE SALVADOR','BA','2024-03-01',1,250,1,null,null");
    Adicao(11, 1, 1, "10", "'FAB-CN-01'");
    Adicao(12, 1, 2, "16", "'FAB-CN-02'", "15", "'20240001234'");
    for (const char* mat : {"PA", "PB", "PC"})
        Produto(QLatin1String(mat), "94036000");
    ItemDI(101, 11, "PA");
    ItemDI(102, 11, "PB");
    ItemDI(103, 12, "PC");
    NotaImportacao(7, "24/1234567-8", "1846.65");
    ItemNota(71, 7, "PA", 10, 110, 3102, 101);
    ItemNota(72, 7, "PB", 3, 55.55, 3102, 102);
    ItemNota(73, 7, "PC", 2.5, 232, 3127, 103);

    ASSERT_EQ(FalhaDeclaracaoNota(7).toStdString(), "");
    const QString xml = Monta(7);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
    EXPECT_EQ(VNFDifereDaSoma(xml).toStdString(), "");

    struct Esperado {
        int det;
        const char *nAdicao, *nSeqAdic, *cFabricante, *vDescDI, *nDraw;
        const char *vUnCom, *vProd, *vBC, *vII;
    };
    const Esperado esperados[] = {
        // II 10 %: 1.100,00 ÷ 1,10 = 1.000,00 customs value (MOC 4.00 P02 vBC, I11 vProd), duty 100,00 (P04)
        {1, "1", "1", "FAB-CN-01", nullptr, nullptr, "100.0000000000", "1000.00", "1000.00", "100.00"},
        // 3 × 55,55 = 166,65 ÷ 1,10 = 151,50, duty 15,15; the addition's second item (I26 nSeqAdic)
        {2, "1", "2", "FAB-CN-01", nullptr, nullptr, "50.5000000000", "151.50", "151.50", "15.15"},
        // 2,5 × 232 = 580,00 ÷ 1,16 = 500,00, duty 80,00; the discount and the drawback act of its
        // addition (I28 vDescDI, I29 nDraw)
        {3, "2", "1", "FAB-CN-02", "15.00", "20240001234", "200.0000000000", "500.00", "500.00", "80.00"},
    };
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.det);
        const QString det = Det(xml, e.det);
        // I19-I24: the declaration's own clearance on every item
        EXPECT_EQ(Valor(det, "nDI"), QStringLiteral("2412345678"));
        EXPECT_EQ(Valor(det, "dDI"), QStringLiteral("2024-02-26"));
        EXPECT_EQ(Valor(det, "xLocDesemb"), QStringLiteral("PORTO DE SALVADOR"));
        EXPECT_EQ(Valor(det, "UFDesemb"), QStringLiteral("BA"));
        EXPECT_EQ(Valor(det, "dDesemb"), QStringLiteral("2024-03-01"));
        EXPECT_EQ(Valor(det, "tpViaTransp"), QStringLiteral("1"));
        // I23a: the maritime route states its AFRMM
        EXPECT_EQ(Valor(det, "vAFRMM"), QStringLiteral("250.00"));
        EXPECT_EQ(Valor(det, "tpIntermedio"), QStringLiteral("1"));
        EXPECT_EQ(Conta(det, "UFTerceiro"), 0);
        // I24 cExportador: the addition's supplier as the company codes it
        EXPECT_EQ(Valor(det, "cExportador"), QStringLiteral("82"));
        EXPECT_EQ(Valor(det, "nAdicao"), QLatin1String(e.nAdicao));
        EXPECT_EQ(Valor(det, "nSeqAdic"), QLatin1String(e.nSeqAdic));
        EXPECT_EQ(Valor(det, "cFabricante"), QLatin1String(e.cFabricante));
        EXPECT_EQ(Conta(det, "vDescDI"), e.vDescDI ? 1 : 0);
        if (e.vDescDI) EXPECT_EQ(Valor(det, "vDescDI"), QLatin1String(e.vDescDI));
        // no act kept, no nDraw: it was "1" on every 3127 item
        EXPECT_EQ(Conta(det, "nDraw"), e.nDraw ? 1 : 0);
        if (e.nDraw) EXPECT_EQ(Valor(det, "nDraw"), QLatin1String(e.nDraw));
        EXPECT_EQ(Valor(det, "vUnCom"), QLatin1String(e.vUnCom));
        EXPECT_EQ(Valor(det, "vProd"), QLatin1String(e.vProd));
        EXPECT_EQ(Valor(det, "vBC", "II"), QLatin1String(e.vBC));
        EXPECT_EQ(Valor(det, "vII", "II"), QLatin1String(e.vII));
        EXPECT_EQ(Valor(det, "vIOF", "II"), QStringLiteral("0.00"));
    }
    // W07 vProd the items' customs values, W11 vII their duties; W16 vNF adds vII back: the note's total
    EXPECT_EQ(Valor(xml, "vProd", "ICMSTot"), QStringLiteral("1651.50"));
    EXPECT_EQ(Valor(xml, "vII", "ICMSTot"), QStringLiteral("195.15"));
    EXPECT_EQ(Valor(xml, "vNF", "ICMSTot"), QStringLiteral("1846.65"));

    // the printed form shows what the document states: the lines at their customs value, the duty apart
    DadosDanfe d;
    ASSERT_TRUE(MontaDadosDanfe(7, true, false, d));
    EXPECT_EQ(d.Parametro("vProd_Icmstot"), QStringLiteral("1651,50"));
    EXPECT_EQ(d.Parametro("vII_Icmstot"), QStringLiteral("195,15"));
    EXPECT_EQ(d.Parametro("vNF_Icmstot"), QStringLiteral("1846,65"));
    const QString linhas = d.corpo.join(u'\n');
    for (const char* valor : {" 1000,00", " 151,50", " 500,00"})
        EXPECT_TRUE(linhas.contains(QLatin1String(valor))) << valor << '\n' << linhas.toStdString();
    EXPECT_FALSE(linhas.contains(QLatin1String("1100,00"))) << linhas.toStdString();
}

// DI 24/7654321-0 by road through Uruguaiana (RS), imported on behalf of a third party: no AFRMM, the
// acquirer's CNPJ and state (MOC 4.00 I23b-I23d).
TEST_F(XMLImportacao, PorEstradaPorContaEOrdem) {
    Declaracao(2, "24/7654321-0", "'URUGUAIANA','RS','2024-03-02',7,0,2,'11222333000181','SP'");
    Adicao(21, 2, 1, "0", "'FAB-UY'");
    Produto("PD", "94036000");
    ItemDI(201, 21, "PD");
    NotaImportacao(8, "24/7654321-0", "300");
    ItemNota(81, 8, "PD", 3, 100, 3102, 201);

    const QString xml = Monta(8);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Valor(xml, "nDI"), QStringLiteral("2476543210"));
    EXPECT_EQ(Valor(xml, "xLocDesemb"), QStringLiteral("URUGUAIANA"));
    EXPECT_EQ(Valor(xml, "UFDesemb"), QStringLiteral("RS"));
    EXPECT_EQ(Valor(xml, "tpViaTransp"), QStringLiteral("7"));
    // I23a: only the maritime route has an AFRMM
    EXPECT_EQ(Conta(xml, "vAFRMM"), 0);
    EXPECT_EQ(Valor(xml, "tpIntermedio"), QStringLiteral("2"));
    EXPECT_EQ(Valor(xml, "CNPJ", "DI"), QStringLiteral("11222333000181"));
    EXPECT_EQ(Valor(xml, "UFTerceiro"), QStringLiteral("SP"));
    // no duty rate: the whole line is the customs value, vII 0
    EXPECT_EQ(Valor(xml, "vProd", "prod"), QStringLiteral("300.00"));
    EXPECT_EQ(Valor(xml, "vBC", "II"), QStringLiteral("300.00"));
    EXPECT_EQ(Valor(xml, "vII", "ICMSTot"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(xml, "vNF"), QStringLiteral("300.00"));
}

// What the schema or the MOC's rules require and the declaration lacks is told, naming it, before any
// XML is made (and, on the note screen, before the note is numbered).
TEST_F(XMLImportacao, DeclaracaoIncompletaRecusadaEmPalavras) {
    struct Caso {
        const char* oque;
        const char* desembaraco;
        const char* fabricante;
        bool vinculado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"sem AFRMM por mar", "'PORTO DE SANTOS','SP','2024-03-01',1,0,1,null,null", "'F'", true,
         "o valor do AFRMM da via marítima"},
        {"sem local", "null,'SP','2024-03-01',7,0,1,null,null", "'F'", true, "o local do desembaraço"},
        {"UF exterior", "'SANTOS','EX','2024-03-01',7,0,1,null,null", "'F'", true, "a UF do desembaraço"},
        {"sem data de desembaraço", "'SANTOS','SP',null,7,0,1,null,null", "'F'", true,
         "a data do desembaraço"},
        {"sem via", "'SANTOS','SP','2024-03-01',null,0,1,null,null", "'F'", true, "a via de transporte"},
        {"por encomenda sem CNPJ", "'SANTOS','SP','2024-03-01',7,0,3,null,'SP'", "'F'", true,
         "o CNPJ do adquirente ou encomendante"},
        {"sem fabricante", "'SANTOS','SP','2024-03-01',7,0,1,null,null", "null", true,
         "o fabricante da adição 1"},
        {"ítem digitado", "'SANTOS','SP','2024-03-01',7,0,1,null,null", "'F'", false,
         "o ítem PE não veio de uma adição de DI"},
    };
    Produto("PE", "94036000");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        Declaracao(3, "24/1111111-1", c.desembaraco);
        Adicao(31, 3, 1, "10", c.fabricante);
        ItemDI(301, 31, "PE");
        NotaImportacao(9, "24/1111111-1", "110");
        ItemNota(91, 9, "PE", 1, 110, 3102, c.vinculado ? 301 : 999);

        const QString mensagem = QString::fromUtf8(c.mensagem);
        const QString falha = FalhaDeclaracaoNota(9);
        EXPECT_TRUE(falha.contains(mensagem)) << falha.toStdString();
        EXPECT_TRUE(falha.contains(QLatin1String("tela da DI"))) << falha.toStdString();
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(mensagem);
        QStringList linhas;
        int amb = 0;
        QString chave;
        EXPECT_FALSE(TModNotaClass::MontaXML(9, linhas, amb, chave));
        EXPECT_FALSE(Roteiro().Pendentes());

        for (const char* t : {"ITEMNS", "NOTAS_DEST", "NOTAS", "DI_ITEM", "DI_ADICAO", "DI"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    }
}

} // namespace
