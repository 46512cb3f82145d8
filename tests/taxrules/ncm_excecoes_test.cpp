// The states' NCM lists: whole codes, prefixes, formatted or bare codes, and their near misses.
#include "taxrules/ncm_excecoes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CasoLista {
    bool (*predicado)(const QString&);
    const char* nome;
    std::vector<const char*> dentro;
    std::vector<const char*> fora;
};

// Per list: codes under its first, middle and last prefixes and its first, middle and last whole codes;
// then each with one digit changed, which the list must refuse.
// clang-format off
const std::vector<CasoLista> Casos = {
    {&TdmoB::NcmListaCE, "CE", {"8443.91.91", "84739191", "85239191", "39269090", "85185000", "96121000"}, {"84440000", "84740000", "85240000", "39269091", "85185001", "96121001"}},
    {&TdmoB::NcmListaDF, "DF", {"8423.91.91", "85299019", "90328991", "84099140", "85322310", "90329010"}, {"84240000", "90328000", "84099141", "85322311", "90329011"}},
    {&TdmoB::NcmCelular, "Celular", {"8517.13.00", "85171431"}, {"85171301", "85171432", "85171400", "85176299"}},
    {&TdmoB::NcmListaGO, "GO", {"8443.31.00", "84733049", "90328919"}, {"84433101", "84733040", "90328910"}},
    {&TdmoB::NcmListaMA, "MA", {"8443.39.19", "84715091", "85285919", "84716052", "84719012", "94055000"}, {"84434000", "84715100", "85286000", "84716054", "84719015", "94055001"}},
    {&TdmoB::NcmListaMG, "MG", {"8443.32.29", "85284919", "90259091", "37059010", "85176232", "90329099"}, {"85285000", "90259100", "37059011", "85176233", "90329090"}},
    {&TdmoB::NcmListaPB, "PB", {"3919.10.00", "84733033", "85444200"}, {"39191001", "84733035", "85444201"}},
    {&TdmoB::NcmListaPE7, "PE7", {"8443.31.91", "84733019", "85429091", "84439933", "85176254", "96121000"}, {"84433200", "84733020", "85429100", "84439934", "85176256", "96121001"}},
    {&TdmoB::NcmListaPE12, "PE12", {"8473.50.91", "90303991", "90308491", "85176119", "85176279", "90303200"}, {"84735100", "90303000", "90308500", "85176110", "85176270", "90303201"}},
    {&TdmoB::NcmListaPI, "PI", {"8423.81.10", "84733019", "96121000"}, {"84238111", "84733010", "96121001"}},
    {&TdmoB::NcmListaSC, "SC", {"8443.31.11", "85176199", "90328983"}, {"84433117", "85176190", "90328984"}},
    {&TdmoB::NcmListaSP, "SP", {"8409.99.99", "85371019", "90328919", "37059010", "85301010", "90329099"}, {"84099900", "85371020", "90329000", "37059011", "85301011", "90329090"}},
};
// clang-format on

TEST(ListasNcm, CodigosEPrefixosDeCadaEstado) {
    for (const CasoLista& caso : Casos) {
        for (const char* ncm : caso.dentro)
            EXPECT_TRUE(caso.predicado(ncm)) << caso.nome << " " << ncm;
        for (const char* ncm : caso.fora)
            EXPECT_FALSE(caso.predicado(ncm)) << caso.nome << " " << ncm;
    }
}

TEST(ListasNcm, SoOsDigitosContam) {
    for (const CasoLista& caso : Casos) {
        // Empty, shorter than every prefix, or no digits at all: in no list.
        for (const char* ncm : {"", "84", "847", "abc", "....", "0000.00.00"})
            EXPECT_FALSE(caso.predicado(ncm)) << caso.nome << " '" << ncm << "'";
    }
    EXPECT_TRUE(TdmoB::NcmListaCE("8471.30.12"));
    EXPECT_TRUE(TdmoB::NcmListaCE("84713012"));
    EXPECT_TRUE(TdmoB::NcmListaCE(" 8471-30-12 "));
    EXPECT_TRUE(TdmoB::NcmListaDF("85176299"));
    EXPECT_FALSE(TdmoB::NcmCelular("85176299"));
    // Longer codes still fit a prefix but never a whole code.
    EXPECT_TRUE(TdmoB::NcmListaCE("847130120"));
    EXPECT_FALSE(TdmoB::NcmListaGO("847130120"));
    EXPECT_TRUE(TdmoB::NcmListaGO("84713012"));
    EXPECT_FALSE(TdmoB::NcmCelular("851713001"));
    // A prefix alone, with fewer digits than a whole code, is in the list only through a prefix.
    EXPECT_TRUE(TdmoB::NcmListaCE("8471"));
    EXPECT_FALSE(TdmoB::NcmListaGO("8471301"));
}

} // namespace
