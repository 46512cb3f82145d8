// Parts of the EFD-Contribuições file on their own: the head office's merge of its branches' files, the
// note test of block C and the stops and short lines of block A.
#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxbooks/efd_contribuicoes_filiais.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

class BlocosContribuicoes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        ContasContribuicoesTeste();
        Roteiro().Limpa();
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("delete from sped_0140"));
        ApagaPastaTeste(plataforma::MapeiaCaminho(PastaArquivosFiliais));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static ExecucaoSpedContribuicoes Execucao() { return ExecucaoDoMesTeste(QDate(2026, 7, 1)); }
};

const QString SemArquivo = QStringLiteral("Arquivo da filial \"12345678000357 - FILIAL 03\"\nnão lido em "
                                          "\"c:\\Sped_Contrib_Filiais\\\": O arquivo não existe.");

TEST_F(BlocosContribuicoes, FiliaisComESemArquivo) {
    ExecutaTeste(QStringLiteral("delete from sped_0140"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(1,"
                       "'MATRIZ','Matriz','12345678000195','SP','1',3599901,'','')"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(3,"
                       "'FILIAL 03','Filial Tres','12345678000357','SP','3',3599901,'','')"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
                       "' FILIAL 02 ','Filial Dois','12345678000276','BA','2',2927408,'77','')"));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    QDir().mkpath(pasta);
    SalvaListaArquivo(QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2026_07.txt")),
                      {"|0000|006|0|||01072026|31072026|Filial Dois|12345678000276|BA|2927408||00|2|",
                       "|0111|800|100|100|0|1000,5|",
                       "|0140|MATRIZ|Filial Dois|12345678000276|BA|2|2927408|77||",
                       "|0150|9|CLIENTE|1058|11222333000181||||||||",
                       "|0200|P1|UM|||PC|00|||||",
                       "|0200|P2|DOIS|||PC|00|||||",
                       "|0200|P3|TRES|||PC|00|||||",
                       "|0500|01012023|04|A|5|3.01.27|RECEITAS CONTRIB||",
                       "|0500|01012023|04|A|5|3.09|OUTRA||",
                       "|D001|0|",
                       "|D010|12345678000276|",
                       "|D990|3|",
                       "|F001|0|",
                       "|F010|12345678000276|",
                       "|F100|0|9|ALUGUEL|31072026|10|56|10|1,65|0,17|56|10|7,6|0,76|04|0||||",
                       "|F600|01|31072026|100|3||1|11222333000181|1|2|0|",
                       "|F990|5|",
                       "|M400|06||||",
                       "|M410|401|200|||",
                       "|M400|08||||",
                       "|M410|401|50|||",
                       "|M800|06||||",
                       "|M810|401|999|||"});

    ExecucaoSpedContribuicoes e = Execucao();
    e.colecoes.contas << QStringLiteral("|0500|01012023|04|A|5|3.01.27|RECEITAS CONTRIB||");
    Roteiro().EsperaMensagem(SemArquivo);
    EXPECT_EQ(ImportaFilial0140(e), 5);
    EXPECT_EQ(e.arquivo,
              QStringList({"|0140|FILIAL 02|Filial Dois|12345678000276|BA|2|2927408|77||",
                           "|0150|9|CLIENTE|1058|11222333000181||||||||", "|0200|P3|TRES|||PC|00|||||",
                           "|0200|P2|DOIS|||PC|00|||||", "|0200|P1|UM|||PC|00|||||"}));
    Roteiro().EsperaMensagem(SemArquivo);
    EXPECT_EQ(ImportaFilial0500(e), 1);
    EXPECT_EQ(e.colecoes.contas.last(), QStringLiteral("|0500|01012023|04|A|5|3.09|OUTRA||"));

    ImportaFilialBlocoD(e);
    EXPECT_EQ(e.blocoD, QStringList({QStringLiteral("|D010|12345678000276|")}));
    ImportaFilialBlocoF(e);
    // The branch's F600 comes with its F100, its withholdings into the company's (they were left out).
    EXPECT_EQ(e.blocoF, QStringList({"|F010|12345678000276|",
                                     "|F100|0|9|ALUGUEL|31072026|10|56|10|1,65|0,17|56|10|7,6|0,76|04|0||||",
                                     "|F600|01|31072026|100|3||1|11222333000181|1|2|0|"}));
    EXPECT_EQ(e.retidoPorNatureza.value(QStringLiteral("01")), std::pair(Moeda(1), Moeda(2)));
    ImportaFilial0111(e);
    EXPECT_EQ(e.receitaTotal, Moeda::DeDouble(1000.5));
    EXPECT_EQ(e.receitaNaoTributada, Moeda(100));
    EXPECT_EQ(e.receitaExportacao, Moeda(100));
    e.isentasChaves << QStringLiteral("401 06");
    e.isentasValores << QStringLiteral("300");
    ImportaFilialM400(e);
    EXPECT_EQ(e.isentasChaves, QStringList({"401 06", "401 08"}));
    EXPECT_EQ(e.isentasValores, QStringList({"500", "50"}));
}

// A branch's file made as the Guia Prático has it (the company's CNPJ, the head office's, in 0000 and the
// branch in 0140) is the branch's too; with another establishment in its 0140 lines, or the head office's
// 0000 without them, it is no branch's own and is refused.
TEST_F(BlocosContribuicoes, ArquivoDaFilialComAMatrizNo0000SoComAFilialNo0140) {
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
                       "'FILIAL 02','Filial Dois','12345678000276','BA','2',2927408,'','')"));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    QDir().mkpath(pasta);
    const QString arquivo =
        QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2026_07.txt"));
    const QString abertura = QStringLiteral("|0000|006|0|||01072026|31072026|Empresa|") + CNPJEmpresa +
                             QStringLiteral("|BA|2927408||00|2|");
    const QString filial = QStringLiteral("|0140|FILIAL 02|Filial Dois|12345678000276|BA|2|2927408|||");
    const QString matriz =
        QStringLiteral("|0140|MATRIZ|Empresa|") + CNPJEmpresa + QStringLiteral("|BA|1|2927408|||");
    const struct {
        const char* caso;
        QStringList estabelecimentos;
        bool aceito;
    } casos[] = {
        {"so a filial", {filial}, true},
        {"matriz e filial", {matriz, filial}, false},
        {"sem 0140", {}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(SalvaListaArquivo(arquivo, QStringList{abertura} + c.estabelecimentos +
                                                   QStringList{"|0111|800|100|100|0|1000|"}));
        ExecucaoSpedContribuicoes e = Execucao();
        EXPECT_EQ(FiliaisSemArquivoSpedContribuicoes(e).isEmpty(), c.aceito)
            << FiliaisSemArquivoSpedContribuicoes(e).toStdString();
        ImportaFilial0111(e);
        EXPECT_EQ(e.receitaTotal, c.aceito ? Moeda(1000) : Moeda());
        if (!c.aceito) {
            EXPECT_TRUE(FiliaisSemArquivoSpedContribuicoes(e).endsWith(
                QStringLiteral("O arquivo é do CNPJ ") + CNPJEmpresa +
                QStringLiteral(", não desta filial.")));
        }
    }
}

TEST_F(BlocosContribuicoes, NotaNoBlocoCPelosCfops) {
    const QDate dia(2026, 7, 5);
    struct Caso {
        int id;
        QList<int> cfops;
        bool normal, cumulativa;
    };
    const Caso casos[] = {{474801, {1102, 5102}, true, false},
                          {474802, {1202, 5102}, true, true},
                          {474803, {5949}, false, false},
                          {474804, {5949, 7101}, true, true},
                          {474805, {6202}, true, false}};
    InsereMaterialSped(4748001, QStringLiteral("M4748"), QStringLiteral("Peca"), QStringLiteral("PC"),
                       QStringLiteral("84714900"), QStringLiteral("0"));
    for (const Caso& c : casos) {
        InsereNotaEfd({.id = c.id, .data = dia, .cfop = c.cfops[0]});
        for (int cfop : c.cfops)
            InsereItemEfd(c.id, {.matId = QStringLiteral("M4748"), .cfop = cfop});
        EXPECT_EQ(VerificaCfopNota(c.id, false), c.normal) << c.id;
    }
    for (const Caso& c : casos)
        EXPECT_EQ(VerificaCfopNota(c.id, true), c.cumulativa) << c.id;
    // A note without items is tested by its header's CFOP.
    InsereNotaEfd({.id = 474806, .data = dia, .cfop = 5102});
    EXPECT_TRUE(VerificaCfopNota(474806, false));
}

// Notes of one instant are written in the order of their ids, each with its own items in their order,
// whatever order their rows come in.
TEST_F(BlocosContribuicoes, NotasDoMesmoInstanteCadaUmaComSeusItens) {
    const QDate dia(2046, 9, 20);
    for (int m = 1; m <= 4; ++m)
        InsereMaterialSped(4749600 + m, QStringLiteral("M4749%1").arg(m), QStringLiteral("Peca %1").arg(m),
                           QStringLiteral("PC"), QStringLiteral("84714900"), QStringLiteral("0"));
    for (const int id : {474963, 474961, 474962})
        InsereNotaEfd({.id = id, .data = dia, .numero = double(id), .vtotal = 10, .vp = 10});
    for (const auto& [id, produto] : {std::pair{474962, "M47492"}, std::pair{474963, "M47493"},
                                      std::pair{474961, "M47491"}, std::pair{474962, "M47494"}})
        InsereItemEfd(id, {.matId = QLatin1String(produto), .prven = 5});
    ExecucaoSpedContribuicoes e = Execucao();
    e.ini = QDate(2046, 9, 1);
    e.fim = QDate(2046, 9, 30);
    CarregaContasCfop(e);
    NotasCSpedContribuicoes(e);
    QStringList lidas;
    for (const QString& linha : e.blocoC) {
        const QStringList campos = linha.split(u'|');
        if (campos[1] == u"C100") lidas << campos[8];
        if (campos[1] == u"C170") lidas << campos[3];
    }
    EXPECT_EQ(lidas,
              QStringList({QStringLiteral("474961"), QStringLiteral("M47491"), QStringLiteral("474962"),
                           QStringLiteral("M47492"), QStringLiteral("M47494"), QStringLiteral("474963"),
                           QStringLiteral("M47493")}));
}

// The line a note without items makes of its header: the ICMS rate to its decimals, the header's discount,
// and a sale that the 0111 counts as taxed revenue taxed here too, with what it owes on its revenue.
TEST_F(BlocosContribuicoes, NotaSemItensComAsFigurasDoCabecalho) {
    ContasContribuicoesTeste({5949});
    const QDate dia(2026, 7, 6);
    InsereNotaEfd({.id = 474807,
                   .data = dia,
                   .cfop = 5102,
                   .vtotal = 95,
                   .vp = 105,
                   .desconto = 10,
                   .bcIcms = 90,
                   .vIcms = 18.45,
                   .extra = QStringLiteral(
                       "not_sem_item='S',not_chave_nfe='29260712345678000195550010000000011000000017'")});
    ExecucaoSpedContribuicoes e = Execucao();
    CarregaContasCfop(e);
    GeraC100Contribuicoes(474807, e);
    const QStringList c100 = LinhasDoRegistro(e.blocoC, QStringLiteral("C100"));
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    ASSERT_EQ(c100.size(), 1);
    ASSERT_EQ(c170.size(), 1);
    const QStringList nota = CamposDaLinha(c100[0]), item = CamposDaLinha(c170[0]);
    // the company's NF-e without items completes another (finNFe 2): a complementary document (Guia
    // Prático EFD-Contribuições, table 4.1.2), not a regular one (00)
    EXPECT_EQ(nota[4], QStringLiteral("06"));
    EXPECT_EQ(nota[12], QStringLiteral("10"));
    EXPECT_EQ(item[6], nota[12]); // VL_DESC
    EXPECT_EQ(item.mid(8, 6), QStringList({"000", "5102", item[10], "90", "20,5", "18,45"}));
    // The sale's revenue without its ICMS: 95 − 18,45 = 76,55.
    EXPECT_EQ(item.mid(23, 6), QStringList({"01", "76,55", "1,65", "", "", "1,26"}));
    EXPECT_EQ(item.mid(29, 6), QStringList({"01", "76,55", "7,6", "", "", "5,82"}));
    // The document's totals agree with its one line.
    EXPECT_EQ(nota[24], item[28]);
    EXPECT_EQ(nota[25], item[34]);
    // A sale outside the taxed revenue keeps CST 49 with nothing owed.
    InsereNotaEfd({.id = 474808,
                   .data = dia,
                   .cfop = 5949,
                   .vtotal = 90,
                   .vp = 90,
                   .extra = QStringLiteral("not_sem_item='S'")});
    ExecucaoSpedContribuicoes outra = Execucao();
    CarregaContasCfop(outra);
    GeraC100Contribuicoes(474808, outra);
    const QStringList fora = CamposDaLinha(LinhasDoRegistro(outra.blocoC, QStringLiteral("C170")).value(0));
    ASSERT_GT(fora.size(), 34);
    EXPECT_EQ(fora.mid(23, 6), QStringList({"49", "0", "0", "", "", "0"}));
}

// A sale without items leaves its ICMS out of its PIS/COFINS base from the day its items do (18/05/2021, STF
// RE 574.706): 100 with 18 of ICMS is a base of 100 the day before and of 82 that day; a note of ICMS alone
// owes nothing, never a negative base.
TEST_F(BlocosContribuicoes, VendaSemItensSemOIcmsNaBaseComoOsItens) {
    ContasContribuicoesTeste({5102});
    const struct {
        QDate dia;
        double vtotal, vp;
        QStringList pis, cofins; // base and value
    } casos[] = {
        {{2021, 5, 17}, 100, 100, {"100", "1,65"}, {"100", "7,6"}},
        {{2021, 5, 18}, 100, 100, {"82", "1,35"}, {"82", "6,23"}},
        {{2026, 7, 8}, 0, 0, {"0", "0"}, {"0", "0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString());
        InsereNotaEfd({.id = 474809,
                       .data = c.dia,
                       .vtotal = c.vtotal,
                       .vp = c.vp,
                       .bcIcms = 100,
                       .vIcms = 18,
                       .vpis = 1,
                       .vcofins = 1,
                       .extra = QStringLiteral("not_sem_item='S'")});
        ExecucaoSpedContribuicoes e = Execucao();
        CarregaContasCfop(e);
        GeraC100Contribuicoes(474809, e);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=474809"));
        const QStringList item = CamposDaLinha(LinhasDoRegistro(e.blocoC, QStringLiteral("C170")).value(0));
        ASSERT_GT(item.size(), 34);
        EXPECT_EQ(QStringList({item[24], item[28]}), c.pis);
        EXPECT_EQ(QStringList({item[30], item[34]}), c.cofins);
    }
}

// A note without items states on its one line what its figures give: PIS and COFINS the rate on the base
// (90 × 1,65 % is 1,49, not the 1,18 a complementary note held), the IPI under a CST of its direction with
// the rate its value gives, and the document's totals the same as its line.
TEST_F(BlocosContribuicoes, NotaSemItensComAsFigurasDaFormulaEOCstIpiDaOperacao) {
    ContasContribuicoesTeste({5102, 1202, 1102});
    struct Caso {
        int id;
        const char* es;
        int cfop;
        double vtotal, vp, vipi, vpis, vcofins;
        QStringList ipi, pis, cofins; // CST_IPI..VL_IPI; CST, base, rate and value of PIS and COFINS
        double vSt = 0;
    };
    const Caso casos[] = {
        {474821,
         "S",
         5102,
         90,
         90,
         0,
         1.18,
         5.44,
         {"99", "", "0", "0", "0"},
         {"01", "90", "1,65", "1,49"},
         {"01", "90", "7,6", "6,84"}},
        // A sale's IPI is no revenue of the seller: 100 × 1,65 %, not 105 × 1,65 % (1,73).
        {474822,
         "S",
         5102,
         105,
         100,
         5,
         0,
         0,
         {"50", "", "100", "5", "5"},
         {"01", "100", "1,65", "1,65"},
         {"01", "100", "7,6", "7,6"}},
        {474823,
         "E",
         1202,
         50,
         50,
         0,
         0.5,
         2,
         {"01", "", "0", "0", "0"},
         {"50", "50", "1,65", "0,83"},
         {"50", "50", "7,6", "3,8"}},
        // Nor is the ST it collects for the next sales: 200 of goods with 30 of ST is 200 of revenue.
        {474827,
         "S",
         5102,
         230,
         200,
         0,
         3.3,
         15.2,
         {"99", "", "0", "0", "0"},
         {"01", "200", "1,65", "3,3"},
         {"01", "200", "7,6", "15,2"},
         30},
        {474824,
         "E",
         1102,
         110,
         100,
         10,
         0,
         0,
         {"49", "", "100", "10", "10"},
         {"98", "0", "0", "0"},
         {"98", "0", "0", "0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        InsereNotaEfd({.id = c.id,
                       .data = QDate(2026, 7, 8),
                       .es = QLatin1String(c.es),
                       .cfop = c.cfop,
                       .vtotal = c.vtotal,
                       .vp = c.vp,
                       .vSt = c.vSt,
                       .vipi = c.vipi,
                       .vpis = c.vpis,
                       .vcofins = c.vcofins,
                       .extra = QStringLiteral("not_sem_item='S'")});
        ExecucaoSpedContribuicoes e = Execucao();
        CarregaContasCfop(e);
        GeraC100Contribuicoes(c.id, e);
        const QStringList c100 = LinhasDoRegistro(e.blocoC, QStringLiteral("C100"));
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c100.size(), 1);
        ASSERT_EQ(c170.size(), 1);
        const QStringList nota = CamposDaLinha(c100[0]), item = CamposDaLinha(c170[0]);
        ASSERT_GT(item.size(), 34);
        EXPECT_EQ(item.mid(18, 5), c.ipi);
        EXPECT_EQ(QStringList({item[23], item[24], item[25], item[28]}), c.pis);
        EXPECT_EQ(QStringList({item[29], item[30], item[31], item[34]}), c.cofins);
        EXPECT_EQ(nota[23], item[22]); // VL_IPI
        EXPECT_EQ(nota[24], item[28]); // VL_PIS
        EXPECT_EQ(nota[25], item[34]); // VL_COFINS
        ConfereLeiauteContribuicoes(e.blocoC, e.fim);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(c.id));
    }
}

// A sale without items takes the basic rates of the company's regime on the note's date, those its M210/M610
// state: 0,65 % and 3 % under the cumulative one, 1,65 % and 7,6 % under the other, until 31/12/2026; from
// 2027 none (EC 132/2023, art. 126), where the rates of no date kept 1,65 and 7,6 forever.
TEST_F(BlocosContribuicoes, NotaSemItensComAsAliquotasDoRegime) {
    ContasContribuicoesTeste({5102});
    const struct {
        bool cumulativo;
        QDate dia;
        double vpis, vcofins;
        QStringList pis, cofins; // CST, base, rate and value
    } casos[] = {
        {false, {2026, 7, 8}, 3.3, 15.2, {"01", "200", "1,65", "3,3"}, {"01", "200", "7,6", "15,2"}},
        {true, {2026, 7, 8}, 1.3, 6, {"01", "200", "0,65", "1,3"}, {"01", "200", "3", "6"}},
        {false, {2026, 12, 31}, 3.3, 15.2, {"01", "200", "1,65", "3,3"}, {"01", "200", "7,6", "15,2"}},
        {false, {2027, 1, 4}, 0, 0, {"01", "200", "0", "0"}, {"01", "200", "0", "0"}},
        {true, {2027, 1, 4}, 0, 0, {"01", "200", "0", "0"}, {"01", "200", "0", "0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString() + (c.cumulativo ? " cumulativo" : ""));
        InsereNotaEfd({.id = 474826,
                       .data = c.dia,
                       .vtotal = 200,
                       .vp = 200,
                       .vpis = c.vpis,
                       .vcofins = c.vcofins,
                       .extra = QStringLiteral("not_sem_item='S'")});
        ExecucaoSpedContribuicoes e = Execucao();
        e.cumulativo = c.cumulativo;
        CarregaContasCfop(e);
        GeraC100Contribuicoes(474826, e);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=474826"));
        const QStringList c100 = LinhasDoRegistro(e.blocoC, QStringLiteral("C100"));
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c100.size(), 1);
        ASSERT_EQ(c170.size(), 1);
        const QStringList nota = CamposDaLinha(c100[0]), item = CamposDaLinha(c170[0]);
        ASSERT_GT(item.size(), 34);
        EXPECT_EQ(QStringList({item[23], item[24], item[25], item[28]}), c.pis);
        EXPECT_EQ(QStringList({item[29], item[30], item[31], item[34]}), c.cofins);
        EXPECT_EQ(nota[24], item[28]); // VL_PIS
        EXPECT_EQ(nota[25], item[34]); // VL_COFINS
    }
}

// The credit on an electricity bill and on a purchase without items leaves its ICMS out of the base from
// 01/05/2023 (Lei 14.592/2023): 10.000,00 with 2.000,00 of ICMS credits 132,00 and 608,00 on 8.000,00, not
// 165,00 and 760,00 (185,00 more) as on the day before.
TEST_F(BlocosContribuicoes, CreditoDeEnergiaESemItensSemOIcmsDesdeMaioDe2023) {
    ContasContribuicoesTeste({1252, 1202});
    struct Caso {
        QDate dia;
        QString base, pis, cofins;
    } casos[] = {
        {QDate(2023, 4, 30), "10000", "165", "760"},
        {QDate(2023, 5, 1), "8000", "132", "608"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia.toString().toStdString());
        InsereNotaEfd({.id = 474830,
                       .data = c.dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("L"),
                       .modelo = QStringLiteral("06"),
                       .cfop = 1252,
                       .vtotal = 10000,
                       .vp = 10000,
                       .bcIcms = 10000,
                       .vIcms = 2000});
        ExecucaoSpedContribuicoes e = Execucao();
        CarregaContasCfop(e);
        GeraC100Contribuicoes(474830, e);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=474830"));
        const QStringList c500 = CamposDaLinha(LinhasDoRegistro(e.energia, QStringLiteral("C500")).value(0));
        const QStringList c501 = CamposDaLinha(LinhasDoRegistro(e.energia, QStringLiteral("C501")).value(0));
        const QStringList c505 = CamposDaLinha(LinhasDoRegistro(e.energia, QStringLiteral("C505")).value(0));
        ASSERT_GT(c500.size(), 12);
        ASSERT_GT(c501.size(), 5);
        ASSERT_GT(c505.size(), 5);
        EXPECT_EQ(c500.mid(8, 5), QStringList({"10000", "2000", "", c.pis, c.cofins}));
        EXPECT_EQ(c501.mid(1, 5), QStringList({"10000", "04", c.base, "1,65", c.pis}));
        EXPECT_EQ(c505.mid(1, 5), QStringList({"10000", "04", c.base, "7,6", c.cofins}));

        InsereNotaEfd({.id = 474831,
                       .data = c.dia,
                       .es = QStringLiteral("E"),
                       .cfop = 1202,
                       .vtotal = 10000,
                       .vp = 10000,
                       .bcIcms = 10000,
                       .vIcms = 2000,
                       .vpis = 1,
                       .vcofins = 1,
                       .extra = QStringLiteral("not_sem_item='S'")});
        ExecucaoSpedContribuicoes s = Execucao();
        CarregaContasCfop(s);
        GeraC100Contribuicoes(474831, s);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=474831"));
        const QStringList item = CamposDaLinha(LinhasDoRegistro(s.blocoC, QStringLiteral("C170")).value(0));
        ASSERT_GT(item.size(), 34);
        EXPECT_EQ(QStringList({item[24], item[28]}), QStringList({c.base, c.pis}));
        EXPECT_EQ(QStringList({item[30], item[34]}), QStringList({c.base, c.cofins}));
    }
}

// The NF3e entered by its key is the C500 of model 66 with its key's series and its key in field 15 (Guia
// Prático EFD-Contribuições, C500: the validator compares COD_MOD, SER and NUM_DOC with the key); the bill
// typed as paper stays model 06 without a key.
TEST_F(BlocosContribuicoes, ContaDeEnergiaNF3eComModeloSerieEChave) {
    ContasContribuicoesTeste({1252});
    const QString chave = QStringLiteral("29250415139629000194660010001234581012345676");
    const QString nfe = QStringLiteral("29250415139629000194550010001234581012345670");
    const struct {
        const char* caso;
        QString modelo, chave;
        QStringList esperado; // COD_MOD, COD_SIT, SER, NUM_DOC and, after the values, CHV_DOCe
    } casos[] = {
        {"conta em papel", QStringLiteral("01"), QString(), {"06", "00", "U", "123458", ""}},
        {"NF3e", QStringLiteral("66"), chave, {"66", "00", "001", "123458", chave}},
        // energy bought on an NF-e (Guia Prático EFD-Contribuições, C500: models 06, 28, 29, 55 and 66)
        {"NF-e", QStringLiteral("55"), nfe, {"55", "00", "001", "123458", nfe}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        InsereEnergiaEfd(474832, c.modelo, c.chave);
        ExecucaoSpedContribuicoes e = Execucao();
        CarregaContasCfop(e);
        GeraC100Contribuicoes(474832, e);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=474832"));
        const QStringList c500 = CamposDaLinha(LinhasDoRegistro(e.energia, QStringLiteral("C500")).value(0));
        ASSERT_EQ(c500.size(), 14) << qPrintable(e.energia.join(u'\n'));
        EXPECT_EQ(QStringList({c500[1], c500[2], c500[3], c500[5], c500[13]}), c.esperado);
    }
}

// An item's IPI rate is its own, as the supplier's note gave it, not the product's registry: 5 % beside
// an IPI of 80 on 1600, where the product sold by the company has none.
TEST_F(BlocosContribuicoes, ItemComAAliquotaDeIpiDoProprioItem) {
    ContasContribuicoesTeste({1102});
    InsereMaterialSped(4748201, QStringLiteral("M4782"), QStringLiteral("Chapa"), QStringLiteral("PC"),
                       QStringLiteral("72081000"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral("update materiais set mat_ipi=0 where mat_pk=4748201"));
    InsereNotaEfd({.id = 474825,
                   .data = QDate(2026, 7, 9),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("T"),
                   .cfop = 1102,
                   .vtotal = 1680,
                   .vp = 1600,
                   .vipi = 80});
    InsereItemEfd(474825,
                  {.matId = QStringLiteral("M4782"), .cfop = 1102, .quant = 16, .prven = 100, .vipi = 80});
    ExecutaTeste(QStringLiteral("update itemns set cst_ipi='49',itn_bc_ipi=1600,mat_ipi=5,pis_cst='50',"
                                "pis_bc=1600,pis_aliq=1.65,pis_valor=26.4,cof_cst='50',cof_bc=1600,"
                                "cof_aliq=7.6,cof_valor=121.6 where not_id=474825"));
    ExecucaoSpedContribuicoes e = Execucao();
    CarregaContasCfop(e);
    GeraC100Contribuicoes(474825, e);
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 1) << e.blocoC.join(u'\n').toStdString();
    EXPECT_EQ(CamposDaLinha(c170[0]).mid(18, 5), QStringList({"49", "", "1600", "5", "80"}));
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=474825"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=474825"));
}

// A reseller's purchase whose IPI can't be credited keeps it as the goods' cost, inside the item's expense
// beside a charge of its own: 2 × 50,00, 10,00 of IPI and 5,00 of other charges.
TEST_F(BlocosContribuicoes, CompraComIpiComoCustoNoValorDaMercadoria) {
    ContasContribuicoesTeste({1102});
    InsereMaterialSped(4749941, QStringLiteral("M4794"), QStringLiteral("Mesa"), QStringLiteral("UN"),
                       QStringLiteral("94032000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 474994,
                   .data = QDate(2026, 7, 9),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("T"),
                   .cfop = 1102,
                   .vtotal = 115,
                   .vp = 100,
                   .despesa = 15});
    InsereItemEfd(474994, {.matId = QStringLiteral("M4794"),
                           .cfop = 1102,
                           .quant = 2,
                           .prven = 50,
                           .despesa = 15,
                           .ipiCusto = 10});
    ExecucaoSpedContribuicoes e = Execucao();
    CarregaContasCfop(e);
    GeraC100Contribuicoes(474994, e);
    const QStringList c100 = LinhasDoRegistro(e.blocoC, QStringLiteral("C100"));
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    ASSERT_EQ(c100.size(), 1) << e.blocoC.join(u'\n').toStdString();
    ASSERT_EQ(c170.size(), 1) << e.blocoC.join(u'\n').toStdString();
    // VL_MERC 110 = 100 + the IPI not credited; VL_OUT_DA 5, the charge of its own (Guia Prático
    // EFD-Contribuições, C100 fields 16 and 20, as the EFD ICMS/IPI's C100 on entries without credit)
    EXPECT_EQ(CamposDaLinha(c100[0]).value(14), QStringLiteral("110"));
    EXPECT_EQ(CamposDaLinha(c100[0]).value(18), QStringLiteral("5"));
    // VL_ITEM 110 = 2 × 50 + the IPI not credited (Guia Prático EFD-Contribuições, C170 field 07, same rule)
    EXPECT_EQ(CamposDaLinha(c170[0]).value(5), QStringLiteral("110"));
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=474994"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=474994"));
}

// An import's rates are capped at the import rates of its date: 1,65 and 7,6 until April 2015, 2,1 and
// 9,65 from May (the extra COFINS point never passes).
TEST_F(BlocosContribuicoes, ImportacaoLimitadaAsAliquotasDaData) {
    ContasContribuicoesTeste({3102});
    InsereMaterialSped(4748301, QStringLiteral("M4783"), QStringLiteral("Motor"), QStringLiteral("PC"),
                       QStringLiteral("85011019"), QStringLiteral("1"));
    const struct {
        int nota;
        QDate dia;
        const char *pis, *cofins; // each item's rate and value
    } casos[] = {
        {474831, {2015, 4, 30}, "1,65|||16,5", "7,6|||76"},
        {474832, {2015, 5, 4}, "2,1|||21", "9,65|||96,5"},
        {474833, {2026, 12, 31}, "2,1|||21", "9,65|||96,5"},
        // No contribution on imports from 2027: nothing survives the ceiling.
        {474834, {2027, 1, 4}, "0|||0", "0|||0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        InsereNotaEfd({.id = c.nota,
                       .data = c.dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("E"),
                       .uf = QStringLiteral("EX"),
                       .cfop = 3102,
                       .vtotal = 2000,
                       .vp = 2000});
        for (int k = 0; k < 2; ++k)
            InsereItemEfd(c.nota,
                          {.matId = QStringLiteral("M4783"), .cfop = 3102, .quant = 1, .prven = 1000});
        ExecutaTeste(QStringLiteral("update itemns set pis_cst='50',pis_bc=1000,pis_aliq=2.1,pis_valor=21,"
                                    "cof_cst='50',cof_bc=1000,cof_aliq=9.65,cof_valor=96.5 where not_id=%1")
                         .arg(c.nota));
        // The second item with the extra point.
        ExecutaTeste(QStringLiteral("update itemns set cof_aliq=10.65,cof_valor=106.5 where not_id=%1 and "
                                    "itn_id=(select max(itn_id) from itemns where not_id=%1)")
                         .arg(c.nota));
        ExecucaoSpedContribuicoes e = Execucao();
        CarregaContasCfop(e);
        GeraC100Contribuicoes(c.nota, e);
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c170.size(), 2) << e.blocoC.join(u'\n').toStdString();
        for (const QString& linha : c170) {
            const QStringList campos = CamposDaLinha(linha);
            EXPECT_EQ(campos.mid(25, 4).join(u'|'), QLatin1String(c.pis)) << linha.toStdString();
            EXPECT_EQ(campos.mid(31, 4).join(u'|'), QLatin1String(c.cofins)) << linha.toStdString();
        }
        ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(c.nota));
        ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(c.nota));
    }
}

// An item sold by weight with exempt units splits on its real quantity: 1 of 1,5 kg exempt is two lines,
// not one whole line under the exempt CST.
TEST_F(BlocosContribuicoes, ItemFracionadoComParteIsentaEmDuasLinhas) {
    InsereMaterialSped(4748002, QStringLiteral("M4748K"), QStringLiteral("Queijo"), QStringLiteral("KG"),
                       QStringLiteral("04061010"), QStringLiteral("0"));
    InsereNotaEfd({.id = 474809, .data = QDate(2026, 7, 7), .vtotal = 15, .vp = 15});
    InsereItemEfd(474809, {.matId = QStringLiteral("M4748K"), .quant = 1.5, .prven = 10, .pis = 0.08});
    ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=1 where not_id=474809"));
    ExecucaoSpedContribuicoes e = Execucao();
    CarregaContasCfop(e);
    GeraC100Contribuicoes(474809, e);
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 2) << e.blocoC.join(u'\n').toStdString();
    EXPECT_EQ(CamposDaLinha(c170[0]).mid(3, 3), QStringList({"1", "KG", "10"}));
    EXPECT_EQ(CamposDaLinha(c170[1]).mid(3, 3), QStringList({"0,5", "KG", "5"}));
    EXPECT_EQ(CamposDaLinha(c170[0])[23], QStringLiteral("06"));
    EXPECT_EQ(CamposDaLinha(c170[1])[23], QStringLiteral("01"));
}

// A purchase's credit takes the CST of the revenue its month has, as 0111 splits it (IN RFB 1.009/2010, table
// 4.3.3): 50 taxed in the country only, 51 non-taxed, 52 export, 53 to 55 two of them, 56 all three. Every
// entry was written 56, also for a company that only sells taxed in the country.
TEST_F(BlocosContribuicoes, CstDoCreditoPelaReceitaDoMes) {
    const QDate dia(2019, 5, 10); // a month no other test uses
    // The purchase's CFOP has its account, as the file asks.
    ContasContribuicoesTeste({1102});
    InsereMaterialSped(4749901, QStringLiteral("M47499"), QStringLiteral("Fio"), QStringLiteral("PC"),
                       QStringLiteral("85444900"), QStringLiteral("0"));
    const auto apaga = [] {
        for (const char* tabela : {"itemns", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id between 474990 and 474999")
                             .arg(QLatin1String(tabela)));
    };
    apaga();
    InsereNotaEfd(
        {.id = 474990, .data = dia, .es = QStringLiteral("E"), .cfop = 1102, .vtotal = 100, .vp = 100});
    InsereItemEfd(474990, {.matId = QStringLiteral("M47499"), .cfop = 1102, .quant = 1, .prven = 100});
    ExecutaTeste(QStringLiteral("update itemns set pis_cst='56',cof_cst='56',pis_bc=100,pis_aliq=1.65,"
                                "pis_valor=1.65,cof_bc=100,cof_aliq=7.6,cof_valor=7.6 where not_id=474990"));
    // The month's sales: taxed, exempt (every unit) and exported.
    const auto venda = [&dia](int id, int cfop, double isentas) {
        InsereNotaEfd({.id = id, .data = dia, .cfop = cfop, .vtotal = 1000, .vp = 1000});
        InsereItemEfd(id, {.matId = QStringLiteral("M47499"), .cfop = cfop, .quant = 10, .prven = 100});
        if (isentas > 0)
            ExecutaTeste(
                QStringLiteral("update itemns set itn_ipc_quant=%1 where not_id=%2").arg(isentas).arg(id));
    };
    const struct {
        bool tributada, isenta, exportacao;
        const char* cst;
    } casos[] = {
        {true, false, false, "50"}, {false, true, false, "51"},  {false, false, true, "52"},
        {true, true, false, "53"},  {true, false, true, "54"},   {false, true, true, "55"},
        {true, true, true, "56"},   {false, false, false, "50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cst);
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 474991 and 474999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 474991 and 474999"));
        if (c.tributada) venda(474991, 5102, 0);
        if (c.isenta) venda(474992, 5102, 10);
        if (c.exportacao) venda(474993, 7101, 0);
        ExecucaoSpedContribuicoes e = Execucao();
        e.cstCredito.reset();
        e.ini = QDate(2019, 5, 1);
        e.fim = QDate(2019, 5, 31);
        CarregaContasCfop(e);
        GeraC100Contribuicoes(474990, e);
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c170.size(), 1) << e.blocoC.join(u'\n').toStdString();
        const QStringList item = CamposDaLinha(c170[0]);
        EXPECT_EQ(item[23], QLatin1String(c.cst)); // CST_PIS
        EXPECT_EQ(item[29], QLatin1String(c.cst)); // CST_COFINS
        // The same revenue as the file's 0111 states it.
        const ReceitasDoPeriodo receitas = ReceitasRateioSpedContribuicoes(e.ini, e.fim);
        EXPECT_EQ(receitas.tributadaMercadoInterno, c.tributada ? Moeda(1000) : Moeda());
        EXPECT_EQ(receitas.naoTributadaMercadoInterno, c.isenta ? Moeda(1000) : Moeda());
        EXPECT_EQ(receitas.exportacao, c.exportacao ? Moeda(1000) : Moeda());
    }
    apaga();
}

// A drawback export (7127) and the sales to a trading company with the end of export (5501, 6502) are gross
// revenue in 0111's export column, and a credit of the month ties to it: 54 with taxed sales, 52 alone. They
// counted as no revenue at all, and the credit as 50.
TEST_F(BlocosContribuicoes, DrawbackEVendaATradingSaoReceitaDeExportacao) {
    const QDate dia(2021, 10, 11); // a month no other test uses
    ContasContribuicoesTeste({1102});
    InsereMaterialSped(4759901, QStringLiteral("M47599"), QStringLiteral("Fio"), QStringLiteral("PC"),
                       QStringLiteral("85444900"), QStringLiteral("0"));
    const auto apaga = [] {
        for (const char* tabela : {"itemns", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id between 475990 and 475999")
                             .arg(QLatin1String(tabela)));
    };
    apaga();
    InsereNotaEfd(
        {.id = 475990, .data = dia, .es = QStringLiteral("E"), .cfop = 1102, .vtotal = 100, .vp = 100});
    InsereItemEfd(475990, {.matId = QStringLiteral("M47599"), .cfop = 1102, .quant = 1, .prven = 100});
    ExecutaTeste(QStringLiteral("update itemns set pis_cst='56',cof_cst='56',pis_bc=100,pis_aliq=1.65,"
                                "pis_valor=1.65,cof_bc=100,cof_aliq=7.6,cof_valor=7.6 where not_id=475990"));
    const struct {
        std::initializer_list<int> vendas;
        const char* r0111;
        const char* cst;
    } casos[] = {
        {{5102, 7127, 5501, 6502}, "|0111|1000|0|3000|0|4000|", "54"},
        {{7127}, "|0111|0|0|1000|0|1000|", "52"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.r0111);
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 475991 and 475999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 475991 and 475999"));
        int id = 475990;
        for (const int cfop : c.vendas) {
            InsereNotaEfd({.id = ++id, .data = dia, .cfop = cfop, .vtotal = 1000, .vp = 1000});
            InsereItemEfd(id, {.matId = QStringLiteral("M47599"), .cfop = cfop, .quant = 10, .prven = 100});
        }
        ExecucaoSpedContribuicoes e = Execucao();
        e.matriz = false;
        e.cstCredito.reset();
        e.ini = QDate(2021, 10, 1);
        e.fim = QDate(2021, 10, 31);
        ReceitasSpedContribuicoes(e);
        EXPECT_EQ(LinhasDoRegistro(e.arquivo, QStringLiteral("0111")), QStringList({QLatin1String(c.r0111)}));
        CarregaContasCfop(e);
        GeraC100Contribuicoes(475990, e);
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c170.size(), 1) << e.blocoC.join(u'\n').toStdString();
        EXPECT_EQ(CamposDaLinha(c170[0])[23], QLatin1String(c.cst)); // CST_PIS
        EXPECT_EQ(CamposDaLinha(c170[0])[29], QLatin1String(c.cst)); // CST_COFINS
    }
    apaga();
}

// The return of goods made here sold under substitution (1410, 2410) is a sale's return as that of bought
// goods (1411, 2411): the month's returns count both.
TEST_F(BlocosContribuicoes, DevolucaoDaProducaoComSubstituicaoNasDevolucoes) {
    const QDate dia(2022, 9, 12); // a month no other test uses
    InsereMaterialSped(4759902, QStringLiteral("M47598"), QStringLiteral("Tinta"), QStringLiteral("PC"),
                       QStringLiteral("32081010"), QStringLiteral("0"));
    int id = 475980;
    for (const int cfop : {1410, 2410, 1411}) {
        InsereNotaEfd(
            {.id = ++id, .data = dia, .es = QStringLiteral("E"), .cfop = cfop, .vtotal = 100, .vp = 100});
        InsereItemEfd(id, {.matId = QStringLiteral("M47598"), .cfop = cfop, .quant = 1, .prven = 100});
    }
    ExecucaoSpedContribuicoes e = Execucao();
    e.matriz = false;
    e.ini = QDate(2022, 9, 1);
    e.fim = QDate(2022, 9, 30);
    ReceitasSpedContribuicoes(e);
    EXPECT_EQ(e.devolucoes, Moeda(300));
    for (const char* tabela : {"itemns", "notas"})
        ExecutaTeste(QStringLiteral("delete from %1 where not_id between 475981 and 475983")
                         .arg(QLatin1String(tabela)));
}

TEST_F(BlocosContribuicoes, ServicoTomadoSemPrestadorParaOArquivo) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id between 474900 and 474999"));
    InsereParticipante({4749001, QStringLiteral("Prestador Contrib")});
    ExecutaTeste(QStringLiteral(
        "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,spe_ser,"
        "spe_doc_num,spe_dt_doc,spe_vl_doc,spe_vl_pis) values(474901,'0','1',4749001,'02','1',"
        "'55','2026-07-02',100,1.65)"));
    ExecucaoSpedContribuicoes e = Execucao();
    BlocoASpedContribuicoes(e);
    EXPECT_FALSE(e.interrompido);
    EXPECT_EQ(e.blocoA, QStringList({QStringLiteral("|A100|0|1||02|1||55||||||||||||||")}));
    ConfereLeiauteContribuicoes(e.blocoA, e.fim);

    // Cancelled or not, a service taken without provider stops the file.
    ExecutaTeste(
        QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_sit,spe_ser,"
                       "spe_doc_num,spe_dt_doc,spe_vl_doc,spe_vl_pis) values(474902,'0','1','02','1','56',"
                       "'2026-07-03',100,1.65)"));
    ExecucaoSpedContribuicoes parada = Execucao();
    Roteiro().EsperaMensagem(QStringLiteral("Nota de serviço sem prestador. Número 56"));
    BlocoASpedContribuicoes(parada);
    EXPECT_TRUE(parada.interrompido);
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id between 474900 and 474999"));
}

// A service taken gives a credit only as an input (Lei 10.637/2002 and 10.833/2003, art. 3º II): its A170
// states the nature "03", also for an item stored as "13" (other operations) before.
TEST_F(BlocosContribuicoes, ServicoTomadoComCreditoComoInsumo) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id between 474960 and 474969"));
    InsereParticipante({4749601, QStringLiteral("Prestador Insumo")});
    const struct {
        int id;
        const char* guardada;
    } casos[] = {{474961, "13"}, {474962, "03"}};
    for (const auto& c : casos) {
        ExecutaTeste(
            QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,"
                           "spe_cod_sit,spe_ser,spe_doc_num,spe_dt_doc,spe_vl_doc,spe_vl_bc_pis,"
                           "spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins) values(%1,'0','1',4749601,'00',"
                           "'1','%1','2026-07-02',100,100,1.65,100,7.6)")
                .arg(c.id));
        ExecutaTeste(
            QStringLiteral("insert into sped_a170(spe_a170_id,spe_id,spe_num_item,spe_cod_item,"
                           "spe_descr_compl,spe_vl_item,spe_vl_desc,spe_nat_bc_cred,"
                           "spe_ind_orig_cred,spe_cst_pis,spe_vl_bc_pis,spe_aliq_pis,spe_vl_pis,"
                           "spe_cst_cofins,spe_vl_bc_cofins,spe_aliq_cofins,spe_vl_cofins) values(%1,"
                           "%1,1,'MANUT','MANUTENCAO',100,0,'%2','0','56',100,1.65,1.65,'56',100,7.6,"
                           "7.6)")
                .arg(c.id)
                .arg(QLatin1String(c.guardada)));
    }
    ExecucaoSpedContribuicoes e = Execucao();
    BlocoASpedContribuicoes(e);
    const QStringList a170 = LinhasDoRegistro(e.blocoA, QStringLiteral("A170"));
    ASSERT_EQ(a170.size(), std::size(casos));
    for (const QString& linha : a170)
        EXPECT_EQ(CampoSped(linha, 7), QStringLiteral("03")) << linha.toStdString();
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id between 474960 and 474969"));
}

// The group's notes of April and May 2018 are written from their simulated columns; the exempt part of a
// split item then carries no base.
TEST_F(BlocosContribuicoes, NotaSimuladaLeAsColunasSimuladas) {
    InsereMaterialSped(4748101, QStringLiteral("M4781"), QStringLiteral("Computador"), QStringLiteral("PC"),
                       QStringLiteral("84714900"), QStringLiteral("0"));
    ContasContribuicoesTeste({5102});
    InsereNotaEfd({.id = 474811,
                   .data = QDate(2026, 7, 10), // the writer is told which columns; the month is the walk's
                   .numero = 811,
                   .vtotal = 1000,
                   .vp = 1000,
                   .bcIcms = 1000,
                   .vIcms = 180,
                   .vpis = 16.5,
                   .vcofins = 76,
                   .extra = QStringLiteral("not_vpis_simulado=9.9,not_vcofins_simulado=45.6,not_chave_nfe="
                                           "'35180412345678000195550010000008111000008110'")});
    InsereItemEfd(474811, {.matId = QStringLiteral("M4781"),
                           .quant = 10,
                           .prven = 100,
                           .bcIcms = 1000,
                           .aliq = 18,
                           .vIcms = 180});
    ExecutaTeste(
        QStringLiteral("update itemns set pis_cst='01',pis_bc=1000,pis_aliq=1.65,pis_valor=16.5,cof_bc=1000,"
                       "cof_aliq=7.6,cof_valor=76,itn_ipc_quant=null,itn_ipc_quant_simulado=4,"
                       "pis_cst_simulado='01',pis_bc_simulado=600,pis_aliq_simulado=1.65,"
                       "pis_valor_simulado=9.9,cof_cst_simulado='01',cof_bc_simulado=600,"
                       "cof_aliq_simulado=7.6,cof_valor_simulado=45.6 where not_id=474811"));
    ExecucaoSpedContribuicoes e = Execucao();
    CarregaContasCfop(e);
    GeraC100ContribuicoesSimulado(474811, e);
    ASSERT_EQ(e.blocoC.size(), 3);
    EXPECT_EQ(CampoSped(e.blocoC[0], 26), QStringLiteral("9,9"));
    EXPECT_EQ(e.blocoC[1].section(u'|', 25, 30), QStringLiteral("06|0|0|||0"));
    EXPECT_EQ(e.blocoC[2].section(u'|', 25, 30), QStringLiteral("01|600|1,65|||9,9"));

    ExecucaoSpedContribuicoes normal = Execucao();
    CarregaContasCfop(normal);
    GeraC100Contribuicoes(474811, normal);
    ASSERT_EQ(normal.blocoC.size(), 2);
    EXPECT_EQ(normal.blocoC[1].section(u'|', 25, 30), QStringLiteral("01|1000|1,65|||16,5"));
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=474811"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=474811"));
}

// A branch amount that is no number stops the merge instead of counting as 0.
TEST_F(BlocosContribuicoes, FilialComValorQueNaoEhNumero) {
    ExecutaTeste(QStringLiteral("delete from sped_0140"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
                       "'FILIAL 02','Filial Dois','12345678000276','BA','2',2927408,'','')"));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    QDir().mkpath(pasta);
    const QString arquivo =
        QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2026_07.txt"));
    struct Caso {
        QStringList linhas;
        std::function<void(ExecucaoSpedContribuicoes&)> importa;
        QString mensagem;
    };
    const Caso casos[] = {
        {{"|0111|800|1OO|100|0|1000,5|"}, ImportaFilial0111, "'1OO' não é um valor válido (registro 0111)."},
        {{"|0111|800|100|100|0|"}, ImportaFilial0111, "'' não é um valor válido (registro 0111)."},
        {{"|M400|06||||", "|M410|401|200|||", "|M410|402|2OO|||"},
         ImportaFilialM400,
         "'2OO' não é um valor válido (registro M410)."},
    };
    for (const Caso& c : casos) {
        SalvaListaArquivo(
            arquivo,
            QStringList{"|0000|006|0|||01072026|31072026|Filial Dois|12345678000276|BA|2927408||00|2|"} +
                c.linhas);
        ExecucaoSpedContribuicoes e = Execucao();
        try {
            c.importa(e);
            ADD_FAILURE() << c.linhas.join(u' ').toStdString();
        } catch (const ErroConversao& erro) {
            EXPECT_EQ(QString::fromUtf8(erro.what()), c.mensagem);
        }
    }
}

// A transport document of July 2026 (model 08, entry on the 5th), its credit columns as given ("" none).
void Conhecimento(int id, double vt, const QString& credito = {}) {
    ExecutaTeste(
        QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                       "ctc_cif_fob,ctc_bc_icms,ctc_v_icms,ctc_outras) values(%1,4749101,'08','1',%2,"
                       "'2026-07-05',%3,'1',%3,120,0)")
            .arg(id)
            .arg(id - 474900)
            .arg(vt));
    if (!credito.isEmpty())
        ExecutaTeste(QStringLiteral("update ctc set ") + credito + QStringLiteral(" where ctc_id=") +
                     QString::number(id));
}

QString ColunaCtc(int id, const QString& coluna) {
    return ValorTeste(QStringLiteral("select ") + coluna + QStringLiteral(" from ctc where ctc_id=") +
                      QString::number(id))
        .toString()
        .trimmed();
}

// No document of these tests left, their carrier there.
void ApagaConhecimentos() {
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_id between 474900 and 474999"));
    if (ValorTeste(QStringLiteral("select count(*) from cliente where p_id=4749101")).toInt() == 0)
        InsereParticipante({4749101, QStringLiteral("Transportadora Contrib")});
}

const QString CreditoVenda =
    QStringLiteral("ind_nat_frt='0',cst_pis='56',nat_bc_cred='07',vl_bc_pis=500,aliq_pis=1.65,vl_pis=8.25,"
                   "aliq_cofins=7.6,vl_cofins=38");

// As the run does it: the month's documents completed, then block D read.
void CompletaEBlocoD(ExecucaoSpedContribuicoes& e) {
    CompletaConhecimentosSpedContribuicoes(e);
    BlocoDSpedContribuicoes(e);
}

// Documents without PIS/COFINS get the company's defaults and keep them; only credit documents are written.
TEST_F(BlocosContribuicoes, ConhecimentosComCreditoPadraoNoBlocoD) {
    ApagaConhecimentos();
    Conhecimento(474901, 1000);
    Conhecimento(474902, 300,
                 QStringLiteral("ind_nat_frt='4',cst_pis='98',nat_bc_cred='',vl_bc_pis=0,aliq_pis=0,"
                                "vl_pis=0,aliq_cofins=0,vl_cofins=0"));
    Conhecimento(474903, 500, CreditoVenda);
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    EXPECT_EQ(
        e.blocoD,
        // The default credit is taken on the value less its ICMS of 120 (it was taken on the whole 1000).
        QStringList({"|D100|0|1|4749101|08|00|1||1||05072026|05072026|||1000||1|1000|1000|120|0||3.01.27|",
                     "|D101|2|1000|50|01|880|1,65|14,52|3.01.27|",
                     "|D105|2|1000|50|01|880|7,6|66,88|3.01.27|",
                     "|D100|0|1|4749101|08|00|1||3||05072026|05072026|||500||1|500|500|120|0||3.01.27|",
                     "|D101|0|500|50|07|500|1,65|8,25|3.01.27|", "|D105|0|500|50|07|500|7,6|38|3.01.27|"}));
    EXPECT_EQ(e.colecoes.participantes, QStringList({QStringLiteral("4749101")}));
    EXPECT_EQ(ColunaCtc(474901, QStringLiteral("vl_cofins")).toDouble(), 66.88);
    EXPECT_EQ(ColunaCtc(474902, QStringLiteral("ind_nat_frt")), QStringLiteral("4"));

    // A unit without freight credit: its new document gets no credit and stays out of the block.
    const InterruptorTeste semCredito(InterruptorUnidadesSemCreditoFrete, CNPJEmpresa);
    Conhecimento(474904, 200);
    ExecucaoSpedContribuicoes unidade = Execucao();
    CompletaEBlocoD(unidade);
    EXPECT_EQ(unidade.blocoD.size(), 6);
    EXPECT_EQ(ColunaCtc(474904, QStringLiteral("ind_nat_frt")), QStringLiteral("4"));
    EXPECT_EQ(ColunaCtc(474904, QStringLiteral("cst_pis")), QStringLiteral("98"));
    EXPECT_EQ(ColunaCtc(474904, QStringLiteral("vl_bc_pis+vl_pis+vl_cofins")).toDouble(), 0);
    ApagaConhecimentos();
}

// A document left without credit as "9 - Outros" (a taker outside the cargo's parties) stays out of block D
// and is named in the run's warnings (it was left out without a word); a transfer, without credit by law,
// is not.
TEST_F(BlocosContribuicoes, ConhecimentoOutrosSemCreditoAvisado) {
    ApagaConhecimentos();
    Conhecimento(474941, 400,
                 QStringLiteral("ind_nat_frt='9',cst_pis='98',nat_bc_cred='',vl_bc_pis=0,aliq_pis=0,"
                                "vl_pis=0,aliq_cofins=0,vl_cofins=0"));
    Conhecimento(474942, 300,
                 QStringLiteral("ind_nat_frt='4',cst_pis='98',nat_bc_cred='',vl_bc_pis=0,aliq_pis=0,"
                                "vl_pis=0,aliq_cofins=0,vl_cofins=0"));
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    EXPECT_TRUE(e.blocoD.isEmpty()) << e.blocoD.join(u'\n').toStdString();
    EXPECT_EQ(e.avisos,
              QStringList({QStringLiteral(
                  "Conhecimento de transporte 41 (ID 474941) sem crédito de PIS/COFINS (natureza do frete "
                  "\"9 - Outros\"): fora do bloco D. Se a empresa tem direito ao crédito, altere a operação "
                  "do conhecimento.")}));
    ApagaConhecimentos();
}

// Freight bought with goods takes the nature of what it carried, as the document's CFOP tells: an
// industrial establishment's inputs "02", goods for resale and the rest "01". Every purchase's freight was
// written "01" (goods for resale) before, also a nature stored that way by an earlier run.
TEST_F(BlocosContribuicoes, NaturezaDoCreditoDoFretePeloQueCarregou) {
    ApagaConhecimentos();
    const struct {
        int id;
        const char* cfop;
        const char* credito; // stored credit columns, "" for the month's defaults
        const char* natureza;
    } casos[] = {
        {474951, "1352", "", "02"},
        {474952, "2352", "", "02"},
        {474953, "1351", "", "01"},
        {474954, "2353", "", "01"},
        {474955, "", "", "01"},
        {474956, "1352",
         "ind_nat_frt='2',cst_pis='56',nat_bc_cred='01',vl_bc_pis=880,aliq_pis=1.65,vl_pis=14.52,"
         "aliq_cofins=7.6,vl_cofins=66.88",
         "02"},
        {474957, "1352",
         "ind_nat_frt='0',cst_pis='56',nat_bc_cred='07',vl_bc_pis=500,aliq_pis=1.65,vl_pis=8.25,"
         "aliq_cofins=7.6,vl_cofins=38",
         "07"},
    };
    for (const auto& c : casos) {
        Conhecimento(c.id, 1000, QString::fromLatin1(c.credito));
        ExecutaTeste(
            QStringLiteral("update ctc set ctc_cfop=%1 where ctc_id=%2")
                .arg(*c.cfop ? QStringLiteral("'%1'").arg(QLatin1String(c.cfop)) : QStringLiteral("null"))
                .arg(c.id));
    }
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    ASSERT_EQ(e.blocoD.size(), 3 * std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].id);
        for (int r : {1, 2}) {
            QStringList campos = e.blocoD[3 * i + r].split(u'|');
            EXPECT_EQ(campos.value(5), QLatin1String(casos[i].natureza)) << e.blocoD[3 * i + r].toStdString();
        }
        if (!*casos[i].credito)
            EXPECT_EQ(ColunaCtc(casos[i].id, QStringLiteral("nat_bc_cred")),
                      QLatin1String(casos[i].natureza));
    }
    ApagaConhecimentos();
}

// The defaults of the month are written all together or not at all.
TEST_F(BlocosContribuicoes, CreditoPadraoDosConhecimentosTudoOuNada) {
    ApagaConhecimentos();
    Conhecimento(474911, 1000);
    Conhecimento(474912, 2000);
    {
        FalhaNaLinha falha(QStringLiteral("ctc"), 2, QStringLiteral("update"));
        ExecucaoSpedContribuicoes e = Execucao();
        Roteiro().EsperaMensagem();
        EXPECT_THROW(CompletaConhecimentosSpedContribuicoes(e), AbortaSilencioso);
    }
    EXPECT_EQ(ColunaCtc(474911, QStringLiteral("coalesce(ind_nat_frt,'-')")), QStringLiteral("-"));
    EXPECT_EQ(ColunaCtc(474912, QStringLiteral("coalesce(ind_nat_frt,'-')")), QStringLiteral("-"));
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    EXPECT_EQ(e.blocoD.size(), 6);
    ApagaConhecimentos();
}

// Block D only reads the month: a document that came in after the month's documents were completed is
// written with the defaults it will be given, and left as it is.
TEST_F(BlocosContribuicoes, BlocoDSoLeOMes) {
    ApagaConhecimentos();
    Conhecimento(474931, 1000);
    ExecucaoSpedContribuicoes e = Execucao();
    BlocoDSpedContribuicoes(e);
    ASSERT_EQ(e.blocoD.size(), 3);
    // the credit on the value less its ICMS of 120
    EXPECT_EQ(e.blocoD[1], QStringLiteral("|D101|2|1000|50|01|880|1,65|14,52|3.01.27|"));
    EXPECT_EQ(ColunaCtc(474931, QStringLiteral("coalesce(ind_nat_frt,'-')")), QStringLiteral("-"));
    ExecucaoSpedContribuicoes depois = Execucao();
    CompletaEBlocoD(depois);
    EXPECT_EQ(depois.blocoD, e.blocoD);
    EXPECT_EQ(ColunaCtc(474931, QStringLiteral("ind_nat_frt")), QStringLiteral("2"));
    ApagaConhecimentos();
}

// A closed month is only read: its document without credit is written with the defaults it would be
// given, and stays without one (the database keeps a closed month's credit columns). The run gave it them
// in the closed month before.
TEST_F(BlocosContribuicoes, MesFechadoSoLidoComOCreditoPadrao) {
    ApagaConhecimentos();
    Conhecimento(474961, 1000);
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(474961,7,2026)"));
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=474961"));
    ASSERT_EQ(e.blocoD.size(), 3);
    EXPECT_EQ(e.blocoD[1], QStringLiteral("|D101|2|1000|50|01|880|1,65|14,52|3.01.27|"));
    EXPECT_EQ(ColunaCtc(474961, QStringLiteral("coalesce(ind_nat_frt,'-')")), QStringLiteral("-"));
    ApagaConhecimentos();
}

// Another workstation gave the document its credit after this run read it: that credit stays and is written.
TEST_F(BlocosContribuicoes, CreditoDoConhecimentoDadoNaOutraEstacao) {
    ApagaConhecimentos();
    Conhecimento(474921, 500);
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        ExecutaTeste(QStringLiteral("update ctc set ") + CreditoVenda +
                     QStringLiteral(" where ctc_id=474921"));
    });
    ExecucaoSpedContribuicoes e = Execucao();
    CompletaEBlocoD(e);
    EXPECT_EQ(ColunaCtc(474921, QStringLiteral("nat_bc_cred")), QStringLiteral("07"));
    ASSERT_EQ(e.blocoD.size(), 3);
    EXPECT_EQ(e.blocoD[1], QStringLiteral("|D101|0|500|50|07|500|1,65|8,25|3.01.27|"));
    ApagaConhecimentos();
}

// Block P states the contribution on IT services at the month's rate: 2 % until November 2015, 4,5 % from
// December 2015 (Lei 13.161/2015). It stated 2 % for every month before. Its P200 takes it under the
// services' revenue code, 2985-01 (Lei 12.546/2011, art. 7), where it took the goods' 2991-01 (art. 8) for
// every activity. From 2025 the CPRB is filed in the EFD-Reinf alone (Nota Técnica EFD-Contribuições
// 009/2024): no block P, while the month's contribution (the report's) is 3,6, 2,7 and 1,8 % in 2025, 2026
// and 2027 and nothing from 2028 (Lei 14.973/2024).
TEST_F(BlocosContribuicoes, BlocoPPelaAliquotaDoMes) {
    const struct {
        QDate mes;
        QStringList bloco; // after P001 and P010
        double vendas = 1000;
    } casos[] = {
        // Before June 2013 the goods of art. 8 too, each under its own revenue code.
        {{2013, 3, 1},
         {"|P100|01032013|31032013|5000|00000025|1000|0|1000|2|20|||",
          "|P100|01032013|31032013|5000|00100040|4000|0|4000|1|40|||", "|P200|032013|20|||20|298501|",
          "|P200|032013|40|||40|299101|"},
         5000},
        {{2015, 11, 1},
         {"|P100|01112015|30112015|1000|00000025|1000|0|1000|2|20|||", "|P200|112015|20|||20|298501|"}},
        {{2015, 12, 1},
         {"|P100|01122015|31122015|1000|00000025|1000|0|1000|4,5|45|||", "|P200|122015|45|||45|298501|"}},
        {{2024, 6, 1},
         {"|P100|01062024|30062024|1000|00000025|1000|0|1000|4,5|45|||", "|P200|062024|45|||45|298501|"}},
    };
    const auto servico = [](QDate dia) {
        ExecutaTeste(QStringLiteral(
                         "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,"
                         "spe_ser,spe_sub,spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,"
                         "spe_ind_pgto,spe_vl_desc,spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,"
                         "spe_vl_pis_ret,spe_vl_cofins_ret,spe_vl_iss,spe_servico_ti) values(7301,'1','0',"
                         "4501001,'00','1','','7301','CHV7301','%1','%1',1000,'1',0,1000,16.5,1000,76,0,0,50,"
                         "'S')")
                         .arg(dia.toString(Qt::ISODate)));
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString(Qt::ISODate).toStdString());
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id=7301"));
        servico(c.mes.addDays(9));
        ExecucaoSpedContribuicoes e = Execucao();
        e.matriz = false;
        e.desoneracao = true;
        e.ini = c.mes;
        e.fim = c.mes.addMonths(1).addDays(-1);
        e.vendasMes = Moeda::DeDouble(c.vendas);
        BlocoPSpedContribuicoes(e);
        ASSERT_GE(e.arquivo.size(), 4);
        EXPECT_EQ(e.arquivo.mid(2, e.arquivo.size() - 3), c.bloco);
        EXPECT_EQ(e.arquivo.first(), QStringLiteral("|P001|0|"));
    }
    for (const auto& [mes, contribuicao] :
         {std::pair{QDate(2025, 3, 1), 36}, std::pair{QDate(2026, 3, 1), 27},
          std::pair{QDate(2027, 12, 1), 18}, std::pair{QDate(2028, 1, 1), 0},
          std::pair{QDate(2046, 7, 1), 0}}) {
        SCOPED_TRACE(mes.toString(Qt::ISODate).toStdString());
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id=7301"));
        servico(mes.addDays(9));
        ExecucaoSpedContribuicoes e = Execucao();
        e.desoneracao = true;
        e.ini = mes;
        e.fim = mes.addMonths(1).addDays(-1);
        e.vendasMes = Moeda(1000);
        BlocoPSpedContribuicoes(e);
        EXPECT_EQ(e.arquivo, QStringList());
        EXPECT_EQ(CprbSpedContribuicoes(e).contribuicaoTI, Moeda(contribuicao));
    }
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id=7301"));
}

// A manufacturer's goods (art. 8) owe the contribution for as long as the dated table keeps their rate: 2,5 %
// in 2020 and 2024; 60 % of it in 2026 (Lei 14.973/2024), when block P is no longer filed (Nota Técnica
// EFD-Contribuições 009/2024). Block P filed them only before June 2013, and a P200 of 0 after.
TEST_F(BlocosContribuicoes, BlocoPDasMercadoriasPelaTabelaDatada) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_id=7301"));
    const struct {
        QDate mes;
        QStringList bloco; // after P001 and P010
    } casos[] = {
        {{2020, 10, 1},
         {"|P100|01102020|31102020|10000|00100040|10000|0|10000|2,5|250|||",
          "|P200|102020|250|||250|299101|"}},
        {{2024, 10, 1},
         {"|P100|01102024|31102024|10000|00100040|10000|0|10000|2,5|250|||",
          "|P200|102024|250|||250|299101|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString(Qt::ISODate).toStdString());
        ExecucaoSpedContribuicoes e = Execucao();
        e.matriz = false;
        e.desoneracao = true;
        e.ini = c.mes;
        e.fim = c.mes.addMonths(1).addDays(-1);
        e.vendasMes = Moeda(10000);
        BlocoPSpedContribuicoes(e);
        ASSERT_GE(e.arquivo.size(), 4);
        EXPECT_EQ(e.arquivo.mid(2, e.arquivo.size() - 3), c.bloco);
    }
    EXPECT_EQ(AliquotaCprb(QStringLiteral("00100040"), QDate(2026, 10, 1)), Moeda::DeDouble(1.5));
}

// A coupon's zero-rated sale takes the notes' CST: 49 from December 2015 to March 2018, when the exempt
// revenue was not listed, 06 before and after, as M400/M410 list it (it stayed 49 for good).
TEST_F(BlocosContribuicoes, CupomComAliquotaZeroNoCstDasNotasEDoM410) {
    const auto limpa = [] {
        ExecutaTeste(QStringLiteral("delete from ecf_rec_isenta where cf_id in(750101,750102)"));
        ExecutaTeste(QStringLiteral("delete from item_ecf where cf_id in(750101,750102)"));
        for (const char* tabela : {"ecf_red_z", "ecf", "ecf_equip"})
            ExecutaTeste(QStringLiteral("delete from %1 where num_equip=7501").arg(QLatin1String(tabela)));
    };
    limpa();
    ExecutaTeste(QStringLiteral("delete from materiais where mat_id='M7501'"));
    InsereMaterialSped(7501, QStringLiteral("M7501"), QStringLiteral("Livro"), QStringLiteral("UN"),
                       QStringLiteral("49019900"), QStringLiteral("0"));
    ExecutaTeste(
        QStringLiteral("insert into ecf_equip(num_equip,num_ns,modelo) values(7501,'NS7501','MOD 75')"));
    const struct {
        int id;
        QDate dia;
        const char* cst;
        bool m400;
    } casos[] = {{750101, {2016, 5, 10}, "49", false}, {750102, {2024, 5, 10}, "06", true}};
    for (const auto& c : casos) {
        const QString dia = c.dia.toString(Qt::ISODate);
        ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh) values(%1,7501,'%2 10:00:00')")
                         .arg(c.id)
                         .arg(dia));
        ExecutaTeste(QStringLiteral("insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,"
                                    "icf_st,icf_unidade,icf_cst_pis_cof,icf_bc_pis_cof,icf_pis,icf_cof) "
                                    "values(%1,%1,1,'M7501',1,30,'FF','UN','06',0,0,0)")
                         .arg(c.id));
        ExecutaTeste(QStringLiteral("insert into ecf_rec_isenta(eri_id,cf_id,eri_natureza,eri_valor) "
                                    "values(%1,%1,401,30)")
                         .arg(c.id));
        ExecutaTeste(
            QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,num_equip,erz_cro,erz_crz,"
                           "erz_num_coo_fin,erz_gt_fin,erz_vl_brt) values(%1,'%2',7501,1,1,10,30,30)")
                .arg(c.id)
                .arg(dia));
    }
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString());
        ExecucaoSpedContribuicoes e = Execucao();
        e.ini = QDate(c.dia.year(), c.dia.month(), 1);
        e.fim = e.ini.addMonths(1).addDays(-1);
        BlocoC400SpedContribuicoes(e);
        for (const char* registro : {"C481", "C485"}) {
            const QStringList linhas = e.blocoC.filter(QStringLiteral("|%1|").arg(QLatin1String(registro)));
            ASSERT_EQ(linhas.size(), 1) << registro;
            EXPECT_TRUE(linhas[0].startsWith(
                QStringLiteral("|%1|%2|30|").arg(QLatin1String(registro), QLatin1String(c.cst))))
                << linhas[0].toStdString();
        }
        BlocoMSpedContribuicoes(e);
        // M400 states the CST's total revenue (it went out with VL_TOT_REC empty)
        EXPECT_EQ(e.arquivo.contains(QStringLiteral("|M400|06|30|||")), c.m400);
        EXPECT_EQ(e.arquivo.contains(QStringLiteral("|M410|401|30|||")), c.m400);
    }
    limpa();
}

// ECF_MOD is obligatory in C400: a printer with reductions in the month and no model stops the file
// (it was only warned of, and the line went out with the field empty).
TEST_F(BlocosContribuicoes, EquipamentoSemModeloComReducaoInterrompeOArquivo) {
    const auto limpa = [] {
        for (const char* tabela : {"ecf_red_z", "ecf", "ecf_equip"})
            ExecutaTeste(QStringLiteral("delete from %1 where num_equip=7401").arg(QLatin1String(tabela)));
    };
    limpa();
    ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip,num_ns) values(7401,'NS7401')"));
    ExecutaTeste(
        QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh) values(740101,7401,'2026-07-10 10:00:00')"));
    ExecutaTeste(QStringLiteral(
        "insert into ecf_red_z(erz_id,erz_dt_doc,num_equip,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,"
        "erz_vl_brt) values(740101,'2026-07-10',7401,1,1,10,100,100)"));
    {
        ExecucaoSpedContribuicoes e = Execucao();
        Roteiro().EsperaMensagem(QStringLiteral(
            "Modelo de ECF não definido. O arquivo não foi gerado: o equipamento ECF nº 7401 tem reduções Z "
            "no período e o registro C400 exige o seu modelo. Informe-o no cadastro do equipamento e gere o "
            "arquivo de novo."));
        BlocoC400SpedContribuicoes(e);
        EXPECT_TRUE(e.interrompido);
        EXPECT_FALSE(e.blocoC.join(u'\n').contains(QStringLiteral("|C400|")));
    }
    ExecutaTeste(QStringLiteral("update ecf_equip set modelo='MOD 74' where num_equip=7401"));
    ExecucaoSpedContribuicoes e = Execucao();
    BlocoC400SpedContribuicoes(e);
    EXPECT_FALSE(e.interrompido);
    EXPECT_TRUE(e.blocoC.contains(QStringLiteral("|C400|2D|MOD 74|NS7401|7401|")));
    limpa();
}

} // namespace
