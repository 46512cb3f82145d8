// The federal contributions' rates by regime and the contribution on revenue by month.
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/aliquotas_icms.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Both regimes' rates until 31/12/2026; none from 2027, when the CBS replaces PIS and COFINS (EC
// 132/2023, art. 126). This kept 1,65 and 7,6 with no end.
TEST(AliquotasContribuicoes, PisCofinsPeloRegimeAteOFimEm2026) {
    const struct {
        bool cumulativo;
        QDate dia;
        double pis, cofins;
    } casos[] = {
        {true, {2010, 1, 1}, 0.65, 3},    {true, {2026, 12, 31}, 0.65, 3},    {true, {2027, 1, 1}, 0, 0},
        {false, {2010, 1, 1}, 1.65, 7.6}, {false, {2026, 12, 31}, 1.65, 7.6}, {false, {2027, 1, 1}, 0, 0},
        {false, {2031, 6, 1}, 0, 0},
    };
    for (const auto& c : casos) {
        const std::string rotulo = c.dia.toString().toStdString() + (c.cumulativo ? " cumulativo" : "");
        EXPECT_EQ(AliquotaPisRegime(c.cumulativo, c.dia), Moeda::DeDouble(c.pis)) << rotulo;
        EXPECT_EQ(AliquotaCofinsRegime(c.cumulativo, c.dia), Moeda::DeDouble(c.cofins)) << rotulo;
    }
}

// What a paying source withholds on a note by who it is (F600 field 02): a federal body or entity the
// goods' 0,65 and 3 of IN RFB 1.234/2012's code 6147, a private company the services' 0,65 and 3 (Lei
// 10.833/2003 art. 31), a maker of vehicles 0,1 and 0,5 (Lei 10.485/2002 art. 3º § 3º); no rate of a
// cooperative's or another's, nor from 2027. This took the note's own PIS/COFINS as the amount withheld.
TEST(AliquotasContribuicoes, RetencaoNaFontePelaNaturezaDeQuemPaga) {
    const struct {
        const char* natureza;
        QDate dia;
        std::optional<std::pair<double, double>> taxas;
    } casos[] = {
        {"01", {2024, 9, 16}, std::pair(0.65, 3.0)},  {"02", {2024, 9, 16}, std::pair(0.65, 3.0)},
        {"03", {2024, 9, 16}, std::pair(0.65, 3.0)},  {"05", {2024, 9, 16}, std::pair(0.1, 0.5)},
        {"04", {2024, 9, 16}, std::nullopt},          {"99", {2024, 9, 16}, std::nullopt},
        {"01", {2026, 12, 31}, std::pair(0.65, 3.0)}, {"01", {2027, 1, 1}, std::nullopt},
    };
    for (const auto& c : casos) {
        const std::string rotulo = std::string(c.natureza) + " " + c.dia.toString().toStdString();
        const auto taxas = AliquotasRetencaoFonte(QLatin1String(c.natureza), c.dia);
        ASSERT_EQ(taxas.has_value(), c.taxas.has_value()) << rotulo;
        if (!taxas) continue;
        EXPECT_EQ(taxas->first, Moeda::DeDouble(c.taxas->first)) << rotulo;
        EXPECT_EQ(taxas->second, Moeda::DeDouble(c.taxas->second)) << rotulo;
    }
}

// One day in each period and the day of each change: Lei 13.161/2015 from December 2015, then
// Lei 14.973/2024's 80, 60 and 40 % of the rate and the end of the contribution in 2028.
TEST(AliquotasContribuicoes, ContribuicaoSobreReceitaDeServicosDeTIPorMes) {
    const QString ti = QStringLiteral("00000025");
    const struct {
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {{2013, 3, 1}, 2},
        {{2015, 11, 30}, 2},
        {{2015, 12, 1}, 4.5},
        {{2020, 6, 15}, 4.5},
        {{2024, 12, 31}, 4.5},
        {{2025, 1, 1}, 3.6},
        {{2025, 7, 1}, 3.6},
        {{2025, 12, 31}, 3.6},
        {{2026, 1, 1}, 2.7},
        {{2026, 8, 1}, 2.7},
        {{2027, 1, 1}, 1.8},
        {{2027, 12, 31}, 1.8},
        {{2028, 1, 1}, {}},
        {{2046, 3, 1}, {}},
        {{2012, 8, 1}, 2},
        {{2012, 7, 31}, 2.5},
        // The contribution began in December 2011.
        {{2011, 12, 1}, 2.5},
        {{2011, 11, 30}, {}},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliquotaCprb(ti, c.dia);
        ASSERT_EQ(taxa.has_value(), c.taxa.has_value()) << c.dia.toString().toStdString();
        if (taxa) EXPECT_EQ(*taxa, Moeda::DeDouble(*c.taxa)) << c.dia.toString().toStdString();
    }
    EXPECT_FALSE(AliquotaCprb(QStringLiteral("99999999"), QDate(2024, 1, 1)));
    EXPECT_FALSE(AliquotaCprb(ti, QDate()));
}

// The sale of goods (art. 8): 1,5 % from December 2011, 1 % from August 2012, 2,5 % from December 2015
// (Lei 13.161/2015, art. 8-A), then the same reduction by year and the end in 2028.
TEST(AliquotasContribuicoes, ContribuicaoSobreReceitaDeVendasPorMes) {
    const struct {
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {{2011, 6, 30}, {}},   {{2011, 11, 30}, {}}, {{2011, 12, 1}, 1.5}, {{2012, 7, 31}, 1.5},
        {{2012, 8, 1}, 1},     {{2013, 5, 1}, 1},    {{2015, 11, 30}, 1},  {{2015, 12, 1}, 2.5},
        {{2024, 12, 31}, 2.5}, {{2025, 1, 1}, 2},    {{2025, 12, 31}, 2},  {{2026, 1, 1}, 1.5},
        {{2027, 1, 1}, 1},     {{2027, 12, 31}, 1},  {{2028, 1, 1}, {}},   {{2046, 3, 1}, {}},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliquotaCprb(QStringLiteral("00100040"), c.dia);
        ASSERT_EQ(taxa.has_value(), c.taxa.has_value()) << c.dia.toString().toStdString();
        if (taxa) EXPECT_EQ(*taxa, Moeda::DeDouble(*c.taxa)) << c.dia.toString().toStdString();
    }
}

// A maker of the goods of TIPI position 85.44 (insulated wires and cables) by their NCM: 1 % from August 2012
// (Lei 12.715/2012), 2,5 % from December 2015 (Lei 13.161/2015), none once Lei 13.670/2018 left the
// position out of the annex in September 2018. Another product's NCM names no activity of the annex.
TEST(AliquotasContribuicoes, ContribuicaoDoFabricanteDeFiosPorMes) {
    const struct {
        const char* ncm;
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {"85444900", {2012, 7, 31}, {}},  {"85444900", {2012, 8, 1}, 1},    {"85444900", {2015, 11, 30}, 1},
        {"85444900", {2015, 12, 1}, 2.5}, {"85444900", {2018, 8, 31}, 2.5}, {"85444900", {2018, 9, 1}, {}},
        {"85444900", {2026, 11, 1}, {}},  {"85442000", {2013, 6, 1}, 1},    {"84714900", {2013, 6, 1}, {}},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliquotaCprb(QString::fromLatin1(c.ncm), c.dia);
        const std::string rotulo = std::string(c.ncm) + " " + c.dia.toString().toStdString();
        ASSERT_EQ(taxa.has_value(), c.taxa.has_value()) << rotulo;
        if (taxa) EXPECT_EQ(*taxa, Moeda::DeDouble(*c.taxa)) << rotulo;
    }
}

// The goods Lei 12.546/2011, art. 8º-A, takes at 1,5 % (6309.00, 64.01 to 64.06, 87.02 but 8702.90.10) and
// at 1 % (Lei 13.161/2015 from December 2015: meat and fish codes, 03.02 but 0302.90.00, 0504.00, 05.05,
// 16.02; Lei 13.670/2018 from September 2018: no more 03.02, 0504.00, 05.05, of 16.02 only 1602.3 and
// 1602.4), times the share of Lei 14.973/2024 (80 % in 2025, 60 % in 2026, none from 2028); any other good
// takes the general rate (none here).
TEST(AliquotasContribuicoes, ContribuicaoDosBensDeAliquotaPropria) {
    const struct {
        const char* ncm;
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {"64029990", {2015, 11, 30}, {}}, {"64029990", {2015, 12, 1}, 1.5}, {"87021000", {2016, 1, 1}, 1.5},
        {"87029010", {2016, 1, 1}, {}},   {"03021100", {2016, 1, 1}, 1},    {"03021100", {2018, 9, 1}, {}},
        {"03029000", {2016, 1, 1}, {}},   {"16023100", {2016, 1, 1}, 1},    {"16023100", {2018, 9, 1}, 1},
        {"16025000", {2016, 1, 1}, 1},    {"16025000", {2018, 9, 1}, {}},   {"02071200", {2025, 3, 1}, 0.8},
        {"02071200", {2026, 3, 1}, 0.6},  {"64029990", {2025, 3, 1}, 1.2},  {"02071200", {2028, 1, 1}, {}},
        {"84713012", {2016, 1, 1}, {}},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliquotaCprbReduzida(QString::fromLatin1(c.ncm), c.dia);
        const std::string rotulo = std::string(c.ncm) + " " + c.dia.toString().toStdString();
        ASSERT_EQ(taxa.has_value(), c.taxa.has_value()) << rotulo;
        if (taxa) EXPECT_EQ(*taxa, Moeda::DeDouble(*c.taxa)) << rotulo;
    }
}

// Goods entering the country: 1,65 and 7,6 until April 2015, 2,1 and 9,65 from 1 May 2015, none from
// 2027.
TEST(AliquotasContribuicoes, PisCofinsImportacaoPelaData) {
    const struct {
        QDate dia;
        double pis, cofins;
    } casos[] = {
        {{2014, 1, 10}, 1.65, 7.6}, {{2015, 4, 30}, 1.65, 7.6},  {{2015, 5, 1}, 2.1, 9.65},
        {{2024, 5, 20}, 2.1, 9.65}, {{2026, 12, 31}, 2.1, 9.65}, {{2027, 1, 1}, 0, 0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(AliquotaPisImportacao(c.dia), Moeda::DeDouble(c.pis)) << c.dia.toString().toStdString();
        EXPECT_EQ(AliquotaCofinsImportacao(c.dia), Moeda::DeDouble(c.cofins))
            << c.dia.toString().toStdString();
    }
}

// The extra points of COFINS-Importação, the day before and the day of each change of its acts. This
// asserted 1 from any date until 2024 and 0,4 in 2027: a February 2024 DI was offered 10,65, and so were
// those of 2021 and of before December 2011.
TEST(AliquotasContribuicoes, AdicionalCofinsImportacaoPelasDatasDosAtos) {
    const struct {
        QDate dia;
        double adicional;
    } casos[] = {
        {{2011, 11, 30}, 0},   // Lei 10.865/2004, art. 8º: no extra point before MP 540/2011
        {{2011, 12, 1}, 1.5},  // MP 540/2011 and Lei 12.546/2011, art. 21 (§ 21): 1,5 from 01/12/2011
        {{2012, 7, 31}, 1.5},  // the same, to the eve of Lei 12.715/2012
        {{2012, 8, 1}, 1},     // MP 563/2012 and Lei 12.715/2012, art. 53: 1 from 01/08/2012
        {{2015, 4, 30}, 1},    // Leis 12.844/2013 and 13.043/2014 kept the one point
        {{2015, 5, 1}, 1},     // Lei 13.137/2015 raised the base rate to 9,65, the point unchanged
        {{2017, 6, 30}, 1},    // the eve of MP 774/2017's effect
        {{2017, 7, 1}, 0},     // MP 774/2017, art. 2º, I and art. 3º: § 21 revoked from 01/07/2017
        {{2017, 8, 8}, 0},     // the same, to the eve of MP 794/2017
        {{2017, 8, 9}, 1},     // MP 794/2017 of 09/08/2017, in force on publication, revoked MP 774/2017
        {{2020, 12, 31}, 1},   // Lei 13.670/2018 (§ 21): until 31/12/2020
        {{2021, 1, 1}, 0},     // Lei 14.020/2020: the extension was vetoed and the veto kept
        {{2022, 3, 31}, 0},    // Lei 14.288/2021: not before the ninety days ran out
        {{2022, 4, 1}, 1},     // Lei 14.288/2021 (§ 21): from 01/04/2022 to 31/12/2023
        {{2023, 12, 31}, 1},   // the same
        {{2024, 1, 1}, 0},     // Lei 14.784/2023, art. 3º: the extension only from 01/04/2024
        {{2024, 3, 31}, 0},    // the same
        {{2024, 4, 1}, 1},     // Lei 14.784/2023, art. 3º, with MP 1.208/2024 revoking MP 1.202/2023
        {{2024, 12, 31}, 1},   // the same
        {{2025, 1, 1}, 0.8},   // Lei 14.973/2024 (§ 21-A, I): 0,8 in 2025
        {{2025, 12, 31}, 0.8}, // the same
        {{2026, 1, 1}, 0.6},   // Lei 14.973/2024 (§ 21-A, II): 0,6 in 2026
        {{2026, 12, 31}, 0.6}, // the same
        {{2027, 1, 1}, 0},     // EC 132/2023, art. 126, II, b: COFINS-Importação ends with 2026
        {{2031, 5, 1}, 0},     // the same
    };
    for (const auto& c : casos)
        EXPECT_EQ(AdicionalCofinsImportacao(c.dia), Moeda::DeDouble(c.adicional))
            << c.dia.toString().toStdString();
    EXPECT_EQ(AliquotaCofinsImportacao(QDate(2024, 2, 15)) + AdicionalCofinsImportacao(QDate(2024, 2, 15)),
              Moeda::DeDouble(9.65));
}

TEST(AliquotasContribuicoes, ZonaFrancaAteOFimEm2026) {
    EXPECT_EQ(AliquotaPisZonaFranca(QDate(2026, 12, 31)), Moeda(1));
    EXPECT_EQ(AliquotaCofinsZonaFranca(QDate(2026, 12, 31)), Moeda::DeDouble(4.6));
    EXPECT_EQ(AliquotaPisZonaFranca(QDate(2027, 1, 1)), Moeda());
    EXPECT_EQ(AliquotaCofinsZonaFranca(QDate(2027, 1, 1)), Moeda());
}

} // namespace

// The layout changes the books follow, on the eve and the day of each.
TEST(RegrasDatadasLivros, LeiauteDe2012EBlocoPPelasDatasDosAtos) {
    // Ato COTEPE/ICMS 9/2008, leiaute 2012: the key of every electronic document from 01/01/2012.
    EXPECT_FALSE(LeiauteEfd2012(QDate(2011, 12, 31)));
    EXPECT_TRUE(LeiauteEfd2012(QDate(2012, 1, 1)));
    // Guia Prático EFD-ICMS/IPI, C100 field 13: "9" (sem pagamento) until 30/06/2012, "2" (outros) from
    // 01/07/2012.
    EXPECT_FALSE(IndPgtoOutrosEfdIcms(QDate(2012, 6, 30)));
    EXPECT_TRUE(IndPgtoOutrosEfdIcms(QDate(2012, 7, 1)));
    // Decreto 13.780/2012, Bahia's regulation of 2012, in force from 01/04/2012.
    EXPECT_FALSE(RicmsBa2012(QDate(2012, 3, 31)));
    EXPECT_TRUE(RicmsBa2012(QDate(2012, 4, 1)));
    // Block P as this program works it out, from the periods of 01/2013, until the CPRB went to the
    // EFD-Reinf alone (Nota Técnica EFD-Contribuições 009/2024: facts from 01/01/2025).
    EXPECT_FALSE(BlocoPCprbEscriturado(QDate(2012, 12, 31)));
    EXPECT_TRUE(BlocoPCprbEscriturado(QDate(2013, 1, 31)));
    EXPECT_TRUE(BlocoPCprbEscriturado(QDate(2024, 12, 31)));
    EXPECT_FALSE(BlocoPCprbEscriturado(QDate(2025, 1, 31)));
    // The EFD-Contribuições' C500 carries the electronic document's key from its layout 6, 01/01/2020.
    EXPECT_FALSE(C500ContribuicoesComChave(QDate(2019, 12, 31)));
    EXPECT_TRUE(C500ContribuicoesComChave(QDate(2020, 1, 1)));
    // 1300/1700 codes 51 to 59 of a lucro real company's cumulative revenue from 01/2014.
    EXPECT_FALSE(CodigosRetencaoCumulativaLucroReal(QDate(2013, 12, 1)));
    EXPECT_TRUE(CodigosRetencaoCumulativaLucroReal(QDate(2014, 1, 1)));
    // Block K's balances of every industry and wholesaler from 01/01/2019 (Ajuste SINIEF 2/2009, cl. 3ª,
    // § 7º, III); K010 and the simplified book from 01/01/2023 (§ 13); C500's new fields from the layouts of
    // 2020 (six) and 2023 (seven more).
    EXPECT_FALSE(BlocoKSegundoPrazo(QDate(2017, 12, 31)));
    EXPECT_TRUE(BlocoKSegundoPrazo(QDate(2018, 1, 1)));
    EXPECT_FALSE(BlocoKSaldosTodosOsIndustriais(QDate(2018, 12, 31)));
    EXPECT_TRUE(BlocoKSaldosTodosOsIndustriais(QDate(2019, 1, 1)));
    EXPECT_FALSE(BlocoKComK010(QDate(2022, 12, 31)));
    EXPECT_TRUE(BlocoKComK010(QDate(2023, 1, 1)));
    EXPECT_EQ(CamposNovosC500(QDate(2019, 12, 31)), 0);
    EXPECT_EQ(CamposNovosC500(QDate(2020, 1, 1)), 6);
    EXPECT_EQ(CamposNovosC500(QDate(2022, 12, 31)), 6);
    EXPECT_EQ(CamposNovosC500(QDate(2023, 1, 1)), 13);
}
