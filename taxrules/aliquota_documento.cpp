#include "taxrules/aliquota_documento.h"

#include "core/numerosdatas.h"

bool AliquotaConfere(Moeda base, Moeda aliquota, Moeda valor) {
    const Moeda diferenca = Arredonda(base * aliquota / Moeda(100)) - valor;
    return diferenca <= Moeda::DeDouble(0.01) && diferenca >= Moeda::DeDouble(-0.01);
}

Moeda AliquotaDosValores(Moeda base, Moeda valor) {
    if (base <= Moeda() || valor <= Moeda()) return Moeda();
    const double exata = (valor * Moeda(100) / base).ParaDouble();
    // Legal rates have few decimals: one that gives the value back wins over what the rounding made.
    for (int casas = 0; casas <= 2; ++casas)
        if (const Moeda aliquota = Moeda::DeDouble(ArredondaCasas(casas, exata));
            AliquotaConfere(base, aliquota, valor))
            return aliquota;
    return Moeda::DeDouble(ArredondaCasas(2, exata));
}
