#pragma once
// The credits the books take on one entered item, from what the item stores: the EFD ICMS/IPI's C170 and
// C190 state its ICMS and the apportionment credits the ICMS of a note that states it; the
// EFD-Contribuições' C170 states its PIS/COFINS under the stored CST, a credit only from 50 to 56. The
// files and the entry's unit cost take the same rule from here.
#include <QString>

// The EFD-Contribuições writes an item of this CFOP as CST 98 without base or value, whatever it stores:
// the imports of fixed assets (3551) and of goods for use or consumption (3556).
bool ContribuicoesEscritasSemCredito(int cfop);

// An entered item's stored columns that the books read.
struct ItemEntradaLivros {
    int cfop = 0;
    bool notaComIcms = false; // the note states ICMS (NOTAS.NOT_V_ICMS above 0)
    double vIcms = 0;         // ITN_VICMS
    QString pisCst;           // PIS_CST, which COFINS shares
    double pisValor = 0, cofValor = 0;
};

struct CreditosEntradaLivros {
    double icms = 0;
    double pisCofins = 0;
};

// The item's credits, in the item's total (not per unit).
CreditosEntradaLivros CreditosDosLivros(const ItemEntradaLivros& item);
