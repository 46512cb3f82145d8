#include "reports/registro_relatorios_operacoes.h"

#include "reports/plan_conferencia_producao.h"
#include "reports/plan_duplicidade_notas.h"
#include "reports/plan_movimentacao_grupos.h"
#include "reports/rel_cupons.h"
#include "reports/rel_faturamento.h"
#include "reports/rel_livro_producao.h"
#include "shell/menuprincipal.h"

void RegistraRelatoriosOperacoes() {
    RegistraRotinaMenu(QStringLiteral("RelFaturamentoDiario"), RelFaturamentoDiario);
    RegistraRotinaMenu(QStringLiteral("TxtFaturamentoPeriodo"), TxtFaturamentoPeriodo);
    RegistraRotinaMenu(QStringLiteral("RelCupons"), RelCupons);
    RegistraRotinaMenu(QStringLiteral("RelCuponsLista"), RelCuponsLista);
    RegistraRotinaMenu(QStringLiteral("RelCuponsResumo"), RelCuponsResumo);
    RegistraRotinaMenu(QStringLiteral("RelLivroProducao"), RelLivroProducao);
    RegistraRotinaMenu(QStringLiteral("PlanMovimentacaoFiscalGrupos"), PlanMovimentacaoFiscalGrupos);
    RegistraRotinaMenu(QStringLiteral("PlanConferenciaProducao"), PlanConferenciaProducao);
    RegistraRotinaMenu(QStringLiteral("PlanDuplicidadeNotas"), PlanDuplicidadeNotas);
}
