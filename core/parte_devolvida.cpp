#include "core/parte_devolvida.h"

#include <cstdint>

namespace {

// Cents of `numerador / denominador` ten-thousandths, half away from zero.
std::int64_t EmCentavos(__int128 numerador, __int128 denominador) {
    const bool negativo = (numerador < 0) != (denominador < 0);
    if (numerador < 0) numerador = -numerador;
    if (denominador < 0) denominador = -denominador;
    const __int128 centavos = (numerador + denominador * 50) / (denominador * 100);
    return static_cast<std::int64_t>(negativo ? -centavos : centavos) * 100;
}

} // namespace

Moeda ParteDevolvida(Moeda valor, Moeda total, Moeda devolvida, Moeda quantidade) {
    if (total <= Moeda()) return Moeda();
    const auto ate = [&](Moeda q) {
        return Moeda::DeBruto(EmCentavos(__int128(valor.Bruto()) * q.Bruto(), total.Bruto()));
    };
    return ate(devolvida + quantidade) - ate(devolvida);
}
