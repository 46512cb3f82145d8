// PIS/COFINS by the company's "Regime de Apuração", from the items' computation into a valid note XML.
#include "taxrules/piscofins_itens.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <memory>
#include <string_view>

namespace {

class PisCofinsNoXML : public NotaXMLTeste {
protected:
    // A sale in the state, one item of 2 × 100, its PIS/COFINS computed and summed into the note as the
    // item editor does.
    static QString VendaCalculada(int not_id) {
        Nota(not_id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',200,36,200,200").arg(300 + not_id));
        Destinatario(not_id, "11222333000181", "47615845", "Salvador");
        Item(not_id * 10 + 1, not_id, "P1", 2, 100, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS",
             "18,200,36");
        return Calculada(not_id);
    }
    // The note's PIS/COFINS computed and summed into it as the item editor does, and its XML.
    static QString Calculada(int not_id) {
        TdmoB::Define_Pis_Cof_NF(not_id);
        ExecutaTeste(
            QStringLiteral("update NOTAS set NOT_VPIS=(select sum(PIS_VALOR) from ITEMNS where NOT_ID=%1),"
                           "NOT_VCOFINS=(select sum(COF_VALOR) from ITEMNS where NOT_ID=%1) "
                           "where NOT_ID=%1")
                .arg(not_id));
        return Monta(not_id);
    }
    // The PIS/COFINS situation of P2's sale as the product screen keeps it (nature 123); empty, none.
    static void SituacaoDeP2(const char* cst) {
        ExecutaTeste(
            QStringLiteral("update MATERIAIS set MAT_CST_PIS_COFINS=%1,MAT_NAT_REC=%2 where MAT_ID='P2'")
                .arg(*cst ? QStringLiteral("'%1'").arg(QLatin1String(cst)) : QStringLiteral("null"),
                     *cst ? QStringLiteral("'123'") : QStringLiteral("null")));
    }
};

// The rates of the regime kept for the note's year (Lei 9.718/1998 arts. 4º and 8º for the cumulative, Lei
// 10.637/2002 and 10.833/2003 art. 2º otherwise), whatever today's "Regime de Apuração".
TEST_F(PisCofinsNoXML, LucroPresumidoSaiComAliquotasCumulativas) {
    Produto("P1", "9403.60.00");
    struct Caso {
        const char* regime; // CONFIG.REAL_PRESUMIDO
        bool cumulativo;    // the regime kept for the year
        bool interruptor;   // RegraPisCofinsCumulativo
        const char *pPis, *vPis, *pCofins, *vCofins;
    } casos[] = {
        {"'R'", false, false, "1.65", "3.30", "7.60", "15.20"},
        {"'P'", true, false, "0.65", "1.30", "3.00", "6.00"},
        {"null", true, false, "0.65", "1.30", "3.00", "6.00"},
        {"'R'", false, true, "0.65", "1.30", "3.00", "6.00"},
        {"'P'", false, false, "1.65", "3.30", "7.60", "15.20"},
        {"'R'", true, false, "0.65", "1.30", "3.00", "6.00"},
    };
    int nota = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.regime) + (c.cumulativo ? " cumulativo" : "") +
                     (c.interruptor ? " com interruptor" : ""));
        const auto interruptor =
            c.interruptor ? std::make_unique<InterruptorTeste>("RegraPisCofinsCumulativo", CnpjTeste)
                          : nullptr;
        const RegimeContribuicoesTeste ano(c.cumulativo);
        ExecutaTeste(QStringLiteral("update CONFIG set REAL_PRESUMIDO=%1").arg(QLatin1String(c.regime)));
        const QString xml = VendaCalculada(nota++);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
        EXPECT_EQ(Valor(xml, "CST", "PISAliq"), "01");
        EXPECT_EQ(Valor(xml, "vBC", "PISAliq"), "200.00");
        EXPECT_EQ(Valor(xml, "pPIS", "PISAliq"), QLatin1String(c.pPis));
        EXPECT_EQ(Valor(xml, "vPIS", "PISAliq"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "pCOFINS", "COFINSAliq"), QLatin1String(c.pCofins));
        EXPECT_EQ(Valor(xml, "vCOFINS", "COFINSAliq"), QLatin1String(c.vCofins));
        EXPECT_EQ(Valor(xml, "vPIS", "ICMSTot"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vCOFINS", "ICMSTot"), QLatin1String(c.vCofins));
    }
}

TEST_F(PisCofinsNoXML, ComplementoSemItensPelaAliquotaDoRegime) {
    struct Caso {
        const char* regime;
        const char *vBC, *pPis, *vPis;
    } casos[] = {{"'R'", "100.00", "1.65", "1.65"}, {"'P'", "100.00", "0.65", "0.65"}};
    int nota = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regime);
        // the Lucro Presumido's years are cumulative (Lei 10.637/2002 art. 8º II)
        const RegimeContribuicoesTeste ano(std::string_view(c.regime) != "'R'");
        ExecutaTeste(QStringLiteral("update CONFIG set REAL_PRESUMIDO=%1").arg(QLatin1String(c.regime)));
        // a price complement of 100,00 without ICMS: the revenue is the base, at the regime's rates (the
        // values typed, nothing here, don't make it)
        Nota(nota,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_NCM_SEM_ITEM,"
             "NOT_BC_ICMS,NOT_V_ICMS,NOT_VP,NOT_VPIS,NOT_VCOFINS,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',94036000,0,0,100,0,0,100").arg(400 + nota));
        Destinatario(nota, "11222333000181", "47615845", "Salvador");
        // the note it completes (rejection 254)
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_NFREF(REF_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO,NOT_ID)values(%1,"
                           "'CHV',null,'29240212345678000195550010000009991000000019',%1)")
                .arg(nota));
        const QString xml = Monta(nota++);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "vBC", "PISAliq"), QLatin1String(c.vBC));
        EXPECT_EQ(Valor(xml, "pPIS", "PISAliq"), QLatin1String(c.pPis));
        EXPECT_EQ(Valor(xml, "vPIS", "PISAliq"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vPIS", "ICMSTot"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vBC", "COFINSAliq"), QLatin1String(c.vBC));
    }
}

// Goods whose sale the law takes out of PIS/COFINS by their own situation, kept in the product registry,
// beside a taxed table (2 × 100,00) on an NF-e of a company of the non-cumulative regime: on a
// taxed sale (the CFOP's 01) they go out in the untaxed group of their CST, with no base, rate or value, and
// the totals leave them out (MOC 7.0 Q04/S04, W13/W14); an operation of a CST of its own keeps it. They went
// out as CST 01 at 1,65 % and 7,6 %.
TEST_F(PisCofinsNoXML, MercadoriaSemContribuicaoPeloCadastroNoGrupoDoSeuCst) {
    ExecutaTeste("update CONFIG set REAL_PRESUMIDO='R'");
    Produto("P1", "9403.60.00");
    Produto("P2", "1006.30.21");
    const struct {
        const char* cstProduto; // the registry's situation; empty: the operation's
        int cfop;               // the goods' item
        const char *grupo, *cst, *vPis, *vCofins;
    } casos[] = {
        // Lei 10.637/2002 and 10.833/2003 art. 2º: 1,65 % and 7,6 % of 200,00 and of 100,00
        {"", 5102, "PISAliq", "01", "4.95", "22.80"},
        // the goods' zero rate or monophase resale: only the table's 3,30 and 15,20
        {"06", 5102, "PISNT", "06", "3.30", "15.20"},
        {"04", 5102, "PISNT", "04", "3.30", "15.20"},
        // a bonus shipment is not a sale (CFOP 5.910): other exit operations, 49, whatever the goods
        {"06", 5910, "PISOutr", "49", "3.30", "15.20"},
    };
    int nota = 40;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cstProduto) + " " + std::to_string(c.cfop));
        SituacaoDeP2(c.cstProduto);
        Nota(nota,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',200,36,300,300").arg(300 + nota));
        Destinatario(nota, "11222333000181", "47615845", "Salvador");
        Item(nota * 10 + 1, nota, "P1", 2, 100, 5102, "000", "ITN_ICMS,ITN_BC_ICMS,ITN_VICMS", "18,200,36");
        Item(nota * 10 + 2, nota, "P2", 1, 100, c.cfop, "040");
        const QString xml = Calculada(nota++);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(TotaisDiferemDosItens(xml).toStdString(), "");
        EXPECT_EQ(Valor(xml, "vPIS", "PISAliq"), QStringLiteral("3.30"));
        const QString det2 = xml.section(QStringLiteral("<det nItem=\"2\">"), 1);
        EXPECT_EQ(Valor(det2, "CST", QLatin1String(c.grupo)), QLatin1String(c.cst)) << det2.toStdString();
        EXPECT_EQ(Valor(det2, "CST", QString(QLatin1String(c.grupo)).replace("PIS", "COFINS")),
                  QLatin1String(c.cst));
        EXPECT_EQ(Valor(xml, "vPIS", "ICMSTot"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vCOFINS", "ICMSTot"), QLatin1String(c.vCofins));
    }
    SituacaoDeP2("");
}

// The entry of goods whose sale the law takes out of PIS/COFINS (one item of 100,00, no ICMS, on an NF-e of
// the company of the non-cumulative regime): neither their sale's return nor their purchase gives a credit,
// no contribution having been paid on them; the entry goes as the acquisition without credit of its kind
// (table 4.3.3) in PISOutr with nothing to recover. They went in as CST 56 at 1,65 % and 7,6 %.
TEST_F(PisCofinsNoXML, EntradaDeMercadoriaSemContribuicaoNaoTomaCredito) {
    ExecutaTeste("update CONFIG set REAL_PRESUMIDO='R'");
    Produto("P2", "1006.30.21");
    const struct {
        const char* cstProduto; // the registry's situation; empty: the operation's
        int cfop;
        const char *cst, *vBC, *vPis, *vCofins;
    } casos[] = {
        // Lei 10.637/2002 art. 3º VIII: the return of a taxed sale, a credit of 1,65 % and 7,6 % of 100,00
        {"", 1202, "56", "100.00", "1.65", "7.60"},
        // art. 3º VIII: only a taxed sale's return gives credit; 73 acquisition at zero rate
        {"06", 1202, "73", "0.00", "0.00", "0.00"},
        // art. 3º I b: no credit on monophase goods bought for resale; 70 acquisition without credit
        {"04", 1202, "70", "0.00", "0.00", "0.00"},
        // art. 3º §2º II: no credit on goods bought without contribution; 73 zero rate, 71 exemption
        {"06", 1102, "73", "0.00", "0.00", "0.00"},
        {"07", 2102, "71", "0.00", "0.00", "0.00"},
    };
    int nota = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cstProduto) + " " + std::to_string(c.cfop));
        SituacaoDeP2(c.cstProduto);
        Nota(nota,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_BC_ICMS,"
             "NOT_V_ICMS,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,101,%2,1,'E',0,0,100,100").arg(300 + nota).arg(c.cfop));
        Destinatario(nota, "11222333000181", "47615845", "Salvador");
        Item(nota * 10 + 1, nota, "P2", 1, 100, c.cfop, "040");
        const QString xml = Calculada(nota++);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "CST", "PISOutr"), QLatin1String(c.cst)) << xml.toStdString();
        EXPECT_EQ(Valor(xml, "CST", "COFINSOutr"), QLatin1String(c.cst));
        EXPECT_EQ(Valor(xml, "vBC", "PISOutr"), QLatin1String(c.vBC));
        EXPECT_EQ(Valor(xml, "vPIS", "PISOutr"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vCOFINS", "COFINSOutr"), QLatin1String(c.vCofins));
        EXPECT_EQ(Valor(xml, "vPIS", "ICMSTot"), QLatin1String(c.vPis));
        EXPECT_EQ(Valor(xml, "vCOFINS", "ICMSTot"), QLatin1String(c.vCofins));
    }
    SituacaoDeP2("");
}

} // namespace
