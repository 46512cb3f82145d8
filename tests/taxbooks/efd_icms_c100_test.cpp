#include "core/bdfb.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/parcelas_nota.h"
#include "notes/partilha_icms.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_bloco_e.h"
#include "taxbooks/efd_icms_c100.h"
#include "taxbooks/efd_linhas.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

// Block C of single notes, written straight into a run's lists.
class BlocoCNota : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    static QStringList Gera(int id, ExecucaoSpedFiscal& e) {
        const qsizetype antes = e.blocoC.size();
        GeraC100Fiscal(id, e);
        return e.blocoC.mid(antes);
    }
    static QStringList Gera(int id) {
        ExecucaoSpedFiscal e;
        return Gera(id, e);
    }
    static QStringList Campos(const QString& linha) {
        return linha.split(u'|').mid(2, linha.count(u'|') - 2);
    }
    static QStringList Registros(const QStringList& linhas) {
        QStringList r;
        for (const QString& l : linhas)
            r << RegistroDaLinha(l);
        return r;
    }
};

TEST_F(BlocoCNota, CompraDeTerceiroComStDespesasEGruposPorAliquota) {
    InsereParticipante({.id = 520001, .nome = QStringLiteral("Fornecedor C")});
    InsereMaterialSped(520001, QStringLiteral("C1A"), QStringLiteral("Produto A"), QStringLiteral("pc"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereMaterialSped(520002, QStringLiteral("C1B"), QStringLiteral("Produto B"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNatureza(5201, QStringLiteral(" Compra para industrialização "));
    const QString chave = QStringLiteral("35310112345678000195550020000012341000012345");
    InsereNotaEfd({.id = 520001,
                   .data = QDate(2031, 1, 10),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .cfop = 1102,
                   .pId = 520001,
                   .numero = 1234,
                   .vtotal = 360,
                   .vp = 300,
                   .desconto = 30,
                   .frete = 15,
                   .seguro = 0,
                   .despesa = 10,
                   .bcIcms = 300,
                   .vIcms = 48,
                   .bcSt = 120,
                   .vSt = 50,
                   .extra = QStringLiteral("nat_op_id=5201,not_chave_nfe='%1',not_fpc_t='1',"
                                           "not_dh_emi='2031-01-08 09:00:00'")
                                .arg(chave)});
    InsereItemEfd(520001, {.matId = QStringLiteral("C1A"),
                           .cfop = 1102,
                           .quant = 2,
                           .prven = 50,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18,
                           .bcSt = 60,
                           .aliqSt = 18,
                           .vSt = 25});
    InsereItemEfd(520001, {.matId = QStringLiteral("C1B"),
                           .cfop = 1102,
                           .quant = 1,
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 12,
                           .vIcms = 12});
    InsereItemEfd(520001, {.matId = QStringLiteral("C1B"),
                           .cfop = 1102,
                           .quant = 1,
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18,
                           .bcSt = 60,
                           .aliqSt = 18,
                           .vSt = 25});

    ExecucaoSpedFiscal e;
    const QStringList linhas = Gera(520001, e);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C170", "C170", "C190", "C190"}));
    // The ST of another issuer's entry, not credited, is part of the goods' cost: it goes to VL_MERC (300 +
    // 50) and each line's VL_ITEM, not to other expenses (10 of its own); its ST fields are zero (Guia
    // Prático EFD ICMS/IPI, C100, the entries' ICMS-ST and IPI without credit).
    EXPECT_EQ(linhas[0],
              LinhaSped(QStringLiteral("C100"),
                        {"0",   "1", "520001", "55", "00",  "002", "1234", chave, "08012031", "10012031",
                         "360", "1", "30",     "0",  "350", "0",   "15",   "0",   "10",       "300",
                         "48",  "0", "0",      "0",  "0",   "0",   "0",    "0"}));
    // Item 1: value 100 and its ST 25, discount 10 (30/300), ST fields zero for this entry.
    EXPECT_EQ(linhas[1], LinhaSped(QStringLiteral("C170"),
                                   {"1", "C1A", "DESCR C1A", "2",  "PC", "125", "10", "0", "000", "1102",
                                    "1", "100", "18",        "18", "0",  "0",   "0",  "0", "50",  "",
                                    "0", "0",   "0",         "01", "0",  "0",   "0",  "0", "0",   "01",
                                    "0", "0",   "0",         "0",  "0",  "",    ""}));
    // the item without ST keeps its value
    EXPECT_EQ(Campos(linhas[2]).value(5), QStringLiteral("100"));
    EXPECT_EQ(Campos(linhas[3]).value(5), QStringLiteral("125"));
    // VL_OPR = value + freight share (5) − discount share (10) + the item's own ST, per group.
    EXPECT_EQ(linhas[4], LinhaSped(QStringLiteral("C190"),
                                   {"000", "1102", "18", "240", "200", "36", "0", "0", "0", "0", ""}));
    EXPECT_EQ(linhas[5], LinhaSped(QStringLiteral("C190"),
                                   {"000", "1102", "12", "95", "100", "12", "0", "0", "0", "0", ""}));
    EXPECT_EQ(e.colecoes.participantes, QStringList({"520001"}));
    EXPECT_EQ(e.colecoes.itens, QStringList({"C1A", "C1B"}));
    EXPECT_EQ(e.colecoes.naturezas, QStringList({"Compra para industrialização"}));
    EXPECT_FALSE(e.st);
    EXPECT_TRUE(e.avisos.filter(QStringLiteral("C101")).isEmpty()) << e.avisos.join(u'\n').toStdString();
}

// A reseller's purchase whose IPI can't be credited keeps it as the goods' cost, inside the item's expenses
// beside a charge of its own (5,00): 2 × 50,00 with 10 % of IPI (10,00).
TEST_F(BlocoCNota, CompraComIpiComoCustoNoValorDaMercadoria) {
    InsereParticipante({.id = 529901, .nome = QStringLiteral("Fabricante")});
    InsereMaterialSped(529901, QStringLiteral("C99A"), QStringLiteral("Produto A"), QStringLiteral("UN"),
                       QStringLiteral("94032000"), QStringLiteral("0"));
    const QString chave = QStringLiteral("35310212345678000195550010000056781000056789");
    InsereNotaEfd(
        {.id = 529901,
         .data = QDate(2031, 2, 10),
         .es = QStringLiteral("E"),
         .lanEmi = QStringLiteral("L"),
         .cfop = 1102,
         .pId = 529901,
         .numero = 5678,
         .vtotal = 115,
         .vp = 100,
         .despesa = 15,
         .bcIcms = 100,
         .vIcms = 18,
         .extra = QStringLiteral("not_chave_nfe='%1',not_dh_emi='2031-02-08 09:00:00'").arg(chave)});
    InsereItemEfd(529901, {.matId = QStringLiteral("C99A"),
                           .cfop = 1102,
                           .quant = 2,
                           .prven = 50,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18,
                           .despesa = 15,
                           .ipiCusto = 10});

    const QStringList linhas = Gera(529901);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C190"}));
    const QStringList c100 = Campos(linhas[0]), c170 = Campos(linhas[1]), c190 = Campos(linhas[2]);
    // VL_MERC 110 = 100 + the IPI not credited (Guia Prático EFD ICMS/IPI, C100 field 16, entries without
    // credit)
    EXPECT_EQ(c100.value(14), QStringLiteral("110"));
    // VL_OUT_DA 5: only the charge of its own, the IPI is no other charge (same rule)
    EXPECT_EQ(c100.value(18), QStringLiteral("5"));
    // VL_IPI 0: the IPI not credited is not stated as IPI (same rule)
    EXPECT_EQ(c100.value(23), QStringLiteral("0"));
    // VL_ITEM 110 = 2 × 50 + the IPI not credited (Guia Prático EFD ICMS/IPI, C170 field 07, same rule)
    EXPECT_EQ(c170.value(5), QStringLiteral("110"));
    EXPECT_EQ(c170.value(22), QStringLiteral("0"));
    // VL_OPR 115 = the whole operation, goods, IPI and charge (Guia Prático EFD ICMS/IPI, C190 field 05)
    EXPECT_EQ(c190.value(3), QStringLiteral("115"));
}

// An electricity bill taken is its C500 (Guia Prático EFD ICMS/IPI, C500): the bill typed as paper is model
// 06 without a key; the NF3e entered by its key is model 66 with its key's series, the key in field 28 and
// the purpose 1 (normal) in field 29, the fields of the 2020 layout obligatory for model 66.
TEST_F(BlocoCNota, ContaDeEnergiaNoC500ComOModeloEAChaveDaNF3e) {
    InsereParticipante({.id = 520090, .nome = QStringLiteral("Distribuidora")});
    const QString chave = QStringLiteral("29250415139629000194660010001234581012345676");
    const struct {
        const char* caso;
        QString modelo, chave;
        QStringList esperado; // COD_MOD, SER, CHV_DOCe, FIN_DOCe, CHV_DOCe_REF
    } casos[] = {
        {"conta em papel", QStringLiteral("01"), QString(), {"06", "1", "", "", ""}},
        {"NF3e", QStringLiteral("66"), chave, {"66", "001", chave, "1", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        InsereEnergiaEfd(520090, c.modelo, c.chave, 520090);
        ExecucaoSpedFiscal e;
        const QStringList c100 = Gera(520090, e);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=520090"));
        EXPECT_EQ(Registros(c100), QStringList());
        const QStringList c500 = Campos(e.energia.filter(QStringLiteral("|C500|")).value(0));
        // the fields after REG: COD_MOD is the 4th, SER the 6th, CHV_DOCe the 27th
        ASSERT_EQ(c500.size(), 39) << qPrintable(e.energia.join(u'\n'));
        EXPECT_EQ(QStringList({c500[3], c500[5], c500[26], c500[27], c500[28]}), c.esperado);
    }
}

// Electricity bought on an NF-e (model 55, as on the free market) is no bill of the C500, whose models are
// 06, 28, 29 and 66 (Guia Prático EFD ICMS/IPI, C500): it is the C100 of model 55 with its key and its
// C190 (C100: models 01, 1B, 04, 55 and 65).
TEST_F(BlocoCNota, EnergiaCompradaComNFeNoC100) {
    InsereParticipante({.id = 520091, .nome = QStringLiteral("Comercializadora")});
    const QString chave = QStringLiteral("29250415139629000194550010001234581012345670");
    InsereEnergiaEfd(520091, QStringLiteral("55"), chave, 520091);
    ExecucaoSpedFiscal e;
    const QStringList linhas = Gera(520091, e);
    ExecutaTeste(QStringLiteral("delete from notas where not_id=520091"));
    EXPECT_EQ(e.energia, QStringList());
    ASSERT_EQ(Registros(linhas).value(0), QStringLiteral("C100"));
    const QStringList c100 = Campos(linhas[0]);
    // the fields after REG: COD_MOD is the 4th, CHV_NFE the 8th
    EXPECT_EQ(QStringList({c100[3], c100[7]}), QStringList({QStringLiteral("55"), chave}));
    EXPECT_TRUE(Registros(linhas).contains(QStringLiteral("C190")));
}

struct CasoCancelada {
    QDate data;
    bool comChave;
};

TEST_F(BlocoCNota, CanceladaSoUmaLinhaComChaveDesde2012) {
    const CasoCancelada casos[] = {{QDate(2011, 12, 20), false}, {QDate(2012, 1, 2), true}};
    int id = 520100;
    for (const CasoCancelada& c : casos) {
        ++id;
        InsereNotaEfd({.id = id,
                       .data = c.data,
                       .pId = 0,
                       .serie = 3,
                       .numero = 77,
                       .vtotal = 10,
                       .extra = QStringLiteral("not_status_xml=1,not_dh_c='%1 11:00:00'")
                                    .arg(c.data.toString(QStringLiteral("yyyy-MM-dd")))});
        ExecucaoSpedFiscal e;
        const QStringList linhas = Gera(id, e);
        ASSERT_EQ(linhas.size(), 1);
        int dv = 0;
        // The series as a valid note of the same series carries it.
        QStringList esperado{
            "1",  "0",   "",   "55",
            "02", "003", "77", c.comChave ? TModNotaClass::Chave_Acesso_NFE(id, dv, false) : QString()};
        for (int i = 0; i < 20; ++i)
            esperado << QString();
        EXPECT_EQ(linhas[0], LinhaSped(QStringLiteral("C100"), esperado)) << c.data.year();
        EXPECT_TRUE(e.colecoes.participantes.isEmpty());
    }
}

TEST_F(BlocoCNota, NFePropriaSemC170MasComAvisosEGrupos) {
    InsereParticipante({.id = 520201, .nome = QStringLiteral("Cliente Proprio")});
    InsereMaterialSped(520201, QStringLiteral("C2A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNatureza(5202, QStringLiteral("Venda"));
    InsereNotaEfd({.id = 520201,
                   .data = QDate(2031, 2, 3),
                   .pId = 520201,
                   .serie = 2,
                   .numero = 900,
                   .vtotal = 300,
                   .vp = 300,
                   .bcIcms = 100,
                   .vIcms = 0,
                   .extra = QStringLiteral("not_status_xml=1,nat_op_id=5202")});
    // CST 020 without reduction; CST 040 with ICMS; CST 000 with no ICMS and a 100 % reduction.
    InsereItemEfd(520201, {.matId = QStringLiteral("C2A"),
                           .cst = QStringLiteral("020"),
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18});
    InsereItemEfd(520201,
                  {.matId = QStringLiteral("C2A"), .cst = QStringLiteral("040"), .prven = 100, .vIcms = 5});
    InsereItemEfd(520201, {.matId = QStringLiteral("C2A"),
                           .cst = QStringLiteral("070"),
                           .prven = 100,
                           .bcIcms = 50,
                           .aliq = 12,
                           .rbc = 100});
    ExecucaoSpedFiscal e;
    const QStringList linhas = Gera(520201, e);
    EXPECT_EQ(Registros(linhas), QStringList({"C100", "C190", "C190", "C190"}));
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(520201, dv, false);
    EXPECT_EQ(Campos(linhas[0]).mid(0, 8),
              QStringList({"1", "0", "520201", "55", "00", chave.mid(22, 3), "900", chave}));
    EXPECT_TRUE(e.colecoes.itens.isEmpty());
    EXPECT_TRUE(e.colecoes.naturezas.isEmpty());
    EXPECT_EQ(e.colecoes.participantes, QStringList({"520201"}));
    const QString item = QStringLiteral("Nota ID: 520201, item \"C2A\" com CST ICMS= ");
    EXPECT_EQ(
        e.avisos,
        QStringList({item + "020 e Redução da BC do ICMS = 0,00", item + "040 e Valor do ICMS > 0,00",
                     item + "070 e Redução da BC do ICMS = 0,00", item + "070 e Valor do ICMS = 0,00"}));
}

// A product that keeps a base reduction for its internal sales, sold interstate at full base (CST 000)
// and internally with the reduction (CST 020, 100 at 50 %): only the reduced-base group states the value
// left untaxed; a CST 000 line with one is refused by the validation program.
TEST_F(BlocoCNota, ReducaoDaBaseSoNosGruposDeBaseReduzida) {
    InsereParticipante({.id = 520221, .nome = QStringLiteral("Cliente Reducao")});
    InsereMaterialSped(520221, QStringLiteral("C2R"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520221,
                   .data = QDate(2031, 2, 4),
                   .pId = 520221,
                   .numero = 902,
                   .vtotal = 200,
                   .vp = 200,
                   .bcIcms = 150,
                   .vIcms = 27,
                   .extra = QStringLiteral("not_status_xml=1")});
    const struct {
        const char* cst;
        int cfop;
        double base, aliq, icms;
    } itens[] = {{"000", 6102, 100, 12, 12}, {"020", 5102, 50, 18, 9}, {"070", 5102, 50, 18, 9}};
    for (const auto& i : itens)
        InsereItemEfd(520221, {.matId = QStringLiteral("C2R"),
                               .cfop = i.cfop,
                               .cst = QLatin1String(i.cst),
                               .prven = 100,
                               .bcIcms = i.base,
                               .aliq = i.aliq,
                               .vIcms = i.icms,
                               .rbc = 50});
    const QStringList linhas = Gera(520221);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C190", "C190", "C190"}));
    // VL_RED_BC (field 9): 0 for CST 000; 100 / (1 − 0,5) − 50 = 50 for CST 020 and 070.
    const struct {
        const char* cst;
        const char* reducao;
    } esperados[] = {{"000", "0"}, {"020", "50"}, {"070", "50"}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(esperados[k].cst);
        const QStringList c = Campos(linhas[k + 1]);
        EXPECT_EQ(c.value(0), QLatin1String(esperados[k].cst));
        EXPECT_EQ(c.value(8), QLatin1String(esperados[k].reducao));
    }
}

// The company's own note is reported by the key the authority knows: the stored one, or the one of its
// drawn code; never one rebuilt from the internal key.
TEST_F(BlocoCNota, ChaveDaNotaPropriaGuardadaOuDoCodigoSorteado) {
    InsereParticipante({.id = 520211, .nome = QStringLiteral("Cliente Chave")});
    const QString guardada = QStringLiteral("29310212345678000195550020000009011876543219");
    const struct {
        int id;
        const char* extra;
    } casos[] = {
        {520211,
         "not_status_xml=3,not_cnf='87654321',not_chave_nfe='29310212345678000195550020000009011876543219'"},
        {520212, "not_status_xml=1,not_nfe_versao='4',not_cnf='87654321'"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2031, 2, 3),
                       .pId = 520211,
                       .serie = 2,
                       .numero = 901,
                       .vtotal = 100,
                       .vp = 100,
                       .extra = QLatin1String(c.extra)});
        const QString chave = Campos(Gera(c.id).value(0)).value(7);
        EXPECT_EQ(chave.mid(35, 8), QStringLiteral("87654321"));
        int dv = 0;
        EXPECT_EQ(chave, c.id == 520211 ? guardada : TModNotaClass::Chave_Acesso_NFE(c.id, dv, false));
    }
}

TEST_F(BlocoCNota, ConsumidorModelo65SemParticipanteNaLinhaESemSt) {
    InsereParticipante({.id = 520301, .nome = QStringLiteral("Consumidor"), .pfpj = QStringLiteral("F")});
    InsereMaterialSped(520301, QStringLiteral("C3A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520301,
                   .data = QDate(2031, 3, 3),
                   .modelo = QStringLiteral("65"),
                   .pId = 520301,
                   .vtotal = 50,
                   .vp = 50,
                   .bcIcms = 50,
                   .vIcms = 9,
                   .vpis = 1,
                   .extra = QStringLiteral("not_chave_nfe='35310312345678000195650010000000011000000011'")});
    InsereItemEfd(520301,
                  {.matId = QStringLiteral("C3A"), .prven = 50, .bcIcms = 50, .aliq = 18, .vIcms = 9});
    ExecucaoSpedFiscal e;
    const QStringList linhas = Gera(520301, e);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C190"}));
    const QStringList c = Campos(linhas[0]);
    EXPECT_EQ(c[2], QString());
    EXPECT_EQ(c[5], QStringLiteral("001"));
    EXPECT_EQ(c.mid(19), QStringList({"50", "9", "", "", "", "", "", "", ""}));
    EXPECT_EQ(e.colecoes.participantes, QStringList({"520301"}));
}

TEST_F(BlocoCNota, PapelSemItensComTextoComplementar) {
    InsereParticipante({.id = 520401, .nome = QStringLiteral("Cliente Papel")});
    InsereNotaEfd({.id = 520401,
                   .data = QDate(2018, 6, 1),
                   .modelo = QStringLiteral("01"),
                   .pId = 520401,
                   .numero = 55,
                   .vtotal = 110,
                   .vp = 100,
                   .desconto = 0,
                   .bcIcms = 100,
                   .vIcms = 17.6,
                   .vipi = 10,
                   .vpis = 0.65,
                   .vcofins = 3,
                   .extra = QStringLiteral("not_ic='Observação ''pedido'' 12'")});
    InsereNotaEfd({.id = 520402,
                   .data = QDate(2019, 1, 1),
                   .modelo = QStringLiteral("01"),
                   .pId = 520401,
                   .numero = 56,
                   .vtotal = 20,
                   .vp = 20,
                   .extra = QStringLiteral("not_ic='Outro texto'")});
    ExecucaoSpedFiscal e;
    const QStringList primeira = Gera(520401, e);
    ASSERT_EQ(Registros(primeira), QStringList({"C100", "C110", "C170", "C190"}));
    EXPECT_EQ(primeira[1], QStringLiteral("|C110|1||"));
    // A sale carries an exit CST_IPI and the rate its IPI gives (was the entry's 01 at rate 0 beside 10).
    // The note has no nature: COD_NAT is empty, never a 0400 code the file doesn't hold.
    EXPECT_EQ(primeira[2],
              QStringLiteral("|C170|1|SEMITEM|SEM ITEM|1|UN|100|0|0|000|5102||100|17,6|17,6|0|0|0|0|50||"
                             "100|10|10|01|110|0|0|0|0,65|01|110|0|0|0|3||"));
    EXPECT_EQ(primeira[3], LinhaSped(QStringLiteral("C190"),
                                     {"000", "5102", "17,6", "110", "100", "17,6", "0", "0", "0", "10", ""}));
    const QStringList segunda = Gera(520402, e);
    ASSERT_EQ(Registros(segunda), QStringList({"C100", "C110", "C170", "C190"}));
    EXPECT_EQ(segunda[1], QStringLiteral("|C110|2||"));
    // From 2019 the item line carries VL_ABAT_NT.
    // A sale without IPI: other exits, 99 (was the entry's 01).
    EXPECT_TRUE(segunda[2].endsWith(QStringLiteral("|99||0|0|0|01|20|0|0|0|0|01|20|0|0|0|0|||")));
    EXPECT_EQ(Campos(segunda[3]).mid(0, 3), QStringList({"050", "5102", "0"}));
    EXPECT_EQ(e.colecoes.itens, QStringList({"SEMITEM"}));
    EXPECT_EQ(e.colecoes.textos, QStringList({"Observacao  pedido  12", "Outro texto"}));
}

// A complementary note without items: its ICMS rate as the values give it, 20,5 % of 90,00 and not 21.
TEST_F(BlocoCNota, ComplementarSemItensComAAliquotaDaNota) {
    InsereNotaEfd({.id = 520404,
                   .data = QDate(2019, 3, 1),
                   .modelo = QStringLiteral("01"),
                   .numero = 58,
                   .vtotal = 90,
                   .vp = 90,
                   .bcIcms = 90,
                   .vIcms = 18.45});
    const QStringList linhas = Gera(520404);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C190"}));
    EXPECT_EQ(Campos(linhas[1]).at(12), QStringLiteral("20,5"));
    EXPECT_EQ(Campos(linhas[2]).mid(0, 6), QStringList({"000", "5102", "20,5", "90", "90", "18,45"}));
}

// The company's NF-e without items is booked with the ICMS CST its XML line states (MOC 7.0 N12): own ICMS
// 00, own ICMS and the substitution 10 (was 00), the substitution alone 90, neither 41 (was 50).
TEST_F(BlocoCNota, PropriaSemItensComOCstDaSuaNFe) {
    const struct {
        int id;
        double bcIcms, vIcms, bcSt, vSt;
        const char* cst;
    } casos[] = {{520411, 100, 20.5, 0, 0, "000"},
                 {520412, 100, 20.5, 140, 8.2, "010"},
                 {520413, 0, 0, 140, 8.2, "090"},
                 {520414, 0, 0, 0, 0, "041"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2031, 3, 1),
                       .vtotal = 100 + c.vSt,
                       .vp = 100,
                       .bcIcms = c.bcIcms,
                       .vIcms = c.vIcms,
                       .bcSt = c.bcSt,
                       .vSt = c.vSt});
        const QStringList linhas = Gera(c.id);
        ASSERT_EQ(Registros(linhas), QStringList({"C100", "C190"}));
        EXPECT_EQ(Campos(linhas[1]).at(0), QLatin1String(c.cst)) << linhas[1].toStdString();
    }
}

// The company's NF-e without items states on its line the PIS and COFINS the law gives its totals, and its
// C100 the same, whatever was typed (5 and 9 here): a company of the actual profit, 100,00 with 20,50 of
// ICMS on 01/03/2026, a base of 79,50 (RE 574.706): PIS 1,65 % = 1,31, COFINS 7,6 % = 6,04 (Leis 10.637
// and 10.833, art. 2º).
TEST_F(BlocoCNota, PropriaSemItensComOPisECofinsDaSuaNFe) {
    const QString regime = ValorTeste(QStringLiteral("select real_presumido from config")).toString();
    ExecutaTeste(QStringLiteral("update config set real_presumido='R'"));
    InsereNotaEfd({.id = 520415,
                   .data = QDate(2026, 3, 1),
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 20.5,
                   .vpis = 5,
                   .vcofins = 9});
    const QStringList linhas = Gera(520415);
    ExecutaTeste(QStringLiteral("update config set real_presumido=%1").arg(TextoSQL(regime)));
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(Campos(linhas[0]).mid(24, 2), QStringList({"1,31", "6,04"})) << linhas[0].toStdString();
}

// The header's total already has the discount off: the C190 lines sum to the C100's VL_DOC.
TEST_F(BlocoCNota, SemItensComDescontoC190SomaOValorDoDocumento) {
    InsereNotaEfd({.id = 520403,
                   .data = QDate(2019, 2, 1),
                   .modelo = QStringLiteral("01"),
                   .numero = 57,
                   .vtotal = 100,
                   .vp = 110,
                   .desconto = 10});
    const QStringList linhas = Gera(520403);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C190"}));
    EXPECT_EQ(Campos(linhas[0]).at(10), "100");
    EXPECT_EQ(Campos(linhas[2]).at(3), "100");
}

// A received item that kept its document's vProd (21,01 for 2 × 10,5) states it in C170 and in its C190
// group, as the authorised NF-e does; the other item, without one, is quantity × price.
TEST_F(BlocoCNota, ItemRecebidoComOValorDoDocumento) {
    InsereParticipante({.id = 520701, .nome = QStringLiteral("Fornecedor W")});
    InsereMaterialSped(520701, QStringLiteral("C7A"), QStringLiteral("Produto A"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520701,
                   .data = QDate(2031, 2, 10),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .modelo = QStringLiteral("01"),
                   .cfop = 1102,
                   .pId = 520701,
                   .vtotal = 26.01,
                   .vp = 26.01});
    InsereItemEfd(520701, {.matId = QStringLiteral("C7A"),
                           .cfop = 1102,
                           .cst = QStringLiteral("041"),
                           .quant = 2,
                           .prven = 10.5});
    InsereItemEfd(520701,
                  {.matId = QStringLiteral("C7A"), .cfop = 1102, .cst = QStringLiteral("041"), .prven = 5});
    ExecutaTeste(QStringLiteral("update itemns set itn_vprod=21.01 where not_id=520701 and itn_quant=2"));
    const QStringList linhas = Gera(520701);
    ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C170", "C190"}));
    EXPECT_EQ(Campos(linhas[1]).at(5), "21,01");
    EXPECT_EQ(Campos(linhas[2]).at(5), "5");
    EXPECT_EQ(Campos(linhas[3]).at(3), "26,01");
}

// IND_MOV tells whether the item moves physically (EFD guide, C170 field 09: 0 yes, 1 no): on a
// processor's return the goods come back (CFOP 1.902, 0), the processing charged beside them is no goods that
// enter (CFOP 1.124, 1).
TEST_F(BlocoCNota, MovimentacaoFisicaSoDaMercadoriaQueEntra) {
    InsereParticipante({.id = 520702, .nome = QStringLiteral("Industrializador")});
    InsereMaterialSped(520702, QStringLiteral("C7B"), QStringLiteral("Peca"), QStringLiteral("UN"),
                       QStringLiteral("94032000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520702,
                   .data = QDate(2031, 2, 11),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .modelo = QStringLiteral("01"),
                   .cfop = 1902,
                   .pId = 520702,
                   .vtotal = 130,
                   .vp = 130});
    const struct {
        int cfop;
        double prven;
        const char* indMov;
    } itens[] = {{1902, 50, "0"}, {1124, 15, "1"}};
    for (const auto& i : itens)
        InsereItemEfd(520702, {.matId = QStringLiteral("C7B"),
                               .cfop = i.cfop,
                               .cst = QStringLiteral("050"),
                               .quant = 2,
                               .prven = i.prven});
    const QStringList linhas = Gera(520702);
    ASSERT_EQ(Registros(linhas).mid(0, 3), QStringList({"C100", "C170", "C170"}));
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(itens[n].cfop);
        EXPECT_EQ(Campos(linhas[n + 1]).at(9), QString::number(itens[n].cfop));
        EXPECT_EQ(Campos(linhas[n + 1]).at(7), QLatin1String(itens[n].indMov));
    }
}

// COD_NAT names a 0400 line of the file (they are numbered from 1) or nothing: an item note without a
// nature, written after one with a nature, names none and registers none.
TEST_F(BlocoCNota, ItensSemNaturezaNaoNomeiamCodigo) {
    InsereMaterialSped(529801, QStringLiteral("C8A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNatureza(5298, QStringLiteral("Venda"));
    InsereNotaEfd({.id = 529801,
                   .data = QDate(2024, 5, 2),
                   .modelo = QStringLiteral("01"),
                   .numero = 5291,
                   .vtotal = 10,
                   .vp = 10,
                   .extra = QStringLiteral("nat_op_id=5298")});
    InsereNotaEfd({.id = 529802,
                   .data = QDate(2024, 5, 3),
                   .modelo = QStringLiteral("01"),
                   .numero = 5292,
                   .vtotal = 10,
                   .vp = 10});
    for (int id : {529801, 529802})
        InsereItemEfd(id, {.matId = QStringLiteral("C8A"), .cst = QStringLiteral("041"), .prven = 10});
    ExecucaoSpedFiscal e;
    const struct {
        int id;
        QString codNat;
    } casos[] = {{529801, QStringLiteral("1")}, {529802, QString()}};
    for (const auto& caso : casos) {
        const QStringList linhas = Gera(caso.id, e);
        ASSERT_EQ(Registros(linhas), QStringList({"C100", "C170", "C190"})) << caso.id;
        EXPECT_EQ(Campos(linhas[1]).at(10), caso.codNat) << caso.id;
    }
    EXPECT_EQ(e.colecoes.naturezas, QStringList({"Venda"}));
}

TEST_F(BlocoCNota, ObservacaoDoC190Desde2010) {
    InsereMaterialSped(520501, QStringLiteral("C5A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd(
        {.id = 520501, .data = QDate(2009, 12, 31), .modelo = QStringLiteral("01"), .vtotal = 10, .vp = 10});
    InsereNotaEfd(
        {.id = 520502, .data = QDate(2010, 1, 1), .modelo = QStringLiteral("01"), .vtotal = 10, .vp = 10});
    for (int id : {520501, 520502})
        InsereItemEfd(id, {.matId = QStringLiteral("C5A"), .cst = QStringLiteral("041"), .prven = 10});
    EXPECT_EQ(Gera(520501).last(), QStringLiteral("|C190|041|5102|0|10|0|0|0|0|0|0|"));
    EXPECT_EQ(Gera(520502).last(), QStringLiteral("|C190|041|5102|0|10|0|0|0|0|0|0||"));
}

TEST_F(BlocoCNota, ImportacaoSomaImpostosEIpiDo3551Fora) {
    InsereParticipante({.id = 520601, .nome = QStringLiteral("Exportador"), .uf = QStringLiteral("EX")});
    InsereMaterialSped(520601, QStringLiteral("C6A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520601,
                   .data = QDate(2031, 6, 1),
                   .es = QStringLiteral("E"),
                   .uf = QStringLiteral("EX"),
                   .cfop = 3102,
                   .pId = 520601,
                   .vtotal = 1000,
                   .vp = 1000,
                   .vipi = 50});
    InsereItemEfd(520601, {.matId = QStringLiteral("C6A"),
                           .cfop = 3102,
                           .prven = 1000,
                           .bcIcms = 1000,
                           .aliq = 18,
                           .vIcms = 180,
                           .vipi = 50,
                           .pis = 21,
                           .cofins = 96.5});
    InsereItemEfd(520601, {.matId = QStringLiteral("C6A"), .cfop = 3551, .prven = 10, .vipi = 1});
    const QStringList linhas = Gera(520601);
    // The company's own import NF-e: no item lines, only its groups.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(Campos(linhas[1]),
              QStringList({"000", "3102", "18", "1347,5", "1000", "180", "0", "0", "0", "50", ""}));
    EXPECT_EQ(Campos(linhas[2]), QStringList({"000", "3551", "0", "11", "0", "0", "0", "0", "0", "0", ""}));
}

} // namespace

namespace {

struct CasoCabecalho {
    const char* nome;
    QString es, modelo, extra;
    // COD_MOD, SER, DT_DOC, IND_FRT
    QStringList esperado;
};

TEST_F(BlocoCNota, ModeloSerieDataEFreteDerivadosDoCabecalho) {
    const QString chave = QStringLiteral("35310712345678000195550070000000451000000456");
    const CasoCabecalho casos[] = {
        {"modelo da chave",
         "E",
         "",
         QStringLiteral("not_chave_nfe='%1'").arg(chave),
         {"55", "007", "10072031", "9"}},
        {"sem modelo nem chave", "E", "", "not_fpc_t='0'", {"01", "4", "10072031", "1"}},
        {"emissão depois da entrada",
         "E",
         "55",
         "not_dh_emi='2031-07-10 11:00:00'",
         {"55", "4", "10072031", "9"}},
        {"emissão antes da entrada",
         "E",
         "55",
         "not_dh_emi='2031-07-02 08:00:00'",
         {"55", "4", "02072031", "9"}},
        {"saída usa a data da nota",
         "S",
         "01",
         "not_dh_emi='2031-07-02 08:00:00'",
         {"01", "4", "10072031", "9"}},
    };
    InsereParticipante({.id = 520801, .nome = QStringLiteral("Fornecedor Cabecalho")});
    int id = 520800;
    for (const CasoCabecalho& c : casos) {
        ++id;
        InsereNotaEfd({.id = id,
                       .data = QDate(2031, 7, 10),
                       .es = c.es,
                       .lanEmi = c.es == u"E" ? QStringLiteral("L") : QStringLiteral("E"),
                       .modelo = c.modelo,
                       .pId = 520801,
                       .serie = 4,
                       .vtotal = 10,
                       .vp = 10,
                       .extra = c.extra});
        const QStringList campos = Campos(Gera(id).first());
        EXPECT_EQ(QStringList({campos[3], campos[5], campos[8], campos[15]}), c.esperado) << c.nome;
    }
}

TEST_F(BlocoCNota, SubstituicaoDaNotaOuDoItemLigaOFlag) {
    InsereMaterialSped(520901, QStringLiteral("C9A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520901,
                   .data = QDate(2031, 8, 1),
                   .modelo = QStringLiteral("01"),
                   .vtotal = 10,
                   .vp = 10,
                   .bcSt = 10,
                   .vSt = 1});
    InsereNotaEfd(
        {.id = 520902, .data = QDate(2031, 8, 1), .modelo = QStringLiteral("01"), .vtotal = 10, .vp = 10});
    InsereItemEfd(520902,
                  {.matId = QStringLiteral("C9A"), .prven = 10, .bcSt = 10, .aliqSt = 18.5, .vSt = 1});
    InsereNotaEfd(
        {.id = 520903, .data = QDate(2031, 8, 1), .modelo = QStringLiteral("01"), .vtotal = 10, .vp = 10});
    for (const auto& [id, st] : {std::pair{520901, true}, {520902, true}, {520903, false}}) {
        ExecucaoSpedFiscal e;
        const QStringList linhas = Gera(id, e);
        EXPECT_EQ(e.st, st) << id;
        if (id == 520902) EXPECT_EQ(Campos(linhas[1]).mid(14, 3), QStringList({"10", "18,5", "1"}));
    }
}

// Exits to final consumers in other states: C101 from the sharing row written with each note, and the
// totals per state with the company's own state first, carrying the origin's share.
TEST_F(BlocoCNota, PartilhaInterestadualPorEstado) {
    InsereMaterialSped(521001, QStringLiteral("C10A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    const std::pair<int, const char*> notas[] = {{521001, "RJ"}, {521002, "MG"}, {521003, "RJ"}};
    for (const auto& [id, uf] : notas) {
        InsereNotaEfd({.id = id,
                       .data = QDate(2017, 9, 1),
                       .modelo = QStringLiteral("01"),
                       .uf = QLatin1String(uf),
                       .cfop = 6108,
                       .vtotal = 100,
                       .vp = 100,
                       .bcIcms = 100,
                       .vIcms = 7,
                       .extra = QStringLiteral("cf_ie='ISENTO'")});
        InsereItemEfd(id, {.matId = QStringLiteral("C10A"),
                           .cfop = 6108,
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 7,
                           .vIcms = 7});
        // as the note's confirmation writes it: the file reads it and writes none
        GravaNotasC101(id);
    }
    ExecucaoSpedFiscal e;
    Moeda destino[2], fcp[2], origem;
    for (const auto& [id, uf] : notas) {
        const QStringList linhas = Gera(id, e);
        ASSERT_GE(linhas.size(), 2);
        const auto valor = [id](const char* coluna) {
            return Moeda::DeDouble(ValorTeste(QStringLiteral("select %1 from notas_c101 where not_id=%2")
                                                  .arg(QLatin1String(coluna))
                                                  .arg(id))
                                       .toDouble());
        };
        EXPECT_EQ(linhas[1], LinhaSped(QStringLiteral("C101"), {SpedValor(valor("not_vl_fpc_uf_dest")),
                                                                SpedValor(valor("not_vl_icms_uf_dest")),
                                                                SpedValor(valor("not_vl_icms_uf_rem"))}));
        const int k = QLatin1String(uf) == u"RJ" ? 0 : 1;
        destino[k] += valor("not_vl_icms_uf_dest");
        fcp[k] += valor("not_vl_fpc_uf_dest");
        origem += valor("not_vl_icms_uf_rem");
    }
    EXPECT_GT(destino[0], Moeda());
    EXPECT_GT(fcp[0], Moeda());
    // In 2017 the origin state kept part of the difference.
    EXPECT_GT(origem, Moeda());
    EXPECT_EQ(e.ufs, QStringList({"SP", "RJ", "MG"}));
    EXPECT_EQ(e.difal, QStringList({SpedValor(origem), SpedValor(destino[0]), SpedValor(destino[1])}));
    EXPECT_EQ(e.fcp, QStringList({"0", SpedValor(fcp[0]), SpedValor(fcp[1])}));
    EXPECT_TRUE(e.avisos.filter(QStringLiteral("C101")).isEmpty()) << e.avisos.join(u'\n').toStdString();
}

// The return of an interstate sale to a consumer (2.202, finNFe 4) has its own C101 and credits the sharing
// paid: E310 fields 06 and 16 take it, what is left is paid (10 and 20, E316), and what a month's returns
// pass the sales by is carried (11 and 21) into the next month's balances of the month before (03 and 13),
// which its sales then take up (Guia Prático EFD ICMS/IPI, E310). SP to RJ in 2019: interstate 12 %
// (Resolução do Senado 22/1989, art. 1º); RJ's internal 18 % (Lei 2.657/1996, art. 14, VI) and FECP 2 % (LC
// 167/2015 (RJ)); all of the difference to the destination (EC 87/2015, ADCT art. 99, from 2019); single base
// of the operation (Convênio ICMS 93/2015, cláusula segunda, I).
TEST_F(BlocoCNota, DevolucaoDeVendaAConsumidorCreditaAPartilha) {
    InsereMaterialSped(521101, QStringLiteral("C11A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    const auto nota = [](int id, QDate dia, const char* es, int cfop, double base) {
        InsereNotaEfd({.id = id,
                       .data = dia,
                       .es = QLatin1String(es),
                       .modelo = QStringLiteral("01"),
                       .uf = QStringLiteral("RJ"),
                       .cfop = cfop,
                       .vtotal = base,
                       .vp = base,
                       .bcIcms = base,
                       .vIcms = base * 0.12,
                       .extra = QStringLiteral("cf_ie='ISENTO'")});
        InsereItemEfd(id, {.matId = QStringLiteral("C11A"),
                           .cfop = cfop,
                           .prven = base,
                           .bcIcms = base,
                           .aliq = 12,
                           .vIcms = base * 0.12});
        GravaNotasC101(id); // as the note's confirmation writes it
    };
    nota(521101, QDate(2019, 5, 10), "S", 6108, 100); // DIFAL 100 × (18 − 12) % = 6; FCP 100 × 2 % = 2
    nota(521102, QDate(2019, 5, 20), "E", 2202, 50);  // returned: DIFAL 50 × 6 % = 3; FCP 50 × 2 % = 1
    nota(521103, QDate(2019, 6, 5), "E", 2202, 50);   // June: only a return
    nota(521105, QDate(2019, 7, 10), "S", 6108, 100); // July: a sale, DIFAL 6 and FCP 2 again
    // Sold in the shop to a consumer from RJ (5.102, idDest 1): its XML carries no ICMSUFDest, and so
    // neither its sharing row, C101 nor E310 a DIFAL (NT 2015.003, rule 695).
    nota(521104, QDate(2019, 5, 12), "S", 5102, 100);
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(521101,5,2019)"));
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(521102,6,2019)"));
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(521103,7,2019)"));
    const struct {
        QDate ini;
        std::vector<int> notas;
        QStringList c101, rj;
    } casos[] = {
        {{2019, 5, 1},
         {521101, 521102, 521104},
         // C101 under the sale and under the return, in positive amounts (Guia, C101 fields 02 to 04)
         {"|C101|2|6|0|", "|C101|1|3|0|"},
         // E310: debits 6 and 2 (04, 14), credits 3 and 1 (06, 16), 6 − 3 = 3 and 2 − 1 = 1 paid (08/10,
         // 18/20); E316 of each, still due at the sale, 10/05 (Convênio ICMS 236/2021, cláusula sexta: no
         // registration in RJ), under the GNRE's codes: 100102 sharing, 100129 its fund
         {"|E300|RJ|01052019|31052019|", "|E310|1|0|6|0|3|0|3|0|3|0|0|0|2|0|1|0|1|0|1|0|0|",
          "|E316|000|3|10052019|100102|||||052019|", "|E316|006|1|10052019|100129|||||052019|"}},
        {{2019, 6, 1},
         {521103},
         {"|C101|1|3|0|"},
         // nothing owed: 3 and 1 carried (11, 21), no E316 for RJ
         {"|E300|RJ|01062019|30062019|", "|E310|1|0|0|0|3|0|0|0|0|3|0|0|0|0|1|0|0|0|0|1|0|"}},
        {{2019, 7, 1},
         {521105},
         {"|C101|2|6|0|"},
         // June's 3 and 1 carried are July's balances of the month before (03, 13): 6 − 3 = 3 and 2 − 1 = 1
         // paid (08/10, 18/20), still due at the sale, 10/07
         {"|E300|RJ|01072019|31072019|", "|E310|1|3|6|0|0|0|3|0|3|0|0|1|2|0|0|0|1|0|1|0|0|",
          "|E316|000|3|10072019|100102|||||072019|", "|E316|006|1|10072019|100129|||||072019|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ini.toString().toStdString());
        ExecucaoSpedFiscal e;
        e.ini = c.ini;
        e.fim = c.ini.addMonths(1).addDays(-1);
        e.apu_id = 521101 + c.ini.month() - 5;
        e.indAtiv = QStringLiteral("1");
        QStringList c101;
        for (int id : c.notas) {
            const QStringList doc = Gera(id, e).filter(QStringLiteral("|C101|"));
            c101 += doc;
            // The note's XML states the same sharing its C101 does: the group where the EFD has C101,
            // with the same fund, destination and origin amounts (vFCPUFDest, vICMSUFDest, vICMSUFRemet).
            NotaXML n;
            TModNotaClass::LeNotaXML(id, n);
            EXPECT_EQ(n.PartilhaIcms(), !doc.isEmpty()) << id;
            if (doc.isEmpty() || !n.PartilhaIcms()) continue;
            const double base =
                ValorTeste(QStringLiteral("select itn_bc_icms from itemns where not_id=%1").arg(id))
                    .toDouble();
            const PartilhaIcmsItem xml =
                CalculaPartilhaIcmsItem(n, 0, false, FundoProduto::Geral, QStringLiteral("84011000"),
                                        Moeda::DeDouble(base), Moeda(12));
            EXPECT_EQ(doc[0], LinhaSped(QStringLiteral("C101"), {SpedValor(xml.fundo), SpedValor(xml.destino),
                                                                 SpedValor(xml.origem)}))
                << id;
        }
        EXPECT_EQ(c101, c.c101);
        GeraBlocoESpedFiscal(e);
        QStringList rj;
        bool doRio = false;
        for (const QString& l : e.blocoE) {
            if (l.startsWith(QStringLiteral("|E300|"))) doRio = l.startsWith(QStringLiteral("|E300|RJ|"));
            if (doRio && (l.startsWith(QStringLiteral("|E3")))) rj << l;
        }
        EXPECT_EQ(rj, c.rj);
        EXPECT_TRUE(e.avisos.filter(QStringLiteral("C101")).isEmpty()) << e.avisos.join(u'\n').toStdString();
    }
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id in(521101,521102,521103)"));
}

// The sharing of sales to consumers of a state where the company has no registration is paid by a GNRE at
// each operation, as the goods leave (Convênio ICMS 236/2021): E316 one obligation per sale's day, due that
// day, under the per-operation codes (100102, fund 100129). Registered there (its IE on the notes), the month
// is paid by the 15th of the next under the codes of the month (100110, 100137). SP to RJ in 2019, a base of
// 100 a sale: DIFAL 100 × (18 − 12) % = 6 (Lei 2.657/1996 (RJ), art. 14, VI; Resolução do Senado 22/1989),
// FECP 100 × 2 % = 2 (LC 167/2015 (RJ)), all of it to the destination (ADCT art. 99, from 2019). The same for
// a company of Sergipe; an entry from there naming its supplier's registration as substitute is no
// registration of the company (it once turned a Sergipe company's guides into the month's, by the 15th).
TEST_F(BlocoCNota, PartilhaSemInscricaoNoDestinoVenceACadaOperacao) {
    InsereMaterialSped(521401, QStringLiteral("C14A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    const QStringList porOperacao = {
        "|E316|000|6|10052019|100102|||||052019|", "|E316|006|2|10052019|100129|||||052019|",
        "|E316|000|6|20052019|100102|||||052019|", "|E316|006|2|20052019|100129|||||052019|"};
    const struct {
        const char* empresa;
        const char* inscricao;
        bool entradaComIest;
        QStringList e316;
    } casos[] = {
        {"SP", "", false, porOperacao},
        {"SP",
         "not_iest='77777777'",
         false,
         {"|E316|000|12|15062019|100110|||||052019|", "|E316|006|4|15062019|100137|||||052019|"}},
        {"SE", "", false, porOperacao},
        {"SE", "", true, porOperacao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.empresa) + " " + c.inscricao + (c.entradaComIest ? " entrada" : ""));
        UFEmpresa = QLatin1String(c.empresa);
        // a purchase from Rio whose supplier withheld the substitution, its registration as substitute kept
        if (c.entradaComIest)
            InsereNotaEfd({.id = 521409,
                           .data = QDate(2019, 5, 15),
                           .es = QStringLiteral("E"),
                           .lanEmi = QStringLiteral("L"),
                           .uf = QStringLiteral("RJ"),
                           .cfop = 2403,
                           .vtotal = 50,
                           .vp = 50,
                           .extra = QStringLiteral("not_iest='88888888'")});
        ExecucaoSpedFiscal e;
        e.ini = QDate(2019, 5, 1);
        e.fim = QDate(2019, 5, 31);
        e.apu_id = 521401;
        e.indAtiv = QStringLiteral("1");
        int id = 521401;
        for (const QDate& dia : {QDate(2019, 5, 10), QDate(2019, 5, 20)}) {
            InsereNotaEfd(
                {.id = id,
                 .data = dia,
                 .modelo = QStringLiteral("01"),
                 .uf = QStringLiteral("RJ"),
                 .cfop = 6108,
                 .vtotal = 100,
                 .vp = 100,
                 .bcIcms = 100,
                 .vIcms = 12,
                 .extra = QStringLiteral("cf_ie='ISENTO'") +
                          (*c.inscricao ? QStringLiteral(",") + QLatin1String(c.inscricao) : QString())});
            InsereItemEfd(id, {.matId = QStringLiteral("C14A"),
                               .cfop = 6108,
                               .prven = 100,
                               .bcIcms = 100,
                               .aliq = 12,
                               .vIcms = 12});
            GravaNotasC101(id);
            ++id;
        }
        // the month closed once its notes are in, as the apportionment closes it
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(521401,5,2019)"));
        for (int n : {521401, 521402})
            Gera(n, e);
        GeraBlocoESpedFiscal(e);
        QStringList rj;
        bool doRio = false;
        for (const QString& l : e.blocoE) {
            if (l.startsWith(QStringLiteral("|E300|"))) doRio = l.startsWith(QStringLiteral("|E300|RJ|"));
            if (doRio && l.startsWith(QStringLiteral("|E316|"))) rj << l;
        }
        EXPECT_EQ(rj, c.e316);
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=521401"));
        for (int n : {521401, 521402, 521409})
            ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(n));
    }
    UFEmpresa = QStringLiteral("SP");
}

// IND_PGTO of the company's own note is what its XML states of its payment (pag): a sale with an
// instalment after its day "1" (a prazo), one paid on its day "0" (à vista), a shipment that is no sale
// and a return "2" (outros, the XML's "90") (Guia Prático EFD ICMS/IPI, C100 field 13 from 01/07/2012;
// MOC 7.0, YA01/YA02, NT 2016.002 tPag 90). It was "1" for every note, then "9", the code of before July
// 2012.
TEST_F(BlocoCNota, IndicadorDePagamentoComoOXml) {
    const ParcelasNotaXML antes = InstalaParcelasNotaXML(ParcelasNota);
    InsereMaterialSped(521201, QStringLiteral("C12A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral("insert into fp(fp_id,fp_descricao,fp_ativo)values(5212,'30 DIAS','S')"));
    ExecutaTeste(
        QStringLiteral("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(521201,5212,30,100)"));
    const struct {
        int id;
        const char* es;
        int cfop, ct;
        const char* extra;
        const char* indPgto;
    } casos[] = {
        {521201, "S", 5102, 203, "fp_id=5212", "1"}, // billed in 30 days
        {521202, "S", 5102, 203, "fp_id=null", "0"}, // no plan: the whole on its day
        {521203, "S", 5949, 0, "fp_id=null", "2"},   // a shipment, no sale
        {521204, "E", 1202, 203, "fp_id=null", "2"}, // a return (finNFe 4)
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2031, 9, 10),
                       .es = QLatin1String(c.es),
                       .cfop = c.cfop,
                       .vtotal = 100,
                       .vp = 100,
                       .extra = QStringLiteral("not_ct=%1,%2").arg(c.ct).arg(QLatin1String(c.extra))});
        InsereItemEfd(c.id, {.matId = QStringLiteral("C12A"), .cfop = c.cfop, .prven = 100});
        const QStringList linhas = Gera(c.id);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(Campos(linhas[0]).value(11), QLatin1String(c.indPgto)) << linhas[0].toStdString();
    }
    InstalaParcelasNotaXML(antes);
    ExecutaTeste(QStringLiteral("delete from itemfp where fp_id=5212"));
    ExecutaTeste(QStringLiteral("delete from fp where fp_id=5212"));
}

// An NF-e that completes another (finNFe 2) is booked as a complementary document, C100 COD_SIT 06 (Guia
// Prático EFD ICMS/IPI, table 4.1.2): a supplier's as the XML kept with it says, the company's own note
// without items as its XML is made (a return without items is finNFe 4, a note with items 1).
TEST_F(BlocoCNota, NotaComplementarPropriaEDoFornecedor) {
    const struct {
        int id;
        const char* es;
        const char* lanEmi;
        int cfop;
        const char* finalidadeGuardada; // the finNFe of the XML kept with the note; none when null
        bool comItem;
        const char* codSit;
    } casos[] = {
        {521301, "E", "L", 1102, "2", false, "06"},     {521302, "E", "L", 1102, "1", false, "00"},
        {521303, "S", "E", 5102, nullptr, false, "06"}, {521304, "S", "E", 5202, nullptr, false, "00"},
        {521305, "S", "E", 5102, nullptr, true, "00"},
    };
    InsereMaterialSped(521305, QStringLiteral("C13A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2031, 9, 12),
                       .es = QLatin1String(c.es),
                       .lanEmi = QLatin1String(c.lanEmi),
                       .cfop = c.cfop,
                       .vtotal = 10,
                       .vp = 10,
                       .bcIcms = 10,
                       .vIcms = 1.2});
        if (c.comItem)
            InsereItemEfd(
                c.id, {.matId = QStringLiteral("C13A"), .prven = 10, .bcIcms = 10, .aliq = 12, .vIcms = 1.2});
        if (c.finalidadeGuardada)
            Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                             QString::number(c.id),
                             QStringLiteral("<nfeProc><NFe><infNFe><ide><finNFe>%1</finNFe></ide></infNFe>"
                                            "</NFe></nfeProc>")
                                 .arg(QLatin1String(c.finalidadeGuardada)));
        const QStringList linhas = Gera(c.id);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(Campos(linhas[0]).value(4), QLatin1String(c.codSit)) << linhas[0].toStdString();
    }
}

// An exit's line says of the IPI what its NF-e says (MOC 4.00 O01: the IPI group only where the issuer makes
// goods or the item bears the tax): a reseller's sale without IPI states no CST_IPI, whatever its line kept
// (was the kept 50, "saída tributada", of a note without IPI); a company that makes goods states the one
// kept, and so does a reseller's purchase, as its supplier's note gave it.
TEST_F(BlocoCNota, CstIpiDaSaidaComoOGrupoIpiDaNFe) {
    InsereMaterialSped(520495, QStringLiteral("C49E"), QStringLiteral("Cadeira"), QStringLiteral("UN"),
                       QStringLiteral("94032000"), QStringLiteral("0"));
    const struct {
        const char* industrial;
        const char* es;
        int cfop;
        const char* cst;
    } casos[] = {{"N", "S", 5102, ""}, {"S", "S", 5102, "50"}, {"N", "E", 1102, "50"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.industrial) + c.es);
        ExecutaTeste(
            QStringLiteral("update config set pro_industrial='%1'").arg(QLatin1String(c.industrial)));
        InsereNotaEfd({.id = 520495,
                       .data = QDate(2019, 5, 3),
                       .es = QLatin1String(c.es),
                       .lanEmi = QLatin1String(c.es[0] == 'E' ? "T" : "E"),
                       .modelo = QStringLiteral("01"),
                       .cfop = c.cfop,
                       .numero = 495,
                       .vtotal = 10,
                       .vp = 10});
        InsereItemEfd(520495, {.matId = QStringLiteral("C49E"), .cfop = c.cfop, .prven = 10});
        QStringList cst;
        for (const QString& linha : Gera(520495))
            if (RegistroDaLinha(linha) == u"C170") cst << Campos(linha).value(18);
        EXPECT_EQ(cst, QStringList({QLatin1String(c.cst)}));
        ExecutaTeste(QStringLiteral("delete from notas where not_id=520495"));
    }
}

// IND_PGTO of a supplier's NF-e is what its kept XML states of the payment (pag, MOC 7.0 YA01): "90"
// alone "2" (outros), an instalment to come "1", all on the day "0"; a note without its XML keeps "1". It
// was "1" for every supplier's note, even one that stated no payment at all.
TEST_F(BlocoCNota, IndicadorDePagamentoDaNotaDoFornecedorComoOXml) {
    const auto pag = [](const char* detPag, const char* cobr) {
        return QStringLiteral("<nfeProc><NFe><infNFe><ide><dhEmi>2031-09-12T10:00:00-03:00</dhEmi></ide>%1"
                              "<pag>%2</pag></infNFe></NFe></nfeProc>")
            .arg(QLatin1String(cobr), QLatin1String(detPag));
    };
    const struct {
        int id;
        QString xml; // none: no XML kept
        const char* indPgto;
    } casos[] = {
        {521801, pag("<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>", ""), "2"},
        {521802, pag("<detPag><indPag>0</indPag><tPag>01</tPag><vPag>10.00</vPag></detPag>", ""), "0"},
        {521803, pag("<detPag><indPag>1</indPag><tPag>15</tPag><vPag>10.00</vPag></detPag>", ""), "1"},
        {521804,
         pag("<detPag><tPag>99</tPag><xPag>Duplicata</xPag><vPag>10.00</vPag></detPag>",
             "<cobr><dup><nDup>001</nDup><dVenc>2031-10-12</dVenc><vDup>10.00</vDup></dup></cobr>"),
         "1"},
        {521805, QString(), "1"},
    };
    InsereMaterialSped(521801, QStringLiteral("C18A"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2031, 9, 12),
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("L"),
                       .cfop = 1102,
                       .vtotal = 10,
                       .vp = 10});
        InsereItemEfd(c.id, {.matId = QStringLiteral("C18A"), .cfop = 1102, .prven = 10});
        if (!c.xml.isEmpty())
            Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                             QString::number(c.id), c.xml);
        const QStringList linhas = Gera(c.id);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(Campos(linhas[0]).value(11), QLatin1String(c.indPgto)) << linhas[0].toStdString();
    }
}

// A line that kept no CST of IPI states the one its NF-e's IPI group states, from its own product's NCM:
// a company that makes goods selling on a printed note, without IPI, goods whose TIPI rate is zero states 51
// (exit taxed at a zero rate, the CST table of the NF-e's IPI group, MOC 4.00 O09); a line that kept its CST
// states it.
TEST_F(BlocoCNota, CstIpiDaLinhaSemCstPeloNcmDoSeuProduto) {
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S'"));
    for (const char* ncm : {"73181500", "39269090"})
        ExecutaTeste(QStringLiteral("update or insert into ta_tipi(ncm,ipi) values('%1',0) matching(ncm)")
                         .arg(QLatin1String(ncm)));
    InsereMaterialSped(520491, QStringLiteral("C49A"), QStringLiteral("Parafuso"), QStringLiteral("UN"),
                       QStringLiteral("73181500"), QStringLiteral("0"));
    InsereMaterialSped(520492, QStringLiteral("C49B"), QStringLiteral("Tampa"), QStringLiteral("UN"),
                       QStringLiteral("39269090"), QStringLiteral("0"));
    InsereNotaEfd({.id = 520490,
                   .data = QDate(2019, 5, 2),
                   .modelo = QStringLiteral("01"),
                   .numero = 490,
                   .vtotal = 30,
                   .vp = 30});
    InsereItemEfd(520490, {.matId = QStringLiteral("C49A"), .prven = 10});
    InsereItemEfd(520490, {.matId = QStringLiteral("C49B"), .prven = 10});
    InsereItemEfd(520490, {.matId = QStringLiteral("C49A"), .prven = 10});
    ExecutaTeste(QStringLiteral("update itemns set cst_ipi=null where not_id=520490 and itn_id<(select "
                                "max(itn_id) from itemns where not_id=520490)"));
    QStringList cst;
    for (const QString& linha : Gera(520490))
        if (RegistroDaLinha(linha) == u"C170") cst << Campos(linha).value(18);
    EXPECT_EQ(cst, QStringList({"51", "51", "50"}));
}

} // namespace

// The poverty fund the company's own NF-e states on its ICMS (vFCP) goes to a C191 after its C190, from
// the layout of 2019, and into the C190's ICMS with it. Each case a note of its own, the values from the law.
TEST_F(BlocoCNota, FundoDePobrezaDaNFePropriaNoC191) {
    struct Caso {
        const char* nome;
        const char* ufEmpresa;
        const char* ufNota;
        QDate data;
        const char* marca; // MAT_FUNDO_POBREZA: "" goods in general, "L" listed, "I" left out
        const char* cst;
        double base, aliq, icms;
        double fundo;     // the own fund the note charged (vFCP)
        const char* c191; // the expected line, or "" for none
    };
    const Caso casos[] = {
        // Lei BA 7.014/1996 art. 16-A: 2 pontos sobre os produtos listados; 200,00 × 2 % = 4,00
        {"BA listado", "BA", "BA", QDate(2024, 5, 20), "L", "000", 200, 20.5, 41, 4, "|C191|4|||"},
        // Lei BA 7.014/1996 art. 16-A: só os produtos listados; a Bahia não tem adicional geral
        {"BA geral", "BA", "BA", QDate(2024, 5, 20), "", "000", 200, 20.5, 41, 0, ""},
        // Lei SE 4.731/2002 art. 2º-A (Lei 9.177/2023): 1 % desde 01/05/2023; 200,00 × 1 % = 2,00
        {"SE geral", "SE", "SE", QDate(2024, 6, 10), "", "000", 200, 19, 38, 2, "|C191|2|||"},
        // Lei SE 4.731/2002 art. 2º-A (Lei 9.177/2023): nada antes de 01/05/2023
        {"SE geral antes", "SE", "SE", QDate(2023, 4, 20), "", "000", 200, 18, 36, 0, ""},
        // Lei SE 4.731/2002 art. 2º-A: fora os produtos que o fundo exclui (cesta básica, remédios...)
        {"SE fora do fundo", "SE", "SE", QDate(2024, 6, 10), "I", "000", 200, 19, 38, 0, ""},
        // MOC 7.0 NA: entre estados o fundo é o do destino (ICMSUFDest), nunca o vFCP do emitente
        {"SE interestadual", "SE", "BA", QDate(2024, 6, 10), "", "000", 200, 12, 24, 0, ""},
        // MOC 7.0 N: sem ICMS destacado (CST 40) não há fundo sobre ele
        {"BA isento", "BA", "BA", QDate(2024, 5, 20), "L", "040", 0, 0, 0, 0, ""},
        // Ato COTEPE/ICMS 44/2018: o C191 vem com o leiaute 013, de 01/01/2019; Lei SE 4.731/2002 art. 2º:
        // 2 pontos sobre os produtos listados, 200,00 × 2 % = 4,00
        {"SE listado 2019", "SE", "SE", QDate(2019, 1, 10), "L", "000", 200, 18, 36, 4, "|C191|4|||"},
        // Ato COTEPE/ICMS 44/2018: antes de 01/01/2019 (leiaute 012) não há C191; o fundo segue no C190
        {"SE listado 2018", "SE", "SE", QDate(2018, 12, 10), "L", "000", 200, 18, 36, 4, ""},
    };
    InsereMaterialSped(529601, QStringLiteral("C9F"), QStringLiteral("Produto"), QStringLiteral("UN"),
                       QStringLiteral("22084000"), QStringLiteral("0"));
    int id = 529601;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        UFEmpresa = QLatin1String(c.ufEmpresa);
        ExecutaTeste(
            QStringLiteral("update materiais set mat_fundo_pobreza=%1 where mat_id='C9F'")
                .arg(*c.marca ? QStringLiteral("'%1'").arg(QLatin1String(c.marca)) : QStringLiteral("null")));
        InsereNotaEfd({.id = ++id,
                       .data = c.data,
                       .uf = QLatin1String(c.ufNota),
                       .vtotal = 200,
                       .vp = 200,
                       .bcIcms = c.base,
                       .vIcms = c.icms,
                       .extra = QStringLiteral("not_status_xml=1")});
        InsereItemEfd(id, {.matId = QStringLiteral("C9F"),
                           .cst = QLatin1String(c.cst),
                           .prven = 200,
                           .bcIcms = c.base,
                           .aliq = c.aliq,
                           .vIcms = c.icms});
        const QStringList linhas = Gera(id);
        ASSERT_GE(linhas.size(), 2);
        qsizetype c190 = 0;
        while (c190 < linhas.size() && !linhas[c190].startsWith(QStringLiteral("|C190|")))
            ++c190;
        ASSERT_LT(c190, linhas.size());
        // the C190's ICMS takes the own fund with the note's vICMS: the fund is a point of the ICMS rate
        // (ADCT art. 82 § 1º) and the C191 is information the block E never counts (Guia Prático, C191)
        EXPECT_EQ(CamposDaLinha(linhas[c190]).value(5), SpedValor(Moeda::DeDouble(c.icms + c.fundo)));
        if (*c.c191) {
            ASSERT_EQ(linhas.size(), c190 + 2);
            EXPECT_EQ(linhas[c190 + 1], QLatin1String(c.c191));
        } else {
            EXPECT_EQ(linhas.filter(QStringLiteral("|C191|")), QStringList());
        }
    }
    // With substitution inside Sergipe: the fund on the own ICMS and the one inside the withheld.
    UFEmpresa = QStringLiteral("SE");
    ExecutaTeste(QStringLiteral("update materiais set mat_fundo_pobreza=null where mat_id='C9F'"));
    InsereNotaEfd({.id = ++id,
                   .data = QDate(2024, 6, 10),
                   .uf = QStringLiteral("SE"),
                   .cfop = 5401,
                   .vtotal = 220,
                   .vp = 200,
                   .bcIcms = 200,
                   .vIcms = 38,
                   .bcSt = 300,
                   .vSt = 20,
                   .extra = QStringLiteral("not_status_xml=1")});
    InsereItemEfd(id, {.matId = QStringLiteral("C9F"),
                       .cfop = 5401,
                       .cst = QStringLiteral("010"),
                       .prven = 200,
                       .bcIcms = 200,
                       .aliq = 19,
                       .vIcms = 38,
                       .bcSt = 300,
                       .aliqSt = 20,
                       .vSt = 20});
    // Lei SE 4.731/2002 art. 2º-A: 1 % sobre a base própria (200,00) e sobre a da substituição (300,00),
    // esta menos o fundo da operação própria (LC 87/1996 art. 8º § 5º; o fundo é adicional na alíquota do
    // ICMS, ADCT art. 82 § 1º): retido 300,00 × 20 % − (38,00 + 2,00) = 20,00, fundo 3,00 − 2,00 = 1,00
    EXPECT_EQ(Gera(id).filter(QStringLiteral("|C191|")), QStringList{QStringLiteral("|C191|2|1||")});
}
