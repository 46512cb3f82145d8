// The ICMS rate of a document that keeps only its base and value.
#include "taxrules/aliquota_documento.h"

#include <gtest/gtest.h>

namespace {

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

TEST(AliquotaDosValores, ATaxaDoDocumentoComSuasCasas) {
    const struct {
        double base, valor, aliquota;
    } casos[] = {
        {83.37, 10, 12},      // 11,9947... is 12 rounded to the cent
        {1000, 119.99, 12},   // a cent off 12 %, not 11
        {90, 18.45, 20.5},    // Bahia's rate keeps its half
        {100, 17.6, 17.6},    // not 18
        {1000, 125, 12.5},    //
        {200, 36, 18},        //
        {3, 0.12, 4},         // a small base
        {1000, 123.4, 12.34}, // no rate of fewer decimals gives it back
        {0, 10, 0},           // no base
        {100, 0, 0},          // no value
    };
    for (const auto& c : casos)
        EXPECT_EQ(AliquotaDosValores(M(c.base), M(c.valor)), M(c.aliquota)) << c.base << " " << c.valor;
}

TEST(AliquotaDosValores, ConfereComUmCentavoDeArredondamento) {
    EXPECT_TRUE(AliquotaConfere(M(1000), M(12), M(119.99)));
    EXPECT_TRUE(AliquotaConfere(M(83.37), M(12), M(10)));
    EXPECT_FALSE(AliquotaConfere(M(1000), M(12), M(119.98)));
    EXPECT_FALSE(AliquotaConfere(M(90), M(21), M(18.45)));
}

} // namespace
