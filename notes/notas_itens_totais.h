#pragma once
// A note's header totals from its items, and the item ICMS recomputation. Every statement is
// committed by itself; a failing one aborts the rest (the ones already run stay).
#include "core/moeda.h"

// The totals panel of the item editor, as its fields hold them (two decimals).
struct TotaisNota {
    Moeda produtos; // "Valor Total Produtos"
    Moeda ipi;      // "Valor Total IPI"
    Moeda despesas; // "Outras Despesas"
    Moeda frete;    // "Valor do Frete"
    Moeda seguro;   // "Valor do Seguro"
    Moeda desconto; // "Valor Total Desconto"
    Moeda total;    // "Valor Total Nota"
    Moeda bcIcms;
    Moeda icms;
    Moeda bcSt;
    Moeda st;
    Moeda pis;
    Moeda cofins;
};

// Sums the items into `t` and into the note's row. `cfopArmazenado` is the note's stored CFOP (an
// import when it begins with 3). With `soImpostos` the products, IPI and expenses of `t` are kept.
void CalculaTotaisNota(int not_id, int cfopArmazenado, bool soImpostos, bool recalculaIcms,
                       bool recalculaPisCofins, TotaisNota& t);

// Every item's ICMS base and value, ST value and IPI correction; with 0 the items of every note whose
// ICMS was never computed (ITN_BC_ICMS null or -1).
void RecalculaIcmsItens(int not_id);
