#pragma once
// What the monthly inventory snapshot (TdmoB::Salva_Inventario_Mensal, stock/dmob_estoque.h) reads
// besides the own balances: the goods held in processes with other parties, per person and material.
#include "core/moeda.h"
#include "shell/inventario_fechamento.h"

#include <QString>

#include <vector>

namespace TdmoB {

// Per-company switch: the customer group whose automatic snapshot keeps only the process stock.
using ::InterruptorInventarioSemProprio;

struct SaldoProcessoInventario {
    int p_id = 0;
    QString mat_id;
    Moeda quant; // summed over every process of the person, whatever its situation
    Moeda custo; // the processes' unit costs weighted by their quantities
};

// Other parties' goods held by the company (processes with a CFOP below 5000) with `deTerceiros`,
// otherwise the company's goods held by other parties (CFOP above 5000); only quantities above 0, in
// code order.
std::vector<SaldoProcessoInventario> SaldosProcessosInventario(bool deTerceiros);

} // namespace TdmoB
