// The freight-bill sheet: the period's received bills of registered carriers and the sums below them.
#include "reports/plan_conhecimentos_transporte.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2019, 6, 1), Fim(2019, 6, 30);

class PlanilhaConhecimentos : public BancoPlanilhas {
protected:
    void SetUp() override {
        BancoPlanilhas::SetUp();
        Roteiro().Limpa();
        ExecutaTeste("delete from ctc where ctc_id between 7800 and 7899");
        if (ValorTeste("select count(*) from cliente where p_id=7801").toInt() == 0)
            ExecutaTeste(
                "insert into cliente(p_id,p_nome,p_uf,p_ativo)values(7801,'TRANSPORTADORA UM','BA','S')");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoPlanilhas::TearDown();
    }

    static void Conhecimento(int id, int numero, const QString& data, int p_id, double vt) {
        ExecutaTeste(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_numero,ctc_data,ctc_vt,ctc_cfop,ctc_bc_icms,"
                           "ctc_v_icms,ctc_outras,ctc_cif_fob,cst_pis,vl_bc_pis,aliq_pis,aliq_cofins,vl_pis,"
                           "vl_cofins)values(%1,%2,%3,'%4',%5,'2353',%5,%5*0.12,0,'1','50',%5,1.65,7.6,"
                           "%5*0.0165,%5*0.076)")
                .arg(id)
                .arg(p_id)
                .arg(numero)
                .arg(data)
                .arg(vt));
    }
    PlanilhaLida Monta() {
        return Gera([](TPlanilha& p) { MontaPlanConhecimentosTransporte(Inicio, Fim, p); });
    }
};

TEST_F(PlanilhaConhecimentos, ConhecimentosDoPeriodoESomas) {
    Conhecimento(7801, 20, "2019-06-10 08:00:00", 7801, 200);
    Conhecimento(7802, 10, "2019-06-10 08:00:00", 7801, 100);
    Conhecimento(7803, 30, "2019-06-30 23:00:00", 7801, 50);
    Conhecimento(7805, 50, "2019-07-01 00:00:00", 7801, 999); // after the period

    const PlanilhaLida l = Monta();
    EXPECT_EQ(l["A1"].valor, "Conhecimentos de Transportes - Período: 01/06/2019 a 30/06/2019  -  Unidade: "
                             "11.222.333/0001-81");
    EXPECT_EQ(l["D3"].valor, "Tanspotdora");
    // By date and number.
    EXPECT_DOUBLE_EQ(l["A4"].Numero(), 10);
    EXPECT_DOUBLE_EQ(l["A5"].Numero(), 20);
    EXPECT_DOUBLE_EQ(l["A6"].Numero(), 30);
    EXPECT_FALSE(l.Tem("A7"));
    EXPECT_EQ(l["D4"].valor, "TRANSPORTADORA UM");
    EXPECT_EQ(l["E4"].valor, "BA");
    EXPECT_DOUBLE_EQ(l["F4"].Numero(), 100);
    EXPECT_DOUBLE_EQ(l["H4"].Numero(), 12);
    EXPECT_DOUBLE_EQ(l["I4"].Numero(), 0);
    EXPECT_EQ(l["L4"].valor, "50");
    EXPECT_DOUBLE_EQ(l["O4"].Numero(), 7.6);
    // Totals on row 8, summing down to the empty row 7.
    EXPECT_EQ(l["D8"].valor, "Totais:");
    const QStringList colunas{"F", "G", "H", "M", "P", "Q"};
    for (const QString& c : colunas)
        EXPECT_EQ(l[c + "8"].formula, "SUM(" + c + "4:" + c + "7)") << c.toStdString();
    EXPECT_TRUE(l["I8"].formula.isEmpty() && l["I8"].valor.isEmpty());
    EXPECT_TRUE(l["N8"].formula.isEmpty() && l["N8"].valor.isEmpty());
}

TEST_F(PlanilhaConhecimentos, PeriodoVazioSomaALinhaQuatro) {
    const PlanilhaLida l = Monta();
    EXPECT_FALSE(l.Tem("A4"));
    EXPECT_EQ(l["D5"].valor, "Totais:");
    EXPECT_EQ(l["F5"].formula, "SUM(F4:F4)");
}

TEST_F(PlanilhaConhecimentos, PeriodoPropostoEOMesAnteriorECancelarNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    PlanConhecimentosTransporte();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, "\rDetermine o período:");
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mostrados()[0].data2.date(), QDate(2024, 12, 31));
}

} // namespace
