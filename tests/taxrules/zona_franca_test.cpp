// The places where a sale of national goods to a contributor is exempt under Convênio ICMS 65/88: the Manaus
// free zone and, by Convênio ICMS 52/92 (wording of Convênio ICMS 25/08), the free-trade areas.
#include "taxrules/situacao_icms.h"

#include <gtest/gtest.h>

namespace {

TEST(ZonaFranca, MunicipiosDaIsencaoPeloCodigoIbge) {
    const struct {
        int codigo;
        const char* municipio;
        bool isento;
    } casos[] = {
        {1302603, "Manaus", true},
        {1303536, "Presidente Figueiredo", true},
        {1303569, "Rio Preto da Eva", true},
        {1304062, "Tabatinga (AM)", true},
        {1100106, "Guajará-Mirim (RO)", true},
        {1600303, "Macapá (AP)", true},
        {1600600, "Santana (AP)", true},
        {1400100, "Boa Vista (RR)", true},
        {1400159, "Bonfim (RR)", true},
        {1200104, "Brasiléia (AC)", true},
        {1200252, "Epitaciolândia (AC)", true},
        {1200203, "Cruzeiro do Sul (AC)", true},
        // the same names elsewhere, and a neighbour, are not
        {4306205, "Cruzeiro do Sul (RS)", false},
        {1300680, "Boa Vista do Ramos (AM)", false},
        {1506708, "Santana do Araguaia (PA)", false},
        {2927408, "Salvador", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MunicipioZonaFrancaOuLivreComercio(c.codigo), c.isento) << c.municipio;
}

} // namespace
