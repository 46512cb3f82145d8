#include "taxrules/aliquotas_contribuicoes.h"

#include <QString>

Moeda AliquotaPisRegime(bool cumulativo) {
    return cumulativo ? Moeda::DeDouble(0.65) : Moeda::DeDouble(1.65);
}

Moeda AliquotaCofinsRegime(bool cumulativo) {
    return cumulativo ? Moeda(3) : Moeda::DeDouble(7.6);
}

std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia) {
    // Lei 14.973/2024 ends the contribution on revenue with 2027, after 80, 60 and 40 % of its rate.
    if (!dia.isValid() || dia >= QDate(2028, 1, 1)) return std::nullopt;
    if (codigo == u"00000025") {
        if (dia >= QDate(2027, 1, 1)) return Moeda::DeDouble(1.8);
        if (dia >= QDate(2026, 1, 1)) return Moeda::DeDouble(2.7);
        if (dia >= QDate(2025, 1, 1)) return Moeda::DeDouble(3.6);
        // Lei 13.161/2015: 4,5 % from December 2015; 2 % since August 2012 (Lei 12.715/2012).
        if (dia >= QDate(2015, 12, 1)) return Moeda::DeDouble(4.5);
        if (dia >= QDate(2012, 8, 1)) return Moeda(2);
        return Moeda::DeDouble(2.5);
    }
    if (codigo == u"00100040" && dia < QDate(2015, 12, 1)) return Moeda(1);
    return std::nullopt;
}
