#include "stock/custo_entrada.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxrules/credito_entrada.h"

#include <initializer_list>

namespace {

bool Em(int cfop, std::initializer_list<int> lista) {
    for (int c : lista)
        if (c == cfop) return true;
    return false;
}

// CONFIG.pro_industrial other than "N".
bool Industrializa() {
    return Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() !=
           QLatin1String("N");
}

} // namespace

bool PartesCustoItemEntrada(int itn_id, PartesCustoEntrada& partes) {
    partes = {};
    if (itn_id == 0) return false;
    // The charge ratio is worked out here: the database refuses the division for a note without products,
    // and one NULL charge would void the others.
    TNQuery q(QStringLiteral(
                  "select a.itn_prven,coalesce(a.itn_vicms,0) as vicms,a.itn_quant,b.not_v_icms,a.itn_cfop,"
                  "b.not_uf,b.not_vipi,a.itn_vipi,a.itn_despesa,coalesce(a.itn_st_pago,0) as st_pago,"
                  "a.itn_vicms_st,coalesce(b.not_frete,0)+coalesce(b.not_seguro,0)+"
                  "coalesce(b.not_d_extra,0)-coalesce(b.not_desconto,0) as encargos,b.not_vp,a.pis_cst,"
                  "coalesce(a.pis_valor,0) as pis,coalesce(a.cof_valor,0) as cofins "
                  "from itemns a,notas b where a.not_id=b.not_id and a.itn_id=") +
              NumeroSQL(itn_id));
    if (q.Eof()) return false;
    const auto v = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsFloat(); };
    const double p = v("ITN_PRVEN");
    const double qt = v("ITN_QUANT");
    partes.valor = p;
    if (qt == 0) return true;
    const double vp = v("NOT_VP");
    const double fs = vp != 0 ? v("ENCARGOS") / vp : 0;
    const int cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
    const bool exterior = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed() == QLatin1String("EX");

    const double c = fs * p + v("ITN_DESPESA") / qt;
    partes.encargos = c;
    partes.st = (v("ITN_VICMS_ST") + v("ST_PAGO")) / qt;
    // The credits the books take on this item, and no other.
    const CreditosEntradaLivros creditos =
        CreditosDosLivros({.cfop = cfop,
                           .notaComIcms = v("NOT_V_ICMS") > 0,
                           .vIcms = v("VICMS"),
                           .pisCst = q.FieldByName(QStringLiteral("PIS_CST")).AsString(),
                           .pisValor = v("PIS"),
                           .cofValor = v("COFINS")});
    // An import pays its ICMS (CFOP 3xxx) and its PIS/COFINS apart from its price: what the books credit
    // back stays out of the cost, the rest goes in.
    const double icmsPago = cfop / 1000 == 3 ? v("VICMS") : 0;
    const double pisCofinsPago = exterior ? v("PIS") + v("COFINS") : 0;
    partes.icms = (creditos.icms - icmsPago) / qt;
    partes.pisCofins = (creditos.pisCofins - pisCofinsPago) / qt;
    // The IPI is a credit only to a company that industrialises.
    if (v("NOT_VIPI") > 0 && v("ITN_VIPI") > 0 && !exterior &&
        (!Industrializa() ||
         !Em(cfop, {1101, 1151, 1152, 1401, 1408, 1409, 2101, 2151, 2152, 2401, 2408, 2409, 3101})))
        partes.ipi = v("ITN_VIPI") / qt;
    return true;
}

double CustoUnitarioItemEntrada(int itn_id) {
    PartesCustoEntrada partes;
    return PartesCustoItemEntrada(itn_id, partes) ? partes.Custo() : 0;
}
