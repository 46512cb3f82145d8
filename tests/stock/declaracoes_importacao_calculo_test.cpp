// "Calcular Valores" of an import declaration: the checks with their messages, the apportionment of
// freight, handling charge, insurance, import duty, PIS and COFINS over the items, the totals by regime
// and the reopening.
#include "core/bdfb.h"
#include "core/moeda.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/declaracoes_importacao_calculo.h"
#include "tests/stock/di_teste.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two additions of 60 kg (10 units of 50 US$) and 40 kg (5 + 15 units of 20 US$): items 900 US$, freight
// 100, insurance 9, VMLD 1009, rate 5, II 10 %, IPI 10 %.
class CalculoDI : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaDI();
        EsvaziaBanco();
        Roteiro().Limpa();
        InserePessoa({801, "EXPORTER INC", "S", {}, {}, {}, "EX"});
        InsereMaterialImportado(1, "IMP-A", "PLACA");
        InsereMaterialImportado(2, "IMP-B", "CABO");
        InsereDI(10, "15/1234567-8", QDate(2015, 6, 10));
        InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 100, 400});
        InsereAdicaoTeste({102, 10, 2, 801, 40, 10, 10, 33.33, 100});
        InsereItemTeste(1001, 101, "IMP-A", 10, 50);
        InsereItemTeste(1002, 102, "IMP-B", 5, 20);
        InsereItemTeste(1003, 102, "IMP-B", 15, 20);
        c.numero = "15/1234567-8";
        c.data = QDate(2015, 6, 10);
        c.peso = "100";
        c.frete = "100";
        c.seguro = "9";
        c.vmld = "1009";
        c.pis = "133,33";
        c.cofins = "500";
        c.taxa = "5";
        c.capatazia = "0";
        c.siscomex = "50";
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        EsvaziaDI();
    }
    DI::ResultadoCalculoDI Calcula(bool lucroReal = false) {
        return DI::CalculaValores(10, c, lucroReal, acoes);
    }
    static double Item(const char* coluna, int dii) {
        return NumeroDI(QStringLiteral("select %1 from di_item where dii_id=%2").arg(coluna).arg(dii));
    }
    static QString Situacao() { return ValorDI("select di_situacao from di where di_id=10"); }

    DI::CamposDI c;
    DI::AcoesCalculoDI acoes;
};

TEST_F(CalculoDI, FreteSeguroEIIRateadosPorUnidadeEFecha) {
    const auto r = Calcula();
    ASSERT_TRUE(r.calculado);
    // 60 kg / 10 units and 40 kg / 20 units of 100 US$ of freight: 6 and 2 US$ a unit; insurance 1 % of
    // value.
    EXPECT_NEAR(Item("dii_valor", 1001), 5 * 1.1 * (50 + 6 + 0.5), 1e-9);
    EXPECT_NEAR(Item("dii_valor", 1002), 5 * 1.1 * (20 + 2 + 0.2), 1e-9);
    EXPECT_NEAR(Item("dii_valor", 1003), 5 * 1.1 * (20 + 2 + 0.2), 1e-9);
    EXPECT_EQ(Situacao(), "F");
    EXPECT_EQ(r.totalProdutos, Moeda::DeDouble(5549.5));
    EXPECT_EQ(r.totalIpi, Moeda::DeDouble(554.95));
    EXPECT_EQ(r.total, Moeda::DeDouble(5549.5 + 554.95 + 133.33 + 500 + 50));
    EXPECT_DOUBLE_EQ(NumeroDI("select di_total from di where di_id=10"), 6787.78);
    EXPECT_DOUBLE_EQ(Item("dii_pis_aliq", 1001), 2.1);
    EXPECT_DOUBLE_EQ(Item("dii_cofins_aliq", 1003), 9.65);
}

TEST_F(CalculoDI, PisECofinsDaAdicaoSomamExatamentePorItem) {
    ASSERT_TRUE(Calcula().calculado);
    // 610.5 and 1831.5 of line value share 33.33: one quarter and three quarters.
    EXPECT_DOUBLE_EQ(Item("dii_pis", 1002), 8.3325);
    EXPECT_DOUBLE_EQ(Item("dii_pis", 1003), 24.9975);
    EXPECT_EQ(Moeda::DeDouble(Item("dii_pis", 1002)) + Moeda::DeDouble(Item("dii_pis", 1003)),
              Moeda::DeDouble(33.33));
    EXPECT_DOUBLE_EQ(Item("dii_cofins", 1001), 400);
    EXPECT_DOUBLE_EQ(Item("dii_cofins", 1002) + Item("dii_cofins", 1003), 100);
}

TEST(RateioDI, SobraDoArredondamentoVaiParaOMaiorItem) {
    struct Caso {
        Moeda total;
        QList<Moeda> pesos;
        QList<Moeda> esperado;
    };
    const QList<Caso> casos = {
        {Moeda(100), {Moeda(300), Moeda(100)}, {Moeda(75), Moeda(25)}},
        {Moeda(10),
         {Moeda(1), Moeda(1), Moeda(1)},
         {Moeda::DeBruto(33334), Moeda::DeBruto(33333), Moeda::DeBruto(33333)}},
        {Moeda(10),
         {Moeda(1), Moeda(2), Moeda(1)},
         {Moeda::DeBruto(25000), Moeda::DeBruto(50000), Moeda::DeBruto(25000)}},
        {Moeda::DeBruto(1), {Moeda(1), Moeda(3), Moeda(1)}, {Moeda(0), Moeda::DeBruto(1), Moeda(0)}},
        {Moeda(5), {Moeda(0), Moeda(0)}, {Moeda(5), Moeda(0)}},
    };
    for (const Caso& caso : casos) {
        const QList<Moeda> partes = DI::RateiaExato(caso.total, caso.pesos);
        EXPECT_EQ(partes, caso.esperado);
        Moeda soma;
        for (Moeda p : partes)
            soma += p;
        EXPECT_EQ(soma, caso.total);
    }
}

TEST_F(CalculoDI, LucroRealDeixaPisECofinsForaDoTotal) {
    const auto r = Calcula(true);
    ASSERT_TRUE(r.calculado);
    EXPECT_EQ(r.total, Moeda::DeDouble(5549.5 + 554.95 + 50));
}

// 2,5 kg of the first product: the whole-number column kept 3, so the items summed 550 US$ against the
// declaration's 525 and the calculation asked to take the difference from the freight. Now the freight
// of its addition goes over the 2,5 kg (24 US$ a kg) and the line is 2,5 times the unit value.
TEST_F(CalculoDI, QuantidadePorPesoRateadaComSuasFracoes) {
    ExecutaTeste("update di_item set dii_quant=2.5 where dii_id=1001");
    c.seguro = "0";
    c.vmld = "625";
    const auto r = Calcula();
    ASSERT_TRUE(r.calculado);
    EXPECT_DOUBLE_EQ(Item("dii_quant", 1001), 2.5);
    EXPECT_NEAR(Item("dii_valor", 1001), 5 * 1.1 * (50 + 24), 1e-9);
    EXPECT_NEAR(Item("dii_valor", 1002), 5 * 1.1 * (20 + 2), 1e-9);
    EXPECT_EQ(r.totalProdutos, Moeda::DeDouble(1017.5 + 605 + 1815));
    EXPECT_EQ(r.totalIpi, Moeda::DeDouble(343.75));
    EXPECT_EQ(r.total, Moeda::DeDouble(3437.5 + 343.75 + 133.33 + 500 + 50));
    EXPECT_DOUBLE_EQ(Item("dii_pis", 1001), 100);
    EXPECT_DOUBLE_EQ(Item("dii_cofins", 1001), 400);
}

TEST_F(CalculoDI, CapataziaConvertidaEmDolarEntraNoFrete) {
    // 80 US$ of freight and 100 R$ of handling at 5 R$/US$ are the same 100 US$.
    c.frete = "80";
    c.capatazia = "100";
    ASSERT_TRUE(Calcula().calculado);
    EXPECT_NEAR(Item("dii_valor", 1001), 5 * 1.1 * (50 + 6 + 0.5), 1e-9);
    EXPECT_NEAR(Item("dii_valor", 1002), 5 * 1.1 * (20 + 2 + 0.2), 1e-9);
}

// Decreto 11.090/2022 (DOU 08/06/2022), Regulamento Aduaneiro art. 77, II: from 08/06/2022 the handling
// at the port of arrival is no part of the customs value. 100 R$ at 5 R$/US$ is 20 US$ on a 2022-06-07
// declaration (80 of freight + 20 = the 100 US$ a unit of the first addition carries as 6 US$); on one of
// 2022-06-08 the same 100 R$ count nothing and the freight of 100 stands alone.
TEST_F(CalculoDI, CapataziaForaDoValorAduaneiroDesde08062022) {
    struct Caso {
        QDate dia;
        const char* frete;
        const char* capatazia;
    };
    for (const Caso& caso : {Caso{{2022, 6, 7}, "80", "100"}, Caso{{2022, 6, 8}, "100", "100"}}) {
        SCOPED_TRACE(caso.dia.toString().toStdString());
        ExecutaTeste("update di set di_situacao='A' where di_id=10");
        c.numero = "22/1234567-8";
        c.data = caso.dia;
        c.frete = caso.frete;
        c.capatazia = caso.capatazia;
        ASSERT_TRUE(Calcula().calculado);
        // 60 kg / 10 units of 100 US$ of freight: 6 US$ a unit; insurance 1 % of the value; II 10 %
        EXPECT_NEAR(Item("dii_valor", 1001), 5 * 1.1 * (50 + 6 + 0.5), 1e-9);
    }
}

TEST_F(CalculoDI, CabecalhoRecusadoSemGravarNada) {
    struct Caso {
        QString DI::CamposDI::*campo;
        QString valor;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {&DI::CamposDI::numero, "15/12345 7-8", "Número de DI inválido."},
        {&DI::CamposDI::peso, "", "Peso Líquido da DI Inválido."},
        {&DI::CamposDI::frete, "-1", "Frete Inválido."},
        {&DI::CamposDI::seguro, "x", "Seguro Inválido."},
        {&DI::CamposDI::vmld, "-0,01", "Valor Total em Dolar Inválido."},
        {&DI::CamposDI::seguro, "12.50", "Seguro Inválido."},
        {&DI::CamposDI::taxa, "0", "Taxa do Dolar Inválida."},
        {&DI::CamposDI::taxa, "-6,5", "Taxa do Dolar Inválida."},
        {&DI::CamposDI::taxa, "5.5", "Taxa do Dolar Inválida."},
        {&DI::CamposDI::pis, "", "Valor do PIS Inválido."},
        {&DI::CamposDI::cofins, "-2", "Valor do Cofins Inválido."},
        {&DI::CamposDI::capatazia, "", "Valor da Taxa de Capatazia Inválido."},
        {&DI::CamposDI::siscomex, "-5", "Valor da Taxa Siscomex Inválido."},
        // Money is cents, the dollar's too: a fraction of a cent is told, never taken.
        {&DI::CamposDI::frete, "100,005", MensagemCentavos},
        {&DI::CamposDI::pis, "133,3333", MensagemCentavos},
        {&DI::CamposDI::siscomex, "50,001", MensagemCentavos},
        {&DI::CamposDI::vmld, "109",
         "Valor Total em Dolar não pode ser menor ou igual ao Frete mais Seguro."},
    };
    for (const Caso& caso : casos) {
        DI::CamposDI antes = c;
        c.*caso.campo = caso.valor;
        Roteiro().EsperaMensagem(caso.mensagem);
        EXPECT_FALSE(Calcula().calculado) << caso.valor.toStdString();
        c = antes;
    }
    EXPECT_EQ(Situacao(), "A");
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null"), "0");
}

// The dollar has traded above six reais: any positive rate is a real one.
TEST_F(CalculoDI, QualquerTaxaPositivaCalcula) {
    const QList<QPair<QString, double>> casos = {{"6", 6}, {"6,0001", 6.0001}, {"6,35", 6.35}, {"12", 12}};
    for (const auto& [taxa, valor] : casos) {
        c.taxa = taxa;
        ASSERT_TRUE(Calcula().calculado) << taxa.toStdString();
        EXPECT_NEAR(Item("dii_valor", 1001), valor * 1.1 * (50 + 6 + 0.5), 1e-6) << taxa.toStdString();
        EXPECT_DOUBLE_EQ(NumeroDI("select di_taxa from di where di_id=10"), valor);
        DI::AbreDI(10);
    }
}

// Points group thousands as in every typed value: "1.009" is a thousand and nine dollars.
TEST_F(CalculoDI, MilharDigitadoLidoComoNosOutrosCampos) {
    c.vmld = "1.009";
    c.pis = "133,33";
    ASSERT_TRUE(Calcula().calculado);
    EXPECT_DOUBLE_EQ(NumeroDI("select di_vmld from di where di_id=10"), 1009);
    EXPECT_NEAR(Item("dii_valor", 1001), 5 * 1.1 * (50 + 6 + 0.5), 1e-9);
}

// The calculation closes the declaration only while it is still open: another workstation that
// calculated it first keeps its figures, and this one is told.
TEST_F(CalculoDI, OutraEstacaoCalculouAntesNadaSobrescreve) {
    SegundaEstacao outra;
    DI::CamposDI daOutra = c;
    daOutra.taxa = "7";
    outra.AntesDaEscrita([&] { ASSERT_TRUE(DI::CalculaValores(10, daOutra, false, acoes).calculado); });
    Roteiro().EsperaMensagem(QStringLiteral("Essa declaração já foi calculada em outra estação."));
    EXPECT_FALSE(Calcula().calculado);
    EXPECT_EQ(Situacao(), "F");
    EXPECT_DOUBLE_EQ(NumeroDI("select di_taxa from di where di_id=10"), 7);
    EXPECT_NEAR(Item("dii_valor", 1001), 7 * 1.1 * (50 + 6 + 0.5), 1e-9);
}

// Another workstation changes what the calculation checked before it writes (an item, an addition, a new
// item): nothing is written, the declaration stays open and the user is told.
TEST_F(CalculoDI, AdicoesOuItensMudadosEmOutraEstacaoAntesDeGravarNadaSeGrava) {
    const struct {
        const char* nome;
        const char* daOutra;
        QString mensagem;
    } casos[] = {
        {"quantidade", "update di_item set dii_quant=11 where dii_id=1001", MsgRegistroMudouOutraEstacao},
        {"ítem apagado", "delete from di_item where dii_id=1003",
         "A declaração foi alterada em outra estação enquanto era calculada. Nada foi gravado."},
        {"ítem novo",
         "insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv) values(1004,102,'IMP-B',1,1)",
         "A declaração foi alterada em outra estação enquanto era calculada. Nada foi gravado."},
        {"peso da adição", "update di_adicao set ad_peso=61 where ad_id=101", MsgRegistroMudouOutraEstacao},
    };
    SegundaEstacao outra;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ExecutaTeste("delete from di_item where dii_id=1004");
        ExecutaTeste("update di_item set dii_quant=10 where dii_id=1001");
        ExecutaTeste("update di_adicao set ad_peso=60 where ad_id=101");
        ExecutaTeste("update or insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv) "
                     "values(1003,102,'IMP-B',15,20) matching(dii_id)");
        outra.AntesDaEscrita([sql = QString::fromUtf8(caso.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(caso.mensagem);
        EXPECT_FALSE(Calcula().calculado);
        TransacaoBanco::AntesDaProxima({});
        EXPECT_EQ(Situacao(), "A");
        EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null"), "0");
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

TEST_F(CalculoDI, AnoDoNumeroConfereComAData) {
    c.numero = "14/1234567-8";
    Roteiro().RespondeSN(true, "Os dois primeiros dígitos da DI devem representar o ano.");
    EXPECT_FALSE(Calcula().calculado);
    Roteiro().RespondeSN(false, "Os dois primeiros dígitos");
    EXPECT_TRUE(Calcula().calculado);
}

TEST_F(CalculoDI, PesoDasAdicoesComTolerancia) {
    c.peso = "99,9901"; // 0.0099 off passes
    EXPECT_TRUE(Calcula().calculado);
    DI::AbreDI(10);
    c.peso = "99,98";
    Roteiro().EsperaMensagem(
        "A soma dos pesos das ADIÇÕES, que é igual a \"100,0000\", não confere com o peso "
        "total da DI. Existe uma diferença de 0,0200");
    EXPECT_FALSE(Calcula().calculado);
}

TEST_F(CalculoDI, SomaDePisECofinsDasAdicoesConfere) {
    c.pis = "133,5";
    Roteiro().EsperaMensagem("A soma do valor do PIS das ADIÇÕES, que é igual a \"133,3300\"");
    EXPECT_FALSE(Calcula().calculado);
    c.pis = "133,33";
    c.cofins = "499";
    Roteiro().EsperaMensagem("não confere com o total de COFINS da DI. Existe uma diferença de 1,0000");
    EXPECT_FALSE(Calcula().calculado);
}

TEST_F(CalculoDI, DiferencaPositivaRecusada) {
    c.vmld = "1009,5";
    Roteiro().EsperaMensagem("Existe uma diferença de 0,5000 em relação ao total informado.");
    Roteiro().EsperaMensagem("Como a diferença deu positiva");
    EXPECT_FALSE(Calcula().calculado);
}

TEST_F(CalculoDI, DiferencaNegativaAbatidaDoFreteERecalculada) {
    c.vmld = "1008,5";
    Roteiro().EsperaMensagem("Existe uma diferença de -0,5000");
    Roteiro().RespondeSN(true, "Deseja subtrair a diferença de cálculo do frete?");
    const auto r = Calcula();
    // changing a figure of the declaration is the user's choice, not Enter's
    EXPECT_EQ(Roteiro().FocoDaPergunta("Deseja subtrair a diferença"), "Não");
    EXPECT_TRUE(r.calculado);
    EXPECT_EQ(r.freteCorrigido, "99,5");
    EXPECT_DOUBLE_EQ(NumeroDI("select di_frete from di where di_id=10"), 99.5);
}

TEST_F(CalculoDI, DiferencaQueTornariaOFreteNegativoRecusada) {
    c.frete = "0,2";
    c.vmld = "908,7"; // 900 + 0.2 + 9 - 0.5
    Roteiro().EsperaMensagem("Existe uma diferença de -0,5000");
    Roteiro().EsperaMensagem("porque o tornaria negativo");
    EXPECT_FALSE(Calcula().calculado);
}

TEST_F(CalculoDI, AdicaoSemFornecedorChamaAlteracao) {
    ExecutaTeste("update di_adicao set p_id=null where ad_id=102");
    int chamada = 0;
    acoes.AlteraFornecedor = [&chamada](int ad) { chamada = ad; };
    Roteiro().EsperaMensagem("Defina o fornecedor da adição 2");
    EXPECT_FALSE(Calcula().calculado);
    EXPECT_EQ(chamada, 102);
}

TEST_F(CalculoDI, AdicoesEItensObrigatorios) {
    ExecutaTeste("delete from di_item where ad_id=101");
    Roteiro().EsperaMensagem("É necessário definir algum ítem para esta ADIÇÃO.");
    EXPECT_FALSE(Calcula().calculado);
    ExecutaTeste("delete from di_adicao");
    Roteiro().EsperaMensagem("Nenhuma ADIÇÃO Inserida.");
    EXPECT_FALSE(Calcula().calculado);
}

TEST_F(CalculoDI, ItemSemCodigoNaoDeixaValoresParciais) {
    ExecutaTeste("update di_item set mat_id=null where dii_id=1003");
    int chamada = 0;
    acoes.AlteraCodigo = [&chamada](int dii) { chamada = dii; };
    EXPECT_FALSE(Calcula().calculado);
    EXPECT_EQ(chamada, 1003);
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null"), "0");
    acoes.AlteraCodigo = [](int dii) {
        ExecutaTeste(QStringLiteral("update di_item set mat_id='IMP-B' where dii_id=%1").arg(dii));
    };
    EXPECT_TRUE(Calcula().calculado);
}

TEST_F(CalculoDI, PesoTotalZeroRecusadoAntesDeDividir) {
    ExecutaTeste("update di_adicao set ad_peso=0");
    c.peso = "0";
    Roteiro().EsperaMensagem("A soma dos pesos das ADIÇÕES é zero");
    EXPECT_FALSE(Calcula().calculado);
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null"), "0");
}

TEST_F(CalculoDI, ReabrirZeraTotaisELimpaValores) {
    ASSERT_TRUE(Calcula().calculado);
    DI::AbreDI(10);
    EXPECT_EQ(Situacao(), "A");
    EXPECT_DOUBLE_EQ(NumeroDI("select di_total+di_total_ipi+di_total_produtos from di where di_id=10"), 0);
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null or dii_pis is not null or "
                      "dii_cofins is not null"),
              "0");
    EXPECT_DOUBLE_EQ(Item("dii_pis_aliq", 1001), 2.1);
}

// Reopening is one operation: the totals and the items' values go together or not at all, and only
// a declaration still closed is reopened.
TEST_F(CalculoDI, ReabrirTudoOuNadaESoDeclaracaoFechada) {
    ASSERT_TRUE(Calcula().calculado);
    {
        FalhaNaLinha falha("DI_ITEM", 2, "update");
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(DI::AbreDI(10));
    }
    EXPECT_EQ(Situacao(), "F");
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is null"), "0");
    ASSERT_TRUE(DI::AbreDI(10));
    Roteiro().EsperaMensagem(QStringLiteral("Essa declaração já foi reaberta em outra estação."));
    EXPECT_FALSE(DI::AbreDI(10));
    EXPECT_EQ(Situacao(), "A");
}

} // namespace
