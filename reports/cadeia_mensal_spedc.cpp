#include "reports/cadeia_mensal_spedc.h"

#include "core/varglobal.h"
#include "reports/plan_sped_contribuicoes.h"
#include "reports/rel_notas_form.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/frmaf.h"

void CadeiaMensalSpedc(int n) {
    if (n != 1 && n != 2) return;
    {
        TfrmRES relatorio;
        relatorio.automatico = n;
        relatorio.exec();
    }
    // Each step tells its own failures; the chain goes on with the next.
    PlanSpedContribuicoesAutomatica(n);
    if (MatrizMensal(CNPJEmpresa)) return;
    TfrmAF arquivo;
    arquivo.op = n == 1 ? QStringLiteral("19") : QStringLiteral("20");
    arquivo.exec();
}
