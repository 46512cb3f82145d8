#include "taxrules/aliquotas_contribuicoes.h"

#include <QString>

namespace {

// A rate valid from a day until the next row of its activity.
struct TaxaCprb {
    const char* codigo;
    QDate desde;
    double taxa;
};

const TaxaCprb TaxasCprb[] = {
    // Lei 12.546/2011 art. 7: 2,5 % from December 2011, 2 % from August 2012 (Lei 12.715/2012), 4,5 %
    // from December 2015 (Lei 13.161/2015).
    {"00000025", {2011, 12, 1}, 2.5},
    {"00000025", {2012, 8, 1}, 2},
    {"00000025", {2015, 12, 1}, 4.5},
    // Art. 8: 1,5 % from December 2011, 1 % from August 2012 (Lei 12.715/2012), 2,5 % from December 2015
    // (Lei 13.161/2015, art. 8-A).
    {"00100040", {2011, 12, 1}, 1.5},
    {"00100040", {2012, 8, 1}, 1},
    {"00100040", {2015, 12, 1}, 2.5},
};

// Lei 14.973/2024: 80 % of the rate in 2025, 60 % in 2026, 40 % in 2027, none from 2028.
std::optional<Moeda> ReducaoLei14973(Moeda taxa, QDate dia) {
    if (dia >= QDate(2028, 1, 1)) return std::nullopt;
    if (dia >= QDate(2027, 1, 1)) return taxa * Moeda::DeDouble(0.4);
    if (dia >= QDate(2026, 1, 1)) return taxa * Moeda::DeDouble(0.6);
    if (dia >= QDate(2025, 1, 1)) return taxa * Moeda::DeDouble(0.8);
    return taxa;
}

} // namespace

Moeda AliquotaPisZonaFranca() {
    return Moeda(1);
}

Moeda AliquotaCofinsZonaFranca() {
    return Moeda::DeDouble(4.6);
}

Moeda AliquotaPisRegime(bool cumulativo) {
    return cumulativo ? Moeda::DeDouble(0.65) : Moeda::DeDouble(1.65);
}

Moeda AliquotaCofinsRegime(bool cumulativo) {
    return cumulativo ? Moeda(3) : Moeda::DeDouble(7.6);
}

Moeda AliquotaPisImportacao(QDate dia) {
    return dia >= QDate(2015, 5, 1) ? Moeda::DeDouble(2.1) : Moeda::DeDouble(1.65);
}

Moeda AliquotaCofinsImportacao(QDate dia) {
    return dia >= QDate(2015, 5, 1) ? Moeda::DeDouble(9.65) : Moeda::DeDouble(7.6);
}

Moeda AdicionalCofinsImportacao() {
    return Moeda(1);
}

std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia) {
    if (!dia.isValid()) return std::nullopt;
    const TaxaCprb* vale = nullptr;
    for (const TaxaCprb& t : TaxasCprb)
        if (codigo == QLatin1String(t.codigo) && t.desde <= dia) vale = &t;
    if (!vale) return std::nullopt;
    return ReducaoLei14973(Moeda::DeDouble(vale->taxa), dia);
}
