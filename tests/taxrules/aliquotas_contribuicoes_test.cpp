// The federal contributions' rates by regime and the contribution on revenue by month.
#include "taxrules/aliquotas_contribuicoes.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AliquotasContribuicoes, PisCofinsPeloRegime) {
    EXPECT_EQ(AliquotaPisRegime(true), Moeda::DeDouble(0.65));
    EXPECT_EQ(AliquotaCofinsRegime(true), Moeda(3));
    EXPECT_EQ(AliquotaPisRegime(false), Moeda::DeDouble(1.65));
    EXPECT_EQ(AliquotaCofinsRegime(false), Moeda::DeDouble(7.6));
}

// One day in each period and the day of each change: Lei 13.161/2015 from December 2015, then
// Lei 14.973/2024's 80, 60 and 40 % of the rate and the end of the contribution in 2028.
TEST(AliquotasContribuicoes, ContribuicaoSobreReceitaDeServicosDeTIPorMes) {
    const QString ti = QStringLiteral("00000025");
    const struct {
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {{2013, 3, 1}, 2},     {{2015, 11, 30}, 2}, {{2015, 12, 1}, 4.5}, {{2020, 6, 15}, 4.5},
        {{2024, 12, 31}, 4.5}, {{2025, 1, 1}, 3.6}, {{2025, 7, 1}, 3.6},  {{2025, 12, 31}, 3.6},
        {{2026, 1, 1}, 2.7},   {{2026, 8, 1}, 2.7}, {{2027, 1, 1}, 1.8},  {{2027, 12, 31}, 1.8},
        {{2028, 1, 1}, {}},    {{2046, 3, 1}, {}},  {{2012, 8, 1}, 2},    {{2012, 7, 31}, 2.5},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliquotaCprb(ti, c.dia);
        ASSERT_EQ(taxa.has_value(), c.taxa.has_value()) << c.dia.toString().toStdString();
        if (taxa) EXPECT_EQ(*taxa, Moeda::DeDouble(*c.taxa)) << c.dia.toString().toStdString();
    }
    // The manufacture the books declared before June 2013, at 1 %; no other activity here.
    EXPECT_EQ(AliquotaCprb(QStringLiteral("00100040"), QDate(2013, 5, 1)), std::optional<Moeda>(Moeda(1)));
    EXPECT_FALSE(AliquotaCprb(QStringLiteral("00100040"), QDate(2028, 1, 1)));
    EXPECT_FALSE(AliquotaCprb(QStringLiteral("99999999"), QDate(2024, 1, 1)));
    EXPECT_FALSE(AliquotaCprb(ti, QDate()));
}

} // namespace
