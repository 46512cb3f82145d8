#pragma once
// What the CFOP rule files share: code lists written as ranges, the company's industrial flag and the
// fatal stop.
#include <QString>

#include <initializer_list>

namespace cfop_interno {

// A closed range of CFOPs; a single code is {c, c}.
struct Faixa {
    int de;
    int ate;
    constexpr Faixa(int c) : de(c), ate(c) {}
    constexpr Faixa(int d, int a) : de(d), ate(a) {}
};

inline bool NaLista(int cfop, std::initializer_list<Faixa> lista) {
    for (const Faixa& f : lista)
        if (cfop >= f.de && cfop <= f.ate) return true;
    return false;
}

// CONFIG.pro_industrial is "N": the company does not industrialise. A failed read counts as industrial.
bool NaoIndustrial();

// Tdmo::ERRO_GRAVE, which ends the program.
void ErroGrave();

} // namespace cfop_interno
