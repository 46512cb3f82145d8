#pragma once
// The highest IPI rate of the TIPI (Decreto 11.158/2022): 300 % for cigarettes containing tobacco
// (2402.20.00). A product's or a bought item's rate above it is a typing mistake.
#include "core/moeda.h"

inline Moeda AliquotaIpiMaxima() {
    return Moeda(300);
}
