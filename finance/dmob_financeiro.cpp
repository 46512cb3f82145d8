#include "finance/dmob_financeiro.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textosql.h"
#include "core/varglobal.h"

namespace TdmoB {

Moeda Total_CR_Cliente(int p_id) {
    if (UsaFinanceiro == u'N') return Moeda();
    // What is really owed: the additions (late interest) and agreed discounts count, as the write-off
    // charges them. Summed in the program: money never accumulates in floating point.
    TNQuery q(QStringLiteral("select cpr_valor+coalesce(cpr_acres_desc,0)-cpr_valor_pago as aberto from "
                             "conta_pr where cpr_tipo=\"R\" "
                             "and cpr_situacao in (\"A\",\"P\") and p_id=") +
              NumeroSQL(p_id));
    Moeda total;
    for (; !q.Eof(); q.Next())
        total += q.FieldByName(QStringLiteral("ABERTO")).AsMoeda();
    return total;
}

bool Checa_Inativo(int p_id) {
    if (Bdfb->Select_Campo(QStringLiteral("p_ativo"), QStringLiteral("CLIENTE"), QStringLiteral("P_ID"),
                           p_id) == QLatin1String("N")) {
        MostraMensagem(QStringLiteral("Esse cliente não pode ser selecionado pois está inativo."));
        return false;
    }
    return true;
}

} // namespace TdmoB
