// A unit price with the NF-e's ten decimals keeps them, and the item's value is taken on decimals.
#include "core/preco_unitario.h"

#include "core/numerosdatas.h"

#include <gtest/gtest.h>

namespace {

// Quantity × stored price to four decimals: the price read at ten decimals from its double (0,0123456 once
// came back as 0,0123, 5.000 of them as 61,50), and four-decimal prices as Moeda's own product.
TEST(PrecoUnitario, ValorDoItemNasDezCasas) {
    const struct {
        const char* quant;
        double preco;
        const char* valor;
    } casos[] = {
        {"5000", 0.0123456, "61.7280"},
        {"10000", 1.234567, "12345.6700"},
        {"3", 33.3333333333, "100.0000"},
        {"1,5", 0.0000000001, "0.0000"},
        {"2", 10.5, "21.0000"},
        {"0,5", 0.0001, "0.0000"},       // 0,00005: a tie, to even
        {"1,5", 0.0001, "0.0002"},       // 0,00015: a tie, to even
        {"1,5", 0.00005, "0.0001"},      // 0,000075
        {"250000", 0.0125, "3125.0000"}, // a large quantity, exact
        {"1", 99999999999.0, "99999999999.0000"},
        {"-2", 0.0123456, "-0.0247"},
    };
    for (const auto& c : casos) {
        Moeda q;
        ASSERT_TRUE(Moeda::DeTexto(QString::fromLatin1(c.quant), q)) << c.quant;
        EXPECT_EQ(ValorDoItem(q, c.preco).Texto(4), QLatin1String(c.valor)) << c.quant << " × " << c.preco;
    }
}

// The price of a typed total gives that total back in cents (12.345,67 over 10.000 was kept as 12.346,00
// from a price cut to 1,2346); the text is what the column and the XML take.
TEST(PrecoUnitario, PrecoDoTotalDevolveOTotal) {
    const struct {
        Moeda total, quant;
        const char* preco;
    } casos[] = {
        {Moeda::DeBruto(123456700), Moeda(10000), "1.234567"},
        {Moeda(100), Moeda(3), "33.3333333333"},
        {Moeda(200), Moeda(3), "66.6666666667"},
        {Moeda::DeBruto(617300), Moeda(5000), "0.012346"},
        {Moeda(7), Moeda::DeBruto(12345), "5.6703118672"},
        {Moeda(0), Moeda(4), "0"},
    };
    for (const auto& c : casos) {
        const QString preco = PrecoDoTotal(c.total, c.quant);
        EXPECT_EQ(preco, QLatin1String(c.preco)) << c.total.Texto(4).toStdString();
        EXPECT_EQ(Arredonda(ValorDoItem(c.quant, preco.toDouble())), c.total) << c.preco;
    }
}

TEST(PrecoUnitario, TextoComAsCasasDoPreco) {
    EXPECT_EQ(TextoPrecoUnitario(0.0123456), "0.0123456");
    EXPECT_EQ(TextoPrecoUnitario(0.0123456, 4), "0.0123456");
    EXPECT_EQ(TextoPrecoUnitario(10.5, 4), "10.5000");
    EXPECT_EQ(TextoPrecoUnitario(10, 0), "10");
    EXPECT_EQ(TextoPrecoUnitario(1.23456789012), "1.2345678901");
    EXPECT_EQ(TextoPrecoUnitario(-0.25), "-0.25");
}

} // namespace
