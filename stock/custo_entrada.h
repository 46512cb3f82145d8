#pragma once
// What one unit of an entered item really cost: its price plus the note's charges, the taxes that give no
// credit and those an import pays apart from its price, less exactly the credits the books take on the
// item (taxrules/credito_entrada.h): the ICMS the apportionment credits and the PIS/COFINS the
// EFD-Contribuições writes with a credit CST; and the IPI of a company that industrialises. The one rule
// of a unit's cost: the entry's stock movement, the cost look-ups and the last-cost table all take it from
// here.

// The parts of that cost, per unit.
struct PartesCustoEntrada {
    double valor = 0;     // the unit price
    double encargos = 0;  // the item's expenses and its share of the note's charges less discount
    double st = 0;        // ICMS substitution charged on the note and paid before
    double icms = 0;      // ICMS credit taken out (below 0: an import's ICMS without credit put in)
    double pisCofins = 0; // PIS/COFINS credits (below 0: an import's PIS/COFINS without credit put in)
    double ipi = 0;       // IPI without credit
    double Custo() const { return valor + encargos + st - icms - pisCofins + ipi; }
};

// False for item 0 or an item that does not exist. A note without a product total spreads no charges; a
// line without quantity costs its price.
bool PartesCustoItemEntrada(int itn_id, PartesCustoEntrada& partes);

// The cost of the parts above; 0 for item 0 or an item that does not exist.
double CustoUnitarioItemEntrada(int itn_id);
