#pragma once
// A note's header totals from its items, and the item ICMS recomputation. They write inside the
// operation open on the gateway (the one that claimed the note and changed its items), or in a
// transaction of their own: a failing statement leaves everything as it was.
#include "core/moeda.h"

#include <map>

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
// import when it begins with 3). With `soImpostos` the products, IPI and expenses of `t` are kept. A
// note cancelled meanwhile is refused (told, AbortaSilencioso): its totals stay those it was cancelled with.
void CalculaTotaisNota(int not_id, int cfopArmazenado, bool soImpostos, bool recalculaIcms,
                       bool recalculaPisCofins, TotaisNota& t);

// The items' PIS/COFINS made again and the note's totals after them, its freight, insurance and discount
// kept: what a return takes back depends on the note it names, which may be named after its lines.
void RecalculaPisCofinsNota(int not_id, int cfopArmazenado);

// A supplier's note loaded from its received XML: its items' IPI is the one the document states, whose base
// holds the freight, insurance and other charges (RIPI art. 190); it is never made again from the rate on the
// goods alone. As a condition on the note's row under `alias`, and asked of one note.
QString IpiDoDocumentoSQL(const QString& alias);
bool NotaComIpiDoDocumento(int not_id);

// The ICMS retained by substitution: the ST base at the ST rate less the whole own ICMS, whatever the two
// rates; never below zero.
Moeda IcmsStRetido(Moeda baseSt, Moeda aliqSt, Moeda icmsProprio);
// The ICMS of an operation's value at a rate, its base reduced by `rbc` percent.
Moeda IcmsDaOperacao(Moeda operacao, Moeda rbc, Moeda aliq);

// An item's operation as the recomputation takes it: its goods (quantity × price), its share of the note's
// freight, insurance and discount (split as the XML splits them) and its other charges.
struct OperacaoItem {
    Moeda valor, frete, seguro, desconto, despesa;
    // The value of the operation (LC 87/1996 art. 13 §1º II): goods, freight, insurance and other charges,
    // less the unconditional discount.
    Moeda Valor() const { return valor + frete + seguro + despesa - desconto; }
};
// Each item of the note by ITN_ID; empty for a note without items.
std::map<int, OperacaoItem> OperacoesItens(int not_id);

// The ST base a margin gives on the item's operation, the IPI always in it (LC 87/1996 art. 8º II), less
// the ST base reduction; in cents, as the note states it.
Moeda BaseStMargem(Moeda operacao, Moeda ipi, Moeda mva, Moeda reducaoSt);

// Every item's ICMS base and value, ST value and IPI correction; with 0 the items of every note whose
// ICMS was never computed (ITN_BC_ICMS null or -1).
void RecalculaIcmsItens(int not_id);

// The IPI base of each item of the note by ITN_ID, as the recomputation writes it: the item's operation
// (goods, its share of freight and insurance, its other charges, less its share of the discount); an
// import's, the goods.
std::map<int, Moeda> BasesIpiItens(int not_id);
