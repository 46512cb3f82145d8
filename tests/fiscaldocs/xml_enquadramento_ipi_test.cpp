// The IPI's legal enquadramento code (cEnq) of an NF-e item: the one the item keeps, checked against its
// CST before the note is numbered.
#include "core/varglobal.h"
#include "fiscaldocs/xml_nota.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"
#include "tests/support/banco_teste.h"

#include <QRegularExpression>

namespace {

class EnquadramentoIpi : public NotaXMLTeste {
protected:
    void TearDown() override {
        // other tests of this binary run on a TIPI never loaded
        ExecutaTeste("delete from TA_TIPI");
        NotaXMLTeste::TearDown();
    }
};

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

// A company that makes goods (PRO_INDUSTRIAL other than "N") states the IPI of every item; an item that keeps
// no CST and bears no IPI states the one its operation and the TIPI give. Notes of 05/03/2024 in Bahia, one
// item of R$ 100,00 without IPI; the TIPI loaded with 9403.60.00 at 5 %, 7318.15.00 at 0 and 0101.21.00
// "NT". Each expected value by hand:
TEST_F(EnquadramentoIpi, SituacaoDadaPelaOperacaoEPelaTipi) {
    ExecutaTeste("delete from TA_TIPI");
    ExecutaTeste("insert into TA_TIPI(NCM,IPI,TEXTO)values('94036000',5,'94036000;5')");
    ExecutaTeste("insert into TA_TIPI(NCM,IPI,TEXTO)values('73181500',0,'73181500;0')");
    ExecutaTeste("insert into TA_TIPI(NCM,IPI,TEXTO)values('01012100',null,'01012100;NT')");
    const struct {
        int cfop;
        const char* ncm;
        const char* cst;  // O09 as stated
        const char* cEnq; // O06 as stated
        const char* regra;
    } casos[] = {
        {5901, "9403.60.00", "55", "108",
         "RIPI art. 43 VI: remessa para industrialização por encomenda sai com suspensão; NT 2015.002: 108"},
        {5924, "9403.60.00", "55", "108",
         "RIPI art. 43 VI: a mesma remessa por conta e ordem do adquirente; NT 2015.002: 108"},
        {5902, "9403.60.00", "55", "109",
         "RIPI art. 43 VII: o industrializado por encomenda volta ao encomendante; NT 2015.002: 109"},
        // the charge of the processing goes back with the product it made, to the same establishment
        {5124, "9403.60.00", "55", "109",
         "RIPI art. 43 VII: o produto industrializado por encomenda, com o serviço e os materiais do "
         "industrializador, volta ao estabelecimento de origem; NT 2015.002: 109"},
        {6125, "9403.60.00", "55", "109",
         "RIPI art. 43 VII: a mesma industrialização, a mercadoria sem transitar pelo adquirente; NT "
         "2015.002: "
         "109"},
        {5915, "9403.60.00", "55", "108",
         "RIPI art. 43 VI: remessa para conserto, que volta ao remetente; NT 2015.002: 108 (115 é o XIII, "
         "partes e peças do reparo em garantia)"},
        {5905, "9403.60.00", "55", "103",
         "RIPI art. 43 III: remessa a depósito fechado ou armazém-geral; NT 2015.002: 103"},
        {5914, "9403.60.00", "55", "102", "RIPI art. 43 II: remessa a exposição ou feira; NT 2015.002: 102"},
        {5102, "0101.21.00", "53", "999",
         "TIPI \"NT\": fora do campo do IPI, saída não tributada (MOC O09: 53), sem código de grupo: 999"},
        {5901, "0101.21.00", "53", "999", "TIPI \"NT\": nada a suspender num produto fora do campo do IPI"},
        {5102, "7318.15.00", "51", "999", "TIPI alíquota 0: saída tributada à alíquota zero (MOC O09: 51)"},
        // the registry keeping the NCM as the table does, digits only, and with the blanks of its column
        {5102, "73181500", "51", "999", "TIPI alíquota 0, o NCM cadastrado só com dígitos"},
        {5102, "01012100  ", "53", "999", "TIPI \"NT\", o NCM cadastrado com brancos ao fim"},
        {5901, "94036000", "55", "108", "RIPI art. 43 VI, o NCM cadastrado só com dígitos"},
        {5102, "7318-15-00", "51", "999", "TIPI alíquota 0, o NCM cadastrado com outros separadores"},
    };
    int id = 180;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.cfop) + " " + c.ncm + ": " + c.regra);
        ++id;
        const QString produto = QStringLiteral("PS%1").arg(id);
        Produto(produto, QLatin1String(c.ncm));
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,%2,1,'S',100,100").arg(id).arg(c.cfop));
        Destinatario(id, "11222333000181", "47615845", "Salvador");
        Item(id * 10 + 1, id, produto, 1, 100, c.cfop, "050");
        EXPECT_EQ(FaltaNcmTipiNosItens(LeItensNotaXML(id)).toStdString(), "");
        EXPECT_EQ(FaltaEnquadramentoIpiNosItens(LeItensNotaXML(id)).toStdString(), "");
        const QString xml = Monta(id);
        EXPECT_EQ(ErrosSchema(xml).toStdString(), "") << xml.toStdString();
        EXPECT_EQ(Valor(xml, "CST", "IPI"), QLatin1String(c.cst));
        EXPECT_EQ(Valor(xml, "cEnq", "IPI"), QLatin1String(c.cEnq));
    }
}

// What the confirmation checks and the XML read of a note is read once for it, whatever its items: a note of
// five items, each its product with an NCM of its own in the TIPI and under substitution without a CEST,
// reads as many statements as a note of one.
TEST_F(EnquadramentoIpi, LeiturasDaNotaNaoCrescemComOsItens) {
    ExecutaTeste("delete from TA_TIPI");
    const auto nota = [this](int id, int itens) {
        Nota(id,
             "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
             QStringLiteral("'4','55',1,%1,201,5102,1,'S',%2,%2").arg(id).arg(100 * itens));
        Destinatario(id, "11222333000181", "47615845", "Salvador");
        for (int i = 1; i <= itens; ++i) {
            const QString produto = QStringLiteral("PL%1").arg(id * 10 + i);
            const QString ncm = QStringLiteral("731815%1").arg(id % 10 * 10 + i, 2, 10, QLatin1Char('0'));
            ExecutaTeste(QStringLiteral("insert into TA_TIPI(NCM,IPI,TEXTO)values('%1',0,'%1;0')").arg(ncm));
            Produto(produto, ncm);
            Item(id * 10 + i, id, produto, 1, 100, 5102, "010");
        }
    };
    nota(201, 1);
    nota(202, 5);
    const auto leituras = [this](int id) {
        IniciaLogSQLTeste(*Bdfb);
        const ItensNotaXML itens = LeItensNotaXML(id);
        EXPECT_EQ(FaltaCestNosItens(itens).toStdString(), "");
        EXPECT_EQ(FaltaNcmTipiNosItens(itens).toStdString(), "");
        EXPECT_EQ(FaltaEnquadramentoIpiNosItens(itens).toStdString(), "");
        const QString xml = Monta(id);
        const QStringList log = LinhasLogSQLTeste();
        EncerraLogSQLTeste(*Bdfb);
        EXPECT_EQ(Conta(xml, "det"), static_cast<int>(itens.produtos.size()));
        return log.filter(
            QRegularExpression(QStringLiteral("^\\s*select "), QRegularExpression::CaseInsensitiveOption));
    };
    // the first build draws the key's code
    leituras(201);
    leituras(202);
    const QStringList umItem = leituras(201), cincoItens = leituras(202);
    EXPECT_EQ(cincoItens.size(), umItem.size()) << cincoItens.join(u'\n').toStdString();
}

// An NCM the loaded TIPI lacks tells nothing of the item's IPI (and the authority refuses it, rejection
// 778): the note is refused in words before its number, naming the product and its NCM, instead of stating
// an exemption without its code.
TEST_F(EnquadramentoIpi, NcmForaDaTipiRecusadoAntesDoNumero) {
    ExecutaTeste("delete from TA_TIPI");
    ExecutaTeste("insert into TA_TIPI(NCM,IPI,TEXTO)values('94036000',5,'94036000;5')");
    Produto("PE3", "9988.77.66");
    Nota(190,
         "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,NOT_VTOTAL",
         "'4','55',1,190,201,5102,1,'S',100,100");
    Destinatario(190, "11222333000181", "47615845", "Salvador");
    Item(1901, 190, "PE3", 1, 100, 5102, "000");
    const QString falta = FaltaNcmTipiNosItens(LeItensNotaXML(190));
    EXPECT_TRUE(falta.contains(QStringLiteral("não existe na Tabela do IPI (TIPI)"))) << falta.toStdString();
    EXPECT_TRUE(falta.contains(QStringLiteral("PE3 - PRODUTO PE3 DESCRIÇÃO (NCM 9988.77.66)")))
        << falta.toStdString();
    // a CST kept at the item's insertion came from the same table: it is refused as well
    ExecutaTeste("update ITEMNS set CST_IPI='52' where ITN_ID=1901");
    EXPECT_TRUE(FaltaNcmTipiNosItens(LeItensNotaXML(190)).contains(QStringLiteral("PE3")))
        << FaltaNcmTipiNosItens(LeItensNotaXML(190)).toStdString();
}

} // namespace
