#include "taxrules/aluguel_mensal.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace {

struct LinhaAluguel {
    TCampo cod_part, cod_item, vl_oper, cst_pis, aliq_pis, cst_cofins, aliq_cofins, nat_bc_cred,
        ind_orig_cred, cod_cta, cod_ccus, desc_doc_oper;
};

// Copied columns keep a missing value missing.
QString Texto(const TCampo& c) {
    return c.IsNull() ? QStringLiteral("null") : TextoSQL(c.AsString());
}

QString Numero(const TCampo& c) {
    return c.IsNull() ? QStringLiteral("null") : NumeroSQL(c.AsFloat());
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

} // namespace

namespace TdmoB {

void SpedC_pedeAluguel(const QDateTime& d) {
    const QDate primeiro = PrimeiroDiaMes(d.date());
    const QDate ultimo = UltimoDiaMes(d.date());
    const QDate anterior = primeiro.addMonths(-1);

    std::vector<LinhaAluguel> linhas;
    {
        TNQuery q(
            QStringLiteral("select spe_cod_part,spe_cod_item,spe_vl_oper,spe_cst_pis,spe_aliq_pis,"
                           "spe_cst_cofins,spe_aliq_cofins,spe_nat_bc_cred,spe_ind_orig_cred,spe_cod_cta,"
                           "spe_cod_ccus,spe_desc_doc_oper from sped_f100 where spe_cod_item=\"ALUGUEL\" "
                           "and ") +
            PeriodoSQL(QStringLiteral("spe_dt_oper"), anterior, primeiro) +
            QStringLiteral(" order by spe_dt_oper,spe_id"));
        for (; !q.Eof(); q.Next())
            linhas.push_back({q.Fields(0), q.Fields(1), q.Fields(2), q.Fields(3), q.Fields(4), q.Fields(5),
                              q.Fields(6), q.Fields(7), q.Fields(8), q.Fields(9), q.Fields(10),
                              q.Fields(11)});
    }

    for (const LinhaAluguel& l : linhas) {
        Moeda valor;
        if (!PedeValor(valor,
                       QStringLiteral("Informe o valor do aluguel para ") +
                           TTab_CLIENTE::PNOME(l.cod_part.AsInteger()),
                       QStringLiteral("Valor inválido."), u'D', l.vl_oper.AsFloat()))
            continue;
        if (valor <= Moeda()) continue;
        const Moeda pis = Arredonda(l.aliq_pis.AsMoeda() * valor / Moeda(100));
        const Moeda cofins = Arredonda(l.aliq_cofins.AsMoeda() * valor / Moeda(100));
        const QStringList valores = {
            SQLProximoId(QStringLiteral("SPED_F100"), QStringLiteral("SPE_ID")),
            TextoSQL(QStringLiteral("0")),
            l.cod_part.IsNull() ? QStringLiteral("null") : QString::number(l.cod_part.AsInteger()),
            Texto(l.cod_item),
            DataSQL(ultimo),
            Valor(valor),
            Texto(l.cst_pis),
            Valor(valor),
            Numero(l.aliq_pis),
            Valor(pis),
            Texto(l.cst_cofins),
            Valor(valor),
            Numero(l.aliq_cofins),
            Valor(cofins),
            Texto(l.nat_bc_cred),
            Texto(l.ind_orig_cred),
            Texto(l.cod_cta),
            Texto(l.cod_ccus),
            Texto(l.desc_doc_oper),
        };
        Bdfb->ExecSQL(
            QStringLiteral("INSERT INTO SPED_F100(SPE_ID,SPE_IND_OPER,SPE_COD_PART,SPE_COD_ITEM,"
                           "SPE_DT_OPER,SPE_VL_OPER,SPE_CST_PIS,SPE_VL_BC_PIS,SPE_ALIQ_PIS,SPE_VL_PIS,"
                           "SPE_CST_COFINS,SPE_VL_BC_COFINS,SPE_ALIQ_COFINS,SPE_VL_COFINS,"
                           "SPE_NAT_BC_CRED,SPE_IND_ORIG_CRED,SPE_COD_CTA,SPE_COD_CCUS,"
                           "SPE_DESC_DOC_OPER)VALUES(") +
            valores.join(u',') + u')');
    }
}

} // namespace TdmoB
