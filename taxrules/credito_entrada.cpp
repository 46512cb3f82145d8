#include "taxrules/credito_entrada.h"

#include "taxrules/cst_credito.h"

bool ContribuicoesEscritasSemCredito(int cfop) {
    return cfop == 3551 || cfop == 3556;
}

CreditosEntradaLivros CreditosDosLivros(const ItemEntradaLivros& item) {
    CreditosEntradaLivros c;
    if (item.notaComIcms) c.icms = item.vIcms;
    if (CstDeCredito(item.pisCst) && !ContribuicoesEscritasSemCredito(item.cfop))
        c.pisCofins = item.pisValor + item.cofValor;
    return c;
}
