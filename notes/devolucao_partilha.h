#pragma once
// A return that names several notes takes a product's units from any of them. How much of a product the
// notes can give back to the returns naming them is the most a sharing of each return's units among its
// own notes fits into the notes' quantities (a flow: no note gives more than it has, no return takes from a
// note it doesn't name).
#include "core/moeda.h"

#include <map>
#include <vector>

struct PartilhaDevolucoes {
    std::map<int, Moeda> notas;                // each note's quantity of the product
    std::map<int, Moeda> devolucoes;           // each return's units of it
    std::map<int, std::vector<int>> referidas; // the notes each return names

    // The most of the returns' units the notes hold at once.
    Moeda Maxima() const;
    // What is left of note `nota` to a further return naming it alone, after the most the others take.
    Moeda RestaNaNota(int nota) const;
};
