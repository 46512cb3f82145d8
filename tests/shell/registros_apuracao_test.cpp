// The apportionment, SPED register and service-item routines on the real schema.
#include "core/periodo_fiscal_banco.h"
#include "core/registros_apuracao.h"
#include "core/transacao_banco.h"
#include "tests/shell/escritores_teste.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

Moeda M(const char* texto) {
    Moeda m;
    Moeda::DeTexto(QString::fromLatin1(texto), m);
    return m;
}

double Apuracao(int id, const char* coluna) {
    return ValorTeste(QStringLiteral("select ") + coluna + QStringLiteral(" from APURACAO where APU_ID=") +
                      QString::number(id))
        .toDouble();
}

const char* const AjustesCalculados[] = {
    "E110_VL_AJ_DEBITOS",
    "E110_VL_TOT_AJ_DEBITOS",
    "E110_VL_ESTORNOS_CRED",
    "E110_VL_AJ_CREDITOS",
    "E110_VL_TOT_AJ_CREDITOS",
    "E110_VL_ESTORNOS_DEB",
    "E110_VL_SLD_APURADO",
    "E110_VL_TOT_DED",
    "E110_VL_ICMS_RECOLHER",
    "E110_VL_SLD_CREDOR_TRANSPORTAR",
    "E110_DEB_ESP",
    "E520_VL_OD_IPI",
    "E520_VL_OC_IPI",
    "E520_VL_SC_IPI",
    "E520_VL_SD_IPI",
};

// The month deleted as read now, inside an operation of its own, reopened for it as the apportionment
// screen's deletion reopens it: the database refuses any other.
void ApagaApuracao(int id) {
    const auto coluna = [id](const char* nome) {
        return ValorTeste(
                   QStringLiteral("select %1 from APURACAO where APU_ID=%2").arg(QLatin1String(nome)).arg(id))
            .toInt();
    };
    const PeriodoFiscalLiberado reaberto(BancoTeste(), coluna("APU_ANO"), coluna("APU_MES"));
    EXPECT_TRUE(EmTransacao([id](TransacaoBanco& t) {
        APURACAO_Delete(
            t, RegistroLido(QStringLiteral("APURACAO"), QStringLiteral("APU_ID"), QString::number(id)));
    }));
}

// A month with every E110/E520 result filled in, as the apportionment screen leaves it.
int ApuracaoCalculada(int mes = 4) {
    // One row per month: the previous test's goes first.
    ExecutaTeste(QStringLiteral("delete from APURACAO where APU_ANO=2024 and APU_MES=%1").arg(mes));
    int id = 0;
    APURACAO_Insert(id, mes, 2024, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    APURACAO_Update_E110(id, M("10.005"), 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return id;
}

} // namespace

TEST(ApuracaoInsert, TabelaVaziaDaChave1EZeraAjustes) {
    BancoEscritores();
    ExecutaTeste("delete from APURACAO");
    int id = -1;
    APURACAO_Insert(id, 3, 2024, M("10.005"), M("20.004"), 3, 4, 5, 6, 7, 8, 9, M("-10.005"), M("1.115"),
                    M("2.5"));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Inteiro("select APU_MES*10000+APU_ANO from APURACAO where APU_ID=1"), 32024);
    EXPECT_EQ(Apuracao(id, "APU_ENT_VC"), 10.01) << "arredondado a centavos";
    EXPECT_EQ(Apuracao(id, "APU_SAI_VC"), 20);
    EXPECT_EQ(Apuracao(id, "APU_SAI_V_IPI"), -10.01);
    EXPECT_EQ(Apuracao(id, "E110_VL_SLD_CREDOR_ANT"), 1.12);
    EXPECT_EQ(Apuracao(id, "E520_VL_SD_ANT_IPI"), 2.5);
    for (const char* coluna : AjustesCalculados) {
        EXPECT_EQ(Apuracao(id, coluna), 0) << coluna;
        EXPECT_FALSE(
            Nula(QStringLiteral("select ") + coluna + QStringLiteral(" from APURACAO where APU_ID=1")))
            << coluna;
    }

    // The lines per CFOP take their keys the same way, and go with their apportionment (written while it
    // is the latest month: April's closes March).
    APURACAO_ITEM_Insert(id, 5102, M("10.005"), 2, 3, 4, 5);
    APURACAO_ITEM_Insert(id, 6102, 1, 1, 1, 1, 1);
    EXPECT_EQ(Inteiro("select min(API_ID) from APURACAO_ITEM"), 1);
    EXPECT_EQ(ValorTeste("select API_VC from APURACAO_ITEM where API_CFOP=5102").toDouble(), 10.005);
    APURACAO_ITEM_Delete(id);
    EXPECT_EQ(Inteiro("select count(*) from APURACAO_ITEM"), 0);

    int segunda = 0;
    APURACAO_Insert(segunda, 4, 2024, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(segunda, 2);
    ApagaApuracao(segunda);
    EXPECT_EQ(Inteiro("select count(*) from APURACAO"), 1);
}

TEST(ApuracaoUpdate, NovosTotaisDescartamOsAjustesCalculados) {
    BancoEscritores();
    const int id = ApuracaoCalculada();
    EXPECT_EQ(Apuracao(id, "E110_VL_AJ_DEBITOS"), 10.005) << "E110 gravado como veio";
    EXPECT_EQ(Apuracao(id, "E520_VL_SD_IPI"), 15);

    APURACAO_Update(id, M("100.005"), 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, M("12.344"));
    EXPECT_EQ(Apuracao(id, "APU_ENT_VC"), 100.01);
    EXPECT_EQ(Apuracao(id, "APU_SAI_V_IPI"), 10);
    EXPECT_EQ(Apuracao(id, "E110_VL_SLD_CREDOR_ANT"), 11);
    EXPECT_EQ(Apuracao(id, "E520_VL_SD_ANT_IPI"), 12.34);
    for (const char* coluna : AjustesCalculados)
        EXPECT_EQ(Apuracao(id, coluna), 0) << coluna;
    ApagaApuracao(id);
}

TEST(ApuracaoSped, RegistrosNaTabelaEscolhidaSemMudarDeApuracao) {
    BancoEscritores();
    // The other month is the earlier one: the chosen month's rows are written while it is the latest.
    const int outra = ApuracaoCalculada(3);
    const int id = ApuracaoCalculada();
    APURACAO_SPED_Insert(true, id, "03/2024X", "01", "11222333000181", "1011", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                         11, 12, M("13.3333"));
    APURACAO_SPED_Insert(false, id, "04/2024", "02", "", "101", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    const QString onde = QStringLiteral(" from APURACAO_SPED_1500 where APU_ID=") + QString::number(id);
    const int ase = Inteiro(QStringLiteral("select ASE_ID") + onde);
    EXPECT_EQ(Coluna(QStringLiteral("select ASE_PER_APU_CRED") + onde), "03/2024");
    EXPECT_EQ(Coluna(QStringLiteral("select ASE_COD_CRED") + onde), "101");
    EXPECT_EQ(ValorTeste(QStringLiteral("select ASE_SLD_CRED_FIM") + onde).toDouble(), 13.3333);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from APURACAO_SPED_1100 where APU_ID=") +
                      QString::number(id)),
              1);

    APURACAO_SPED_Update(APURACAO_SPED_Lido(true, ase), "05/2024", "01", "", "201", 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 99);
    EXPECT_EQ(
        Inteiro(QStringLiteral("select APU_ID from APURACAO_SPED_1500 where ASE_ID=") + QString::number(ase)),
        id);
    EXPECT_EQ(Coluna(QStringLiteral("select ASE_PER_APU_CRED") + onde), "05/2024");
    EXPECT_EQ(ValorTeste(QStringLiteral("select ASE_SLD_CRED_FIM") + onde).toDouble(), 99);

    EXPECT_TRUE(APURACAO_SPED_Delete(APURACAO_SPED_Lido(true, ase)));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from APURACAO_SPED_1100 where APU_ID=") +
                      QString::number(id)),
              1);
    ApagaApuracao(id);
    ApagaApuracao(outra);
}

TEST(ApuracaoSpedE510, LocalizaPorCfopECst) {
    BancoEscritores();
    const int id = ApuracaoCalculada();
    EXPECT_EQ(APURACAO_SPED_E510_Localiza(id, 5101, "0"), "");
    APURACAO_SPED_E510_Insert(id, 5101, "0", M("10.005"), 10, 1);
    APURACAO_SPED_E510_Insert(id, 5101, "50", 1, 1, 1);
    const QString onde = QStringLiteral(" from APURACAO_SPED_E510 where APU_ID=") + QString::number(id);
    EXPECT_EQ(
        Coluna(QStringLiteral("select '[' || CST_IPI || ']'") + onde + QStringLiteral(" and VL_BC_IPI=10")),
        "[0 ]");
    const QString achada = APURACAO_SPED_E510_Localiza(id, 5101, "0");
    ASSERT_FALSE(achada.isEmpty());
    EXPECT_EQ(APURACAO_SPED_E510_Localiza(id, 6101, "0"), "");

    // The month's apportionment sums E510 in memory and inserts each line once: no row is added to.
    const QString linha = QStringLiteral(" from APURACAO_SPED_E510 where ASE_ID=") + achada;
    EXPECT_EQ(ValorTeste(QStringLiteral("select VL_CONT_IPI") + linha).toDouble(), 10.01);
    EXPECT_EQ(ValorTeste(QStringLiteral("select VL_BC_IPI") + linha).toDouble(), 10);
    EXPECT_EQ(ValorTeste(QStringLiteral("select VL_IPI") + linha).toDouble(), 1);

    APURACAO_SPED_E510_Delete(id);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 0);
    ApagaApuracao(id);
}

TEST(ApuracaoSpedAjustes, E111ArredondadoEE530ComCodigoDeTresDigitos) {
    BancoEscritores();
    const int id = ApuracaoCalculada();
    APURACAO_SPED_E111_Insert(id, "SP020799X", QString(160, u'd'), M("10.005"));
    const QString e111 = QStringLiteral(" from APURACAO_SPED_E111 where APU_ID=") + QString::number(id);
    EXPECT_EQ(Coluna(QStringLiteral("select COD_AJ_APUR") + e111), "SP020799");
    EXPECT_EQ(Coluna(QStringLiteral("select char_length(DESCR_COMPL_AJ)") + e111), "150");
    EXPECT_EQ(ValorTeste(QStringLiteral("select VL_AJ_APUR") + e111).toDouble(), 10.01);

    APURACAO_SPED_E530_Insert(id, u'0', 7, M("10.005"), 0, "NF 123'", "Estorno de débito");
    const QString e530 = QStringLiteral(" from APURACAO_SPED_E530 where APU_ID=") + QString::number(id);
    EXPECT_EQ(Coluna(QStringLiteral("select COD_AJ") + e530), "007");
    EXPECT_EQ(Coluna(QStringLiteral("select IND_AJ") + e530), "0");
    EXPECT_EQ(Coluna(QStringLiteral("select IND_DOC") + e530), "0");
    EXPECT_EQ(Coluna(QStringLiteral("select NUM_DOC") + e530), "NF 123");
    EXPECT_EQ(Coluna(QStringLiteral("select DESCR_AJ") + e530), "Estorno de débito");
    EXPECT_EQ(ValorTeste(QStringLiteral("select VL_AJ") + e530).toDouble(), 10.005) << "sem arredondar";

    EXPECT_TRUE(EmTransacao([&](TransacaoBanco& t) {
        APURACAO_SPED_E111_Delete(t, id, Inteiro(QStringLiteral("select ASE_ID") + e111));
        APURACAO_SPED_E530_Delete(t, id, Inteiro(QStringLiteral("select ASE_ID") + e530));
    }));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + e111), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + e530), 0);
    ApagaApuracao(id);
}

TEST(SpedA170, TextosLimposEPisCofinsArredondados) {
    BancoEscritores();
    ExecutaTodos({
        "delete from SPED_A100 where SPE_ID between 8100 and 8199",
        "insert into SPED_A100(SPE_ID)values(8101)",
    });
    SPED_A170_Insert(8101, 1, "srv-01'abcdefghij", "Manutenção | \"preventiva\" nº 5",
                     M("100.005").ParaDouble(), 1.5, "03", "0", "50", 100.005, 1.65, 1.65008, "50", 100, 7.6,
                     7.60001, "1.01.001", "cc-1");
    const QString onde = QStringLiteral(" from SPED_A170 where SPE_ID=8101");
    EXPECT_EQ(Coluna(QStringLiteral("select SPE_COD_ITEM") + onde), "SRV-01 ABCDEF");
    EXPECT_EQ(Coluna(QStringLiteral("select SPE_DESCR_COMPL") + onde), "MANUTENCAO   PREVENTIVA N  5");
    EXPECT_EQ(Coluna(QStringLiteral("select SPE_NUM_ITEM") + onde), "1");
    EXPECT_EQ(ValorTeste(QStringLiteral("select SPE_VL_ITEM") + onde).toDouble(), 100.005)
        << "sem arredondar";
    EXPECT_EQ(ValorTeste(QStringLiteral("select SPE_VL_BC_PIS") + onde).toDouble(), 100.01);
    EXPECT_EQ(ValorTeste(QStringLiteral("select SPE_VL_PIS") + onde).toDouble(), 1.65);
    EXPECT_EQ(ValorTeste(QStringLiteral("select SPE_VL_COFINS") + onde).toDouble(), 7.6);
    EXPECT_EQ(Coluna(QStringLiteral("select SPE_CST_COFINS") + onde), "50");
    EXPECT_EQ(Coluna(QStringLiteral("select SPE_COD_CCUS") + onde), "CC-1");
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 1);

    EXPECT_TRUE(SPED_A170_Delete(
        RegistroLido(QStringLiteral("SPED_A170"), QStringLiteral("SPE_A170_ID"),
                     QString::number(Inteiro(QStringLiteral("select SPE_A170_ID") + onde)))));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 0);
}
