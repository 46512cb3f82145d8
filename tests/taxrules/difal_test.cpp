// The DIFAL of a sale to a final consumer of another state who is no contributor, worked by hand: the
// agreements' single base, and the double base of a state whose law grosses it up, before and after its
// act's day.
#include "taxrules/difal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A destination that takes the double base from 01/07/2022, and one that never does.
const LinhaTabelaAliquotas Regras[] = {
    {"MG", "difal-base-dupla", {}, -1, "ato de teste: base única"},
    {"MG", "difal-base-dupla", {2022, 7, 1}, 1, "ato de teste: base dupla a partir de 01/07/2022"},
};

TEST(Difal, BaseUnicaEBaseDuplaPelaDataDoAto) {
    const struct {
        const char* caso;
        const char* uf;
        QDate dia;
        double interna, fcp, interestadual, parte;
        bool dupla;
        double base, fcp_, destino, origem;
    } casos[] = {
        // 1000 x (18 - 12) %.
        {"unica", "SP", {2023, 5, 2}, 18, 0, 12, 1, false, 1000, 0, 60, 0},
        // The fund on the same base: 1000 x 2 %; the difference 1000 x (20 - 12) %.
        {"unica com fundo", "SP", {2023, 5, 2}, 20, 2, 12, 1, false, 1000, 20, 80, 0},
        // 2016 kept 60 % of the difference in the origin: 60 x 40 % and 60 x 60 %.
        {"unica em 2016", "SP", {2016, 3, 1}, 18, 0, 12, 0.4, false, 1000, 0, 24, 36},
        // The day before the act: the single base.
        {"dupla antes do ato", "MG", {2022, 6, 30}, 18, 0, 12, 1, false, 1000, 0, 60, 0},
        // (1000 - 120) / (1 - 0,18) = 1073,17; 1073,17 x 18 % - 120 = 73,17.
        {"dupla", "MG", {2022, 7, 1}, 18, 0, 12, 1, true, 1073.17, 0, 73.17, 0},
        // (1000 - 120) / (1 - 0,18 - 0,02) = 1100; 1100 x 18 % - 120 = 78; the fund 1100 x 2 %.
        {"dupla com fundo", "MG", {2026, 12, 31}, 18, 2, 12, 1, true, 1100, 22, 78, 0},
        // (1000 - 40) / (1 - 0,18) = 1170,73; 1170,73 x 18 % - 40 = 170,73.
        {"dupla do importado", "MG", {2026, 12, 31}, 18, 0, 4, 1, true, 1170.73, 0, 170.73, 0},
        // No difference, nothing due under either rule.
        {"sem diferenca", "MG", {2026, 12, 31}, 12, 2, 12, 1, false, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString uf = QString::fromLatin1(c.uf);
        const bool dupla = DifalBaseDupla(Regras, uf, c.dia);
        const Difal d = CalculaDifal({.uf = uf,
                                      .dia = c.dia,
                                      .valor = Moeda(1000),
                                      .interna = Moeda::DeDouble(c.interna),
                                      .fcp = Moeda::DeDouble(c.fcp),
                                      .interestadual = Moeda::DeDouble(c.interestadual),
                                      .parteDestino = c.parte},
                                     dupla);
        EXPECT_EQ(d.baseDupla, c.dupla);
        EXPECT_EQ(d.base, Moeda::DeDouble(c.base));
        EXPECT_EQ(d.fcp, Moeda::DeDouble(c.fcp_));
        EXPECT_EQ(d.destino, Moeda::DeDouble(c.destino));
        EXPECT_EQ(d.origem, Moeda::DeDouble(c.origem));
    }
}

// Ceará's reduced list takes off only its share of the interstate rate, in either rule: 1000 x (7 - 12 x
// 0,35) % = 28 on the single base.
TEST(Difal, FatorDaListaReduzidaNaDiferenca) {
    const Difal d = CalculaDifal({.uf = QStringLiteral("CE"),
                                  .dia = {2024, 2, 1},
                                  .valor = Moeda(1000),
                                  .interna = Moeda(7),
                                  .interestadual = Moeda(12),
                                  .fator = Moeda::DeDouble(0.35)},
                                 false);
    EXPECT_EQ(d.destino, Moeda(28));
    EXPECT_EQ(d.base, Moeda(1000));
}

// The buyer's own difference on its purchases from another state for use, consumption or fixed assets, by
// Bahia's rule of the entry's day (Lei 7.014/1996, art. 17, XI, before and after Lei 13.373/2015); a state
// whose rule is not entered owes none the program knows.
TEST(Difal, DoAdquirentePelaRegraDoEstadoNoDiaDaEntrada) {
    const struct {
        const char* caso;
        const char* uf;
        QDate dia;
        double valor, interna, interestadual;
        std::optional<bool> dupla;
        double difal;
    } casos[] = {
        // 1000 x (17 - 12) %.
        {"base da origem", "BA", {2015, 12, 31}, 1000, 17, 12, false, 50},
        // (1000 - 120) / (1 - 0,205) = 1106,92; 1106,92 x 20,5 % - 120 = 106,92.
        {"por dentro", "BA", {2016, 1, 1}, 1000, 20.5, 12, true, 106.92},
        // (2400 - 288) / 0,795 = 2656,60; 2656,60 x 20,5 % - 288 = 256,60.
        {"por dentro do ativo", "BA", {2024, 10, 7}, 2400, 20.5, 12, true, 256.60},
        // From the south: (1000 - 70) / 0,795 = 1169,81; 1169,81 x 20,5 % - 70 = 169,81.
        {"do sul", "BA", {2024, 10, 7}, 1000, 20.5, 7, true, 169.81},
        // Imported goods: (1000 - 40) / 0,795 = 1207,55; 1207,55 x 20,5 % - 40 = 207,55.
        {"importado", "BA", {2024, 10, 7}, 1000, 20.5, 4, true, 207.55},
        // Bahia's reduced load of IT goods is not above the interstate rate.
        {"carga reduzida", "BA", {2024, 10, 7}, 1000, 12, 12, true, 0},
        {"sem regra", "SE", {2024, 10, 7}, 1000, 19, 12, std::nullopt, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const std::optional<bool> dupla =
            DifalAdquirenteBaseDupla(TabelaAliquotasIcms(), QString::fromLatin1(c.uf), c.dia);
        EXPECT_EQ(dupla, c.dupla);
        if (!dupla) continue;
        EXPECT_EQ(DifalDoAdquirente(Moeda::DeDouble(c.valor), Moeda::DeDouble(c.interna),
                                    Moeda::DeDouble(c.interestadual), *dupla),
                  Moeda::DeDouble(c.difal));
    }
    for (int cfop : {2551, 2556})
        EXPECT_TRUE(CfopComDifalDoAdquirente(cfop)) << cfop;
    // Inside the state, under substitution withheld, or for resale: none.
    for (int cfop : {1551, 1556, 2406, 2407, 2102})
        EXPECT_FALSE(CfopComDifalDoAdquirente(cfop)) << cfop;
}

} // namespace
