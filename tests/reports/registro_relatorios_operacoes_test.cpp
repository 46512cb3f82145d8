// The tree's billing, coupon, production and duplicate-note items reach their reports by the names the
// item table calls them.
#include "reports/registro_relatorios_operacoes.h"

#include "shell/menuprincipal.h"

#include <gtest/gtest.h>

TEST(RegistroRelatoriosOperacoes, NomesDosItensDaArvore) {
    RegistraRelatoriosOperacoes();
    for (const char* nome : {"RelFaturamentoDiario", "TxtFaturamentoPeriodo", "RelCupons", "RelCuponsLista",
                             "RelCuponsResumo", "RelLivroProducao", "PlanMovimentacaoFiscalGrupos",
                             "PlanConferenciaProducao", "PlanDuplicidadeNotas"})
        EXPECT_TRUE(RotinaMenuRegistrada(QString::fromLatin1(nome))) << nome;
}
