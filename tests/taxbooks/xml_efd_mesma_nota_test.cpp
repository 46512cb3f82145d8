// The NF-e and the EFD-Contribuições of the same note state the same figures: each item's ICMS base and
// value, its ST base and value, its IPI situation, base and value, and the note's totals of them.
#include "fiscaldocs/modnota.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

namespace {

constexpr int NotaTeste = 475100, EntradaTeste = 475101;

class XmlEEfdDaMesmaNota : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        ContasContribuicoesTeste();
        Roteiro().Limpa();
        Limpa();
    }
    void TearDown() override {
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static void Limpa() {
        for (const char* tabela : {"itemns", "notas_dest", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id in(%2,%3)")
                             .arg(QLatin1String(tabela))
                             .arg(NotaTeste)
                             .arg(EntradaTeste));
        ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in(4751001,4751002,4751003)"));
    }
};

// The text between <tag> and </tag> after `de`.
QString Tag(const QString& xml, const QString& tag, qsizetype de = 0) {
    const QString abre = u'<' + tag + u'>';
    const qsizetype i = xml.indexOf(abre, de);
    if (i < 0) return {};
    const qsizetype f = xml.indexOf(QStringLiteral("</") + tag + u'>', i);
    return xml.mid(i + abre.size(), f - i - abre.size());
}

// A figure of either document as money: "0.61" or "0,61", "" as zero.
Moeda Figura(QString texto) {
    Moeda m;
    if (texto.isEmpty()) return m;
    EXPECT_TRUE(Moeda::DeTexto(texto.replace(u'.', u','), m)) << texto.toStdString();
    return m;
}

// Two items of a sale inside São Paulo: one of 1,04 × 0,5854 at 20,5 % whose base is kept in cents, 0,61, and
// its ICMS as 0,12 (worked on the whole base, 0,608816: 0,12480728), one with substitution and IPI. The XML
// once worked the first ICMS again from the rounded base (0,61 × 20,5 % = 0,13) and stated the IPI CST by the
// note's direction (51) where the item and C170 kept 50.
TEST_F(XmlEEfdDaMesmaNota, ItensETotaisIguaisNosDoisDocumentos) {
    InsereMaterialSped(4751001, QStringLiteral("M47511"), QStringLiteral("Peca"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("0"));
    InsereMaterialSped(4751002, QStringLiteral("M47512"), QStringLiteral("Cabo"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("0"));
    InsereMaterialSped(4751003, QStringLiteral("M47513"), QStringLiteral("Mesa"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("0"));
    InsereNatureza(1, QStringLiteral("VENDA"));
    // The third product's entry, the only one: 10 units of 50 from a substitute inside the state, its own
    // ICMS 500 × 18 % = 90, the ST base 500 × 1,4 = 700 and the ST 700 × 18 % − 90 = 36 (LC 87/1996 art. 8º).
    InsereNotaEfd({.id = EntradaTeste,
                   .data = {2026, 7, 1},
                   .es = QStringLiteral("E"),
                   .cfop = 1403,
                   .numero = 2,
                   .vtotal = 536,
                   .vp = 500,
                   .bcIcms = 500,
                   .vIcms = 90,
                   .bcSt = 700,
                   .vSt = 36});
    InsereItemEfd(EntradaTeste, {.matId = QStringLiteral("M47513"),
                                 .cfop = 1403,
                                 .cst = QStringLiteral("010"),
                                 .quant = 10,
                                 .prven = 50,
                                 .bcIcms = 500,
                                 .aliq = 18,
                                 .vIcms = 90,
                                 .bcSt = 700,
                                 .aliqSt = 18,
                                 .vSt = 36});
    // products 0,608816 + 100 + 100 = 200,61; ICMS 0,12 + 18 = 18,12; ST 7,20; IPI 10
    InsereNotaEfd({.id = NotaTeste,
                   .data = {2026, 7, 6},
                   .cfop = 5102,
                   .vtotal = 217.81,
                   .vp = 200.61,
                   .bcIcms = 100.61,
                   .vIcms = 18.12,
                   .bcSt = 140,
                   .vSt = 7.2,
                   .vipi = 10,
                   .extra = QStringLiteral("nat_op_id=1,not_nfe_versao='4'")});
    ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_xlgr,dest_nro,"
                                "dest_xbairro,dest_xmun,dest_cep,dest_ie)values(%1,'11222333000181',"
                                "'CLIENTE','RUA A','1','CENTRO','Cidade Efd Teste','01001000','ISENTO')")
                     .arg(NotaTeste));
    InsereItemEfd(NotaTeste, {.matId = QStringLiteral("M47511"),
                              .quant = 1.04,
                              .prven = 0.5854,
                              .bcIcms = 0.61,
                              .aliq = 20.5,
                              .vIcms = 0.12});
    InsereItemEfd(NotaTeste, {.matId = QStringLiteral("M47512"),
                              .cst = QStringLiteral("010"),
                              .prven = 100,
                              .bcIcms = 100,
                              .aliq = 18,
                              .vIcms = 18,
                              .bcSt = 140,
                              .aliqSt = 18,
                              .vSt = 7.2,
                              .vipi = 10});
    InsereItemEfd(NotaTeste,
                  {.matId = QStringLiteral("M47513"), .cst = QStringLiteral("060"), .quant = 2, .prven = 50});
    // the second item's ST base stood on a margin of 40 %: 100 × 1,4 = 140
    ExecutaTeste(
        QStringLiteral(
            "update itemns set itn_bc_ipi=100,mat_ipi=10,itn_mva=40 where not_id=%1 and mat_id='M47512'")
            .arg(NotaTeste));
    // A company that makes goods states every item's IPI situation (MOC 4.00 O01); the first and third
    // items kept none, and C170 left CST_IPI empty where the XML stated the rule's.
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S'"));
    ExecutaTeste(
        QStringLiteral("update itemns set cst_ipi=null where not_id=%1 and mat_id in('M47511','M47513')")
            .arg(NotaTeste));

    QStringList linhas;
    int ambiente = 0;
    QString chave;
    ASSERT_TRUE(TModNotaClass::MontaXML(NotaTeste, linhas, ambiente, chave));
    const QString xml = linhas.join(QString());

    ExecucaoSpedContribuicoes e;
    e.ini = QDate(2026, 7, 1);
    e.fim = QDate(2026, 7, 31);
    e.ano = QStringLiteral("2026");
    e.mes = QStringLiteral("7");
    e.matriz = true;
    e.cstCredito = QStringLiteral("50");
    CarregaContasCfop(e);
    GeraC100Contribuicoes(NotaTeste, e);
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    const QStringList c100 = LinhasDoRegistro(e.blocoC, QStringLiteral("C100"));
    ASSERT_EQ(c170.size(), 3);
    ASSERT_EQ(c100.size(), 1);

    // C170 (Guia Prático EFD-Contribuições), fields 13 VL_BC_ICMS, 15 VL_ICMS, 16 VL_BC_ICMS_ST, 18
    // VL_ICMS_ST, 20 CST_IPI, 22 VL_BC_IPI, 24 VL_IPI; the XML's N15 vBC, N17 vICMS, N21 vBCST, N23 vICMSST,
    // O09 CST, O10 vBC, O14 vIPI (MOC 4.00).
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n + 1);
        const qsizetype det = xml.indexOf(QStringLiteral("<det nItem=\"%1\">").arg(n + 1));
        ASSERT_GE(det, 0);
        const QString item = xml.mid(det, xml.indexOf(QStringLiteral("</det>"), det) - det);
        const QString icms = Tag(item, QStringLiteral("ICMS"));
        const QString ipi = Tag(item, QStringLiteral("IPI"));
        const QStringList c = CamposDaLinha(c170[n]);
        ASSERT_GT(c.size(), 22);
        EXPECT_EQ(Figura(Tag(icms, QStringLiteral("vBC"))), Figura(c[11])) << "vBC";
        EXPECT_EQ(Figura(Tag(icms, QStringLiteral("vICMS"))), Figura(c[13])) << "vICMS";
        EXPECT_EQ(Figura(Tag(icms, QStringLiteral("vBCST"))), Figura(c[14])) << "vBCST";
        EXPECT_EQ(Figura(Tag(icms, QStringLiteral("vICMSST"))), Figura(c[16])) << "vICMSST";
        ASSERT_FALSE(ipi.isEmpty());
        EXPECT_EQ(Tag(ipi, QStringLiteral("CST")), c[18]) << "CST do IPI";
        EXPECT_EQ(Figura(Tag(ipi, QStringLiteral("vBC"))), Figura(c[20])) << "vBC do IPI";
        EXPECT_EQ(Figura(Tag(ipi, QStringLiteral("vIPI"))), Figura(c[22])) << "vIPI";
    }
    // by hand, at the rate the item keeps: 0,608816 × 20,5 % = 0,1248, kept as 0,12 (MOC 4.00 N17 vICMS)
    EXPECT_EQ(Tag(xml, QStringLiteral("vICMS")), QStringLiteral("0.12"));
    EXPECT_EQ(Tag(Tag(xml, QStringLiteral("IPI"), xml.indexOf(QStringLiteral("nItem=\"2\""))),
                  QStringLiteral("CST")),
              QStringLiteral("50"));

    // MOC 4.00 N18/N19: the margin the ST base stood on goes with modBCST 4 (it went as 4 without pMVAST
    // whatever the base was)
    const QString segundo = Tag(xml, QStringLiteral("ICMS"), xml.indexOf(QStringLiteral("nItem=\"2\"")));
    EXPECT_TRUE(
        segundo.contains(QStringLiteral("<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST>")))
        << segundo.toStdString();
    // NT 2016.002 / NT 2018.005, ICMS60: the last entry's withholding for the 2 units sold, 700 / 10 × 2 =
    // 140 of base, 36 / 10 × 2 = 7,20 withheld and the substitute's own 90 / 10 × 2 = 18 (they went as 0);
    // C170 and C100 state no ST of this sale.
    const QString terceiro = Tag(xml, QStringLiteral("ICMS60"), xml.indexOf(QStringLiteral("nItem=\"3\"")));
    EXPECT_EQ(Tag(terceiro, QStringLiteral("vBCSTRet")), QStringLiteral("140.00")) << terceiro.toStdString();
    EXPECT_EQ(Tag(terceiro, QStringLiteral("vICMSSubstituto")), QStringLiteral("18.00"));
    EXPECT_EQ(Tag(terceiro, QStringLiteral("vICMSSTRet")), QStringLiteral("7.20"));
    EXPECT_EQ(Figura(CamposDaLinha(c170[2])[14]), Moeda());
    EXPECT_EQ(Figura(CamposDaLinha(c170[2])[16]), Moeda());

    // C100, fields 21 VL_BC_ICMS, 22 VL_ICMS, 23 VL_BC_ICMS_ST, 24 VL_ICMS_ST, 25 VL_IPI; ICMSTot's vBC,
    // vICMS, vBCST, vST and vIPI (MOC 4.00 W03, W04, W05, W06, W12).
    const QString total = Tag(xml, QStringLiteral("ICMSTot"));
    const QStringList nota = CamposDaLinha(c100[0]);
    ASSERT_GT(nota.size(), 23);
    EXPECT_EQ(Figura(Tag(total, QStringLiteral("vBC"))), Figura(nota[19])) << "vBC";
    EXPECT_EQ(Figura(Tag(total, QStringLiteral("vICMS"))), Figura(nota[20])) << "vICMS";
    EXPECT_EQ(Figura(Tag(total, QStringLiteral("vBCST"))), Figura(nota[21])) << "vBCST";
    EXPECT_EQ(Figura(Tag(total, QStringLiteral("vST"))), Figura(nota[22])) << "vST";
    EXPECT_EQ(Figura(Tag(total, QStringLiteral("vIPI"))), Figura(nota[23])) << "vIPI";
}

} // namespace
