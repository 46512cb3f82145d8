#include "taxrules/cst_credito.h"

#include <memory>
#include <optional>

QString CstCreditoPelaReceita(const ReceitasDoPeriodo& r) {
    const bool tributada = r.tributadaMercadoInterno > Moeda();
    const bool naoTributada = r.naoTributadaMercadoInterno > Moeda();
    const bool exportacao = r.exportacao > Moeda();
    if (tributada && naoTributada && exportacao) return QStringLiteral("56");
    if (naoTributada && exportacao) return QStringLiteral("55");
    if (tributada && exportacao) return QStringLiteral("54");
    if (tributada && naoTributada) return QStringLiteral("53");
    if (exportacao) return QStringLiteral("52");
    if (naoTributada) return QStringLiteral("51");
    return QStringLiteral("50");
}

bool CstDeCredito(const QString& cst) {
    const QString c = cst.trimmed();
    return c.size() == 2 && c >= u"50" && c <= u"56";
}

bool CreditosComuns(const QString& cst) {
    const QString c = cst.trimmed();
    return CstDeCredito(c) && c >= u"53";
}

QString CstCreditoDoPeriodo(const QString& cstGuardado, const ReceitasDoPeriodo& receitas) {
    return CstDeCredito(cstGuardado) ? CstCreditoPelaReceita(receitas) : cstGuardado;
}

namespace {

ReceitasDoMesCredito& LeituraReceitas() {
    static ReceitasDoMesCredito leitura;
    return leitura;
}

} // namespace

ReceitasDoMesCredito InstalaReceitasDoMesCredito(ReceitasDoMesCredito receitas) {
    ReceitasDoMesCredito anterior = std::move(LeituraReceitas());
    LeituraReceitas() = std::move(receitas);
    return anterior;
}

std::function<QString(const QString&)> CstCreditoDoMes(QDate dia) {
    auto doMes = std::make_shared<std::optional<QString>>();
    return [dia, doMes](const QString& cst) {
        if (!CstDeCredito(cst) || !LeituraReceitas() || !dia.isValid()) return cst;
        if (!*doMes) {
            const QDate ini(dia.year(), dia.month(), 1);
            *doMes = CstCreditoPelaReceita(LeituraReceitas()(ini, ini.addMonths(1).addDays(-1)));
        }
        return **doMes;
    };
}
