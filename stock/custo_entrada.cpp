#include "stock/custo_entrada.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/piscofins_itens.h"

#include <initializer_list>

namespace {

bool Em(int cfop, std::initializer_list<int> lista) {
    for (int c : lista)
        if (c == cfop) return true;
    return false;
}

bool Entre(int v, int de, int ate) {
    return v >= de && v <= ate;
}

// CFOPs whose PIS and COFINS give no credit.
bool SemCreditoPisCofins(int cfop) {
    return Em(cfop, {1151, 1152, 1551, 1556, 1910, 2151, 2152, 2551, 2556, 2910}) ||
           Entre(cfop, 1406, 1409) || Entre(cfop, 1905, 1907) || Entre(cfop, 2406, 2409) ||
           Entre(cfop, 2905, 2907);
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
    TNQuery q(
        QStringLiteral("select a.itn_prven,a.itn_icms,a.itn_bc_icms,a.itn_quant,b.not_v_icms,a.itn_cfop,"
                       "b.not_uf,b.not_vipi,a.itn_vipi,a.itn_despesa,coalesce(a.itn_st_pago,0) as st_pago,"
                       "a.itn_vicms_st,coalesce(b.not_frete,0)+coalesce(b.not_seguro,0)+"
                       "coalesce(b.not_d_extra,0)-coalesce(b.not_desconto,0) as encargos,b.not_vp,b.not_dh "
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
    const QString uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
    const bool exterior = uf == QLatin1String("EX");

    const double c = fs * p + v("ITN_DESPESA") / qt;
    partes.encargos = c;
    partes.st = (v("ITN_VICMS_ST") + v("ST_PAGO")) / qt;
    // The ICMS charged on the purchase, per unit.
    const double icms = v("NOT_V_ICMS") > 0 ? v("ITN_BC_ICMS") * v("ITN_ICMS") / 100 / qt : 0;
    // Goods bought to resell or to industrialise give their ICMS as credit.
    if (Em(cfop, {1101, 1102, 1152, 1401, 1403, 1409, 2101, 2102, 2152, 2401, 2403, 2409}))
        partes.icms = icms;
    // An import's ICMS is paid apart from its price: the one recovered as credit (goods to industrialise
    // or resell, fixed assets through the CIAP) stays out of the cost; the one no credit returns goes in.
    else if (Em(cfop, {3556, 3949}))
        partes.icms = -icms;
    // The ICMS charged is no part of the PIS/COFINS credit base from 01/05/2023.
    const QDate dia = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    const double icmsForaDaBase = IcmsForaDaBaseCredito(dia) ? icms : 0;
    // The same regime that writes the items' PIS/COFINS: the cumulative one (Lucro Presumido or its switch)
    // gives the purchase CST 70 and no credit.
    if (!TdmoB::PisCofinsCumulativo() && !exterior && !SemCreditoPisCofins(cfop)) {
        const double b = p + c - icmsForaDaBase;
        // The credit of the note's date: the free-trade zone's from Manaus, else the non-cumulative one.
        const bool manaus = uf == QLatin1String("AM");
        const Moeda pis = manaus ? AliquotaPisZonaFranca(dia) : AliquotaPisRegime(false, dia);
        const Moeda cofins = manaus ? AliquotaCofinsZonaFranca(dia) : AliquotaCofinsRegime(false, dia);
        partes.pisCofins = b * pis.ParaDouble() / 100 + b * cofins.ParaDouble() / 100;
    }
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
