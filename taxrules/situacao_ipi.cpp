#include "taxrules/situacao_ipi.h"

#include "core/bdfb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxrules/aliquota_documento.h"

QString CstIpiItem(int cfop, Moeda aliq, const QString& ncm) {
    const bool saida = cfop >= 5000;
    if (aliq > Moeda(0)) return saida ? QStringLiteral("50") : QStringLiteral("00");
    // The TIPI's "0" is a zero rate, not an exemption.
    const QString digitos = SoNumeros(ncm);
    Moeda tipi(-1);
    const bool aliquotaZero =
        !digitos.isEmpty() &&
        LeValorDigitado(
            Bdfb->SelectUmValor(QStringLiteral("select ipi from ta_tipi where ncm=") + TextoSQL(digitos))
                .trimmed(),
            tipi) &&
        tipi == Moeda(0);
    if (aliquotaZero) return saida ? QStringLiteral("51") : QStringLiteral("01");
    return saida ? QStringLiteral("52") : QStringLiteral("02");
}

namespace {

bool CstGuardado(const QString& cst) {
    return cst.size() == 2 && SoNumeros(cst) == cst;
}

} // namespace

QString CstIpiDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& ncm) {
    const QString cst = guardado.trimmed();
    if (CstGuardado(cst)) return cst;
    return CstIpiItem(cfop, vIpi != Moeda() ? Moeda(1) : aliq, ncm);
}

bool ItemDeclaraIpi(bool contribuinte, Moeda vIpi) {
    return contribuinte || vIpi != Moeda();
}

bool EmpresaContribuinteIpi() {
    return Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() != u"N";
}

QString CstIpiC170(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& matId) {
    const QString cst = guardado.trimmed();
    // the company is asked only for the few items that kept no CST
    if (CstGuardado(cst) || !ItemDeclaraIpi(EmpresaContribuinteIpi(), vIpi)) return cst;
    const QString ncm = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 mat_ncm from materiais where mat_id=") + TextoSQL(matId));
    return CstIpiDoItem(cst, cfop, vIpi, aliq, ncm);
}

bool CstIpiTributado(const QString& cst) {
    return cst == u"00" || cst == u"49" || cst == u"50" || cst == u"99";
}

IpiNotaSemItensSped IpiNotaSemItens(const QString& cfop, double vp, double vipi) {
    const bool saida = cfop.trimmed() >= u"5";
    const Moeda valor = Moeda::DeDouble(vipi);
    if (valor == Moeda())
        return {saida ? QStringLiteral("99") : QStringLiteral("01"), Moeda(), Moeda(), Moeda()};
    const Moeda base = Moeda::DeDouble(vp);
    return {saida ? QStringLiteral("50") : QStringLiteral("49"), base, AliquotaDosValores(base, valor),
            valor};
}
