#include "taxrules/tabela_aliquotas.h"

#include <cstring>

namespace {

const LinhaTabelaAliquotas* LinhaVigente(std::span<const LinhaTabelaAliquotas> tabela, const char* uf,
                                         const char* regra, QDate dia) {
    const LinhaTabelaAliquotas* vale = nullptr;
    for (const LinhaTabelaAliquotas& l : tabela) {
        if (std::strcmp(l.uf, uf) != 0 || std::strcmp(l.regra, regra) != 0) continue;
        const bool jaVale = !l.desde.isValid() || (dia.isValid() && l.desde <= dia);
        if (!jaVale) continue;
        // The latest row in force; an undated row only until a dated one starts.
        if (!vale || (l.desde.isValid() && (!vale->desde.isValid() || l.desde > vale->desde))) vale = &l;
    }
    return vale && vale->taxa >= 0 ? vale : nullptr;
}

} // namespace

std::optional<double> TaxaVigente(std::span<const LinhaTabelaAliquotas> tabela, const char* uf,
                                  const char* regra, QDate dia) {
    const LinhaTabelaAliquotas* vale = LinhaVigente(tabela, uf, regra, dia);
    if (!vale) return std::nullopt;
    return vale->taxa;
}

QString AtoVigente(std::span<const LinhaTabelaAliquotas> tabela, const char* uf, const char* regra,
                   QDate dia) {
    const LinhaTabelaAliquotas* vale = LinhaVigente(tabela, uf, regra, dia);
    return vale ? QString::fromUtf8(vale->ato) : QString();
}
