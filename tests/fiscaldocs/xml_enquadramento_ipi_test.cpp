// The IPI's legal enquadramento code (cEnq) of an NF-e item: the one the item keeps, checked against its
// CST before the note is numbered.
#include "fiscaldocs/xml_nota.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"

namespace {

class EnquadramentoIpi : public NotaXMLTeste {};

// A sale in Bahia of 05/03/2024, one item of R$ 100,00 each. By hand, NT 2015.002 (the RFB's table of the
// legal enquadramento codes of the IPI, rejections 387 and 388), in force for that date: CST 02/52
// (isenção) states a code of 301 to 399, 04/54 (imunidade) of 001 to 099, 05/55 (suspensão) of 101 to
// 199; any other CST states 999 (or a reduction's code). It was always 999, which the authority refuses
// for an isenção, an imunidade or a suspensão.
TEST_F(EnquadramentoIpi, CodigoGuardadoNaFaixaDoCst) {
    Produto("PE1", "9403.60.00");
    const struct {
        const char* cstIpi;
        const char* guardado; // CENQ_IPI, "" for none
        double vIpi;          // at 10 %, only for the taxed CST
        const char* cEnq;     // O06 as stated; "" when the note is refused before its number
        const char* recusa;   // what the refusal names
    } casos[] = {
        // 50 is taxed: 999
        {"50", "", 10, "999", ""},
        // 52 isenção with 302 kept: 302, inside 301-399
        {"52", "302", 0, "302", ""},
        // 54 imunidade with 001 kept: 001, inside 001-099
        {"54", "001", 0, "001", ""},
        // 55 suspensão with 101 kept: 101, inside 101-199
        {"55", "101", 0, "101", ""},
        // 53 not taxed: 999
        {"53", "", 0, "999", ""},
        // the groups' codes missing or out of range
        {"52", "", 0, "",
         "O CST do IPI 52 (isenção) pede um código de enquadramento legal de 301 a 399, e "
         "o ítem não tem nenhum."},
        {"54", "302", 0, "", "de 001 a 099, e o ítem tem 302."},
        {"55", "999", 0, "", "de 101 a 199, e o ítem tem 999."},
        // an isenção's code on a taxed item
        {"50", "301", 10, "", "pede o código de enquadramento legal 999 ou um de redução (601 a 699)"},
    };
    int id = 150;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cstIpi) + " " + c.guardado);
        ++id;
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VIPI,"
             "NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',100,%2,%3").arg(id).arg(c.vIpi).arg(100 + c.vIpi));
        Destinatario(id, "11222333000181", "47615845", "Salvador");
        Item(id * 10 + 1, id, "PE1", 1, 100, 5102, "000", "CST_IPI,CENQ_IPI,MAT_IPI,ITN_VIPI,ITN_BC_IPI",
             QStringLiteral("'%1','%2',%3,%4,%5")
                 .arg(QLatin1String(c.cstIpi), QLatin1String(c.guardado))
                 .arg(c.vIpi > 0 ? 10 : 0)
                 .arg(c.vIpi)
                 .arg(c.vIpi > 0 ? 100 : 0));
        const QString falta = FaltaEnquadramentoIpiNosItens(LeItensNotaXML(id));
        if (*c.recusa) {
            EXPECT_TRUE(falta.contains(QString::fromUtf8(c.recusa))) << falta.toStdString();
            EXPECT_TRUE(falta.contains(QStringLiteral("PE1 - PRODUTO PE1 DESCRIÇÃO: ")))
                << falta.toStdString();
            EXPECT_TRUE(falta.contains(QStringLiteral("Informe o enquadramento legal do IPI nos impostos")))
                << falta.toStdString();
            continue;
        }
        EXPECT_EQ(falta.toStdString(), "");
        const QString xml = Monta(id);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "cEnq", "IPI"), QLatin1String(c.cEnq));
        EXPECT_EQ(Valor(xml, "CST", "IPI"), QLatin1String(c.cstIpi));
    }
}

// An item that keeps no CST states the one its rate and NCM give: no rate and no zero of the TIPI is an
// exempt exit, 52, which wants its code as well.
TEST_F(EnquadramentoIpi, CstDadoPelaRegraTambemPedeCodigo) {
    Produto("PE2", "9403.60.00");
    Nota(170,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','55',1,170,201,5102,1,'S',100,100");
    Destinatario(170, "11222333000181", "47615845", "Salvador");
    Item(1701, 170, "PE2", 1, 100, 5102, "000");
    EXPECT_TRUE(FaltaEnquadramentoIpiNosItens(LeItensNotaXML(170))
                    .contains(QStringLiteral("O CST do IPI 52 (isenção)")));
    ExecutaTeste("update ITEMNS set CENQ_IPI='399' where ITN_ID=1701");
    EXPECT_EQ(FaltaEnquadramentoIpiNosItens(LeItensNotaXML(170)).toStdString(), "");
    const QString xml = Monta(170);
    EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
    EXPECT_EQ(Valor(xml, "cEnq", "IPI"), QStringLiteral("399"));
}

} // namespace
