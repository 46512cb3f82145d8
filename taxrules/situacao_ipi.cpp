#include "taxrules/situacao_ipi.h"

#include "core/bdfb.h"
#include "core/consulta.h"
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

QString CstIpiC170Nota::Cst(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& matId) {
    const QString cst = guardado.trimmed();
    if (CstGuardado(cst)) return cst;
    if (!contribuinte_) contribuinte_ = EmpresaContribuinteIpi();
    if (!ItemDeclaraIpi(*contribuinte_, vIpi)) return cst;
    if (!ncms_) {
        ncms_.emplace();
        for (TNQuery q(QStringLiteral("select distinct m.mat_id,m.mat_ncm from itemns i join materiais m on "
                                      "m.mat_id=i.mat_id where i.not_id=") +
                       QString::number(notId_));
             !q.Eof(); q.Next())
            ncms_->insert(q.Fields(0).AsString().trimmed(), q.Fields(1).AsString());
    }
    return CstIpiDoItem(cst, cfop, vIpi, aliq, ncms_->value(matId.trimmed()));
}

namespace {

struct GrupoEnquadramento {
    const char* entrada;
    const char* saida;
    int de, ate;
    const char* nome;
};

// NT 2015.002, table of the legal enquadramento codes of the IPI: each group's CSTs and range.
constexpr GrupoEnquadramento GruposEnquadramento[] = {
    {"04", "54", 1, 99, "imunidade"},
    {"05", "55", 101, 199, "suspensão"},
    {"02", "52", 301, 399, "isenção"},
};

const GrupoEnquadramento* GrupoDoCst(const QString& cst) {
    for (const GrupoEnquadramento& g : GruposEnquadramento)
        if (cst == QLatin1String(g.entrada) || cst == QLatin1String(g.saida)) return &g;
    return nullptr;
}

QString Codigo3(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

bool CstIpiPedeEnquadramento(const QString& cst) {
    return GrupoDoCst(cst.trimmed()) != nullptr;
}

QString FalhaEnquadramentoIpi(const QString& cst, const QString& codigo) {
    const QString c = codigo.trimmed();
    const bool numero = c.size() == 3 && SoNumeros(c) == c;
    if (!c.isEmpty() && !numero)
        return QStringLiteral("O código de enquadramento legal do IPI tem três dígitos (\"") + c +
               QStringLiteral("\" não é um código).");
    const int n = numero ? c.toInt() : 0;
    if (const GrupoEnquadramento* g = GrupoDoCst(cst.trimmed())) {
        if (numero && n >= g->de && n <= g->ate) return {};
        return QStringLiteral("O CST do IPI ") + cst.trimmed() + QStringLiteral(" (") +
               QString::fromUtf8(g->nome) + QStringLiteral(") pede um código de enquadramento legal de ") +
               Codigo3(g->de) + QStringLiteral(" a ") + Codigo3(g->ate) +
               (c.isEmpty() ? QStringLiteral(", e o ítem não tem nenhum.")
                            : QStringLiteral(", e o ítem tem ") + c + u'.');
    }
    if (!numero || n == 999 || (n >= 601 && n <= 699)) return {};
    return QStringLiteral("O CST do IPI ") + cst.trimmed() +
           QStringLiteral(" pede o código de enquadramento legal 999 ou um de redução (601 a 699), e o ítem "
                          "tem ") +
           c + u'.';
}

QString EnquadramentoIpiDoItem(const QString& guardado) {
    const QString c = guardado.trimmed();
    return c.isEmpty() ? QStringLiteral("999") : c;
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
