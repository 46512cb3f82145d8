#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/inventario_fechamento.h"
#include "stock/inventario_mensal.h"
#include "stock/movimenta_estoque.h"

#include <QDate>

#include <utility>
#include <vector>

namespace TdmoB {

void RefazInventarioDoMes(TransacaoBanco& t, int ano, int mes) {
    // The group that types its own stock keeps it apart from the ledger: nothing to adjust.
    if (!InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) {
        std::vector<std::pair<QString, Moeda>> ajustes;
        for (TNQuery q(LinhasDiferentesDoRazaoSQL(ano, mes, LinhaContada)); !q.Eof(); q.Next())
            ajustes.emplace_back(q.Fields(1).AsString(), q.Fields(2).AsMoeda() - q.Fields(3).AsMoeda());
        // Dated the month's last day, so that the count is the month's balance and the next months go on
        // from it.
        const QString ultimoDia =
            QDate(ano, mes, 1).addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        for (const auto& [mat_id, diferenca] : ajustes)
            if (!Movimenta_Estoque(t, EstoqueNormal, mat_id, diferenca, Moeda(), false,
                                   FluxoTransferenciaInterna, 0, -1, -1, ultimoDia))
                t.Recusa(QStringLiteral("A contagem de \"") + mat_id.trimmed() +
                         QStringLiteral("\" não pôde entrar no estoque como ajuste do último dia do mês. "
                                        "Nada foi gravado."));
    }
    t.Executa(ComandosInventarioDoFechamento(ano, mes));
}

} // namespace TdmoB
