#include "taxrules/difal.h"

#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"

#include <algorithm>
#include <iterator>

bool DifalBaseDupla(std::span<const LinhaTabelaAliquotas> tabela, const QString& uf, QDate dia) {
    const QByteArray estado = uf.trimmed().toLatin1();
    return TaxaVigente(tabela, estado.constData(), "difal-base-dupla", dia).value_or(0) > 0;
}

bool DifalNaoContribuinteVigente(QDate dia) {
    return dia >= QDate(2016, 1, 1) && (dia <= QDate(2021, 12, 31) || dia >= QDate(2022, 4, 5));
}

bool NotaComDifal(const NotaDifal& n) {
    if (!DifalNaoContribuinteVigente(n.dia)) return false;
    if (n.uf == UFEmpresa || n.uf == QLatin1String("EX")) return false;
    if (n.modelo != 65 && !SemInscricaoEstadual(n.ie)) return false;
    if (n.es == QLatin1String("S")) return n.cfop / 1000 == 6;
    return n.es == QLatin1String("E") && n.cfop / 1000 == 2 && TCfopClass::Eh_Cfop_Devolucao(n.cfop);
}

Difal CalculaDifal(const EntradaDifal& e, bool baseDupla) {
    Difal d;
    const Moeda cem(100);
    const Moeda creditada = e.interestadual * e.fator;
    if (e.interna <= creditada) return d;
    d.devido = true;
    const Moeda parte = Moeda::DeDouble(e.parteDestino);
    Moeda difal;
    if (baseDupla) {
        const Moeda icmsOrigem = e.valor * creditada / cem;
        const Moeda divisor = Moeda(1) - (e.interna + e.fcp) / cem;
        if (divisor <= Moeda()) return {};
        d.baseDupla = true;
        d.base = Arredonda((e.valor - icmsOrigem) / divisor);
        difal = d.base * e.interna / cem - icmsOrigem;
    } else {
        d.base = Arredonda(e.valor);
        difal = d.base * (e.interna - creditada) / cem;
    }
    d.fcp = Arredonda(d.base * e.fcp / cem);
    d.destino = Arredonda(difal * parte);
    d.origem = Arredonda(difal * (Moeda(1) - parte));
    return d;
}

Difal CalculaDifal(const EntradaDifal& e) {
    return CalculaDifal(e, DifalBaseDupla(TabelaAliquotasIcms(), e.uf, e.dia));
}

std::optional<bool> DifalAdquirenteBaseDupla(std::span<const LinhaTabelaAliquotas> tabela, const QString& uf,
                                             QDate dia) {
    const QByteArray estado = uf.trimmed().toLatin1();
    const std::optional<double> regra = TaxaVigente(tabela, estado.constData(), "difal-adquirente", dia);
    if (!regra) return std::nullopt;
    return *regra > 0;
}

namespace {

// Interstate purchases for fixed assets and for use and consumption.
constexpr int CfopsDifalDoAdquirente[] = {2551, 2556};

} // namespace

bool CfopComDifalDoAdquirente(int cfop) {
    return std::find(std::begin(CfopsDifalDoAdquirente), std::end(CfopsDifalDoAdquirente), cfop) !=
           std::end(CfopsDifalDoAdquirente);
}

QString CfopComDifalDoAdquirenteSQL(const QString& coluna) {
    QStringList cfops;
    for (const int cfop : CfopsDifalDoAdquirente)
        cfops << QString::number(cfop);
    return coluna + QStringLiteral(" in(") + cfops.join(u',') + u')';
}

Moeda DifalDoAdquirente(Moeda valor, Moeda interna, Moeda interestadual, bool baseDupla) {
    // The buyer's own state takes the whole difference and no fund of a consumer's sale.
    EntradaDifal e;
    e.valor = valor;
    e.interna = interna;
    e.interestadual = interestadual;
    return CalculaDifal(e, baseDupla).destino;
}
