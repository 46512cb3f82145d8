#include "core/inscricaoestadual.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* uf;
    const char* ie;
    const char* nota; // the special case of the state's rule that the number exercises
};

void Confere(const Caso& c, bool esperado) {
    EXPECT_EQ(InscricaoEstadualValida(c.ie, c.uf), esperado) << c.uf << " " << c.ie << " " << c.nota;
}

// Every number below was worked out by hand from the state's published rule: a base of our own,
// its check digits computed by the state's weights, modulo and special cases. The invalid ones
// change one check digit, or keep the digits right and break the length or the fixed prefix.
// RJ, for one: 8147302 by weights 2 7 6 5 4 3 2 sums 98; 98 mod 11 is 10; 11 - 10 gives 1: 81473021.
TEST(InscricaoEstadual, NumerosCalculadosPelaRegraDeCadaEstadoPassam) {
    // clang-format off
    const Caso casos[] = {
        {"AC", "0194837261508",     ""},
        {"AC", "01.948.372/615-08", "with its usual separators"},
        {"AL", "243850174",         ""},
        {"AP", "030049445",         "first range: p 5"},
        {"AP", "030106120",         "first range, 11 - remainder = 11 gives d 0"},
        {"AP", "030181943",         "second range: p 9"},
        {"AP", "030177491",         "second range, 11 - remainder = 11 gives d 1"},
        {"AP", "034641637",         "third range: p 0"},
        {"AP", "031141420",         "third range, 11 - remainder = 11 gives 0"},
        {"AM", "043182763",         ""},
        {"BA", "47615845",          "8 digits, first 4: modulo 10"},
        {"BA", "94302770",          "8 digits, first 9: modulo 11"},
        {"BA", "547392181",         "9 digits, second 4: modulo 10"},
        {"BA", "372816410",         "9 digits, second 7: modulo 11"},
        {"CE", "068492170",         ""},
        {"CE", "068.492.17-0",      ""},
        {"CE", "0684 9217 0",       "blanks are separators too"},
        {"DF", "0749301672803",     ""},
        {"DF", "0824761500136",     "08 issued beside 07"},
        {"DF", "0849301672885",     "08"},
        {"ES", "085273619",         ""},
        {"GO", "154720380",         ""},
        {"GO", "203456785",         "20 to 29 since 2023"},
        {"GO", "105597970",         "remainder 1 outside the old range gives 0"},
        {"GO", "101168391",         "remainder 1 inside 10103105..10119997 gives 1"},
        {"GO", "110944020",         "the published exception takes 0"},
        {"GO", "110944021",         "and 1"},
        {"MA", "126483078",         ""},
        {"MT", "13204758639",       ""},
        {"MT", "132847159",         "nine digits, completed with zeros to eleven"},
        {"MS", "280947160",         ""},
        {"MG", "3172045001261",     ""},
        {"MG", "317.204500.12-61",  ""},
        {"PA", "158294033",         ""},
        {"PA", "750149280",         "75 since October 2024"},
        {"PB", "164702938",         ""},
        {"PR", "9041827375",        ""},
        {"PE", "417209380",         "eFisco"},
        {"PE", "18100300472157",    "old 14 digits"},
        {"PE", "80141269060441",    "old, 11 - remainder = 11 gives 1"},
        {"PI", "195384067",         ""},
        {"RJ", "81473021",          ""},
        {"RN", "205748198",         "9 digits"},
        {"RN", "2057481930",        "10 digits"},
        {"RS", "0963827154",        ""},
        {"RS", "096/3827154",       ""},
        {"RO", "101123455",         "old: municipality left out"},
        {"RO", "00000000123455",    "the same company renumbered"},
        {"RO", "114710491",         "old, 11 - remainder = 11 gives 1"},
        {"RO", "74395755131371",    "new, 11 - remainder = 11 gives 1"},
        {"RR", "247405193",         ""},
        {"SC", "256930180",         ""},
        {"SP", "371405265712",      "industrial"},
        {"SP", "371.405.265.712",   ""},
        {"SP", "190748330457",      "remainder 10 gives 0"},
        {"SP", "P024813571001",     "rural"},
        {"SP", "P-02481357.1/001",  ""},
        {"SP", "p024813571001",     "lower-case p"},
        {"SE", "279018347",         ""},
        {"TO", "293740186",         "9 digits"},
        {"TO", "29024182730",       "11 digits, kind 02 left out of the sum"},
    };
    // clang-format on
    for (const Caso& c : casos)
        Confere(c, true);
}

TEST(InscricaoEstadual, DigitoTrocadoTamanhoOuPrefixoErradoRecusados) {
    // clang-format off
    const Caso casos[] = {
        {"AC", "0194837261518",  "first check digit changed"},
        {"AC", "0194837261509",  "second check digit changed"},
        {"AC", "0294837261580",  "digits right, prefix not 01"},
        {"AL", "243850175",      ""},
        {"AL", "253850177",      "digits right, prefix not 24"},
        {"AP", "030177490",      "second range needs d 1"},
        {"AP", "030049446",      ""},
        {"AM", "043182764",      ""},
        {"BA", "47615855",       "first check digit changed"},
        {"BA", "47615846",       "second check digit changed"},
        {"BA", "94302771",       ""},
        {"BA", "547392191",      ""},
        {"BA", "372816411",      ""},
        {"BA", "1234567",        "7 digits"},
        {"CE", "068492171",      ""},
        {"CE", "06849217",       "8 digits"},
        {"CE", "0684921700",     "10 digits"},
        {"DF", "0749301672813",  ""},
        {"DF", "0949301672857",  "digits right, prefix neither 07 nor 08"},
        {"ES", "085273610",      ""},
        {"GO", "154720381",      ""},
        {"GO", "105597971",      "outside the old range remainder 1 gives 0"},
        {"GO", "101168390",      "inside it gives 1"},
        {"GO", "123456703",      "digits right, prefix 12"},
        {"MA", "126483079",      ""},
        {"MA", "136483070",      "digits right, prefix not 12"},
        {"MT", "13204758630",    ""},
        {"MT", "132847150",      ""},
        {"MT", "132047586390",   "12 digits"},
        {"MS", "280947161",      ""},
        {"MS", "290947162",      "digits right, prefix not 28"},
        {"MG", "3172045001271",  "first check digit changed"},
        {"MG", "3172045001262",  "second check digit changed"},
        {"MG", "317204500126",   "12 digits"},
        {"PA", "158294034",      ""},
        {"PA", "168294036",      "digits right, prefix 16"},
        {"PB", "164702939",      ""},
        {"PR", "9041827385",     "first check digit changed"},
        {"PR", "9041827376",     "second check digit changed"},
        {"PE", "417209390",      "first check digit changed"},
        {"PE", "417209381",      "second check digit changed"},
        {"PE", "18100300472158", ""},
        {"PE", "80141269060440", ""},
        {"PI", "195384068",      ""},
        {"RJ", "81473022",       ""},
        {"RJ", "814730210",      "9 digits"},
        {"RN", "205748199",      ""},
        {"RN", "2057481931",     ""},
        {"RN", "215748190",      "digits right, prefix not 20"},
        {"RS", "0963827155",     ""},
        {"RO", "101123456",      ""},
        {"RO", "114710490",      "the common modulo 11 would give 0 here"},
        {"RO", "74395755131370", ""},
        {"RR", "247405194",      ""},
        {"RR", "257405195",      "digits right, prefix not 24"},
        {"SC", "256930181",      ""},
        {"SP", "371405266712",   "first check digit changed"},
        {"SP", "371405265713",   "second check digit changed"},
        {"SP", "P024813572001",  "rural check digit changed"},
        {"SP", "37140526571",    "11 digits"},
        {"SP", "P02481357100",   "rural, 11 digits"},
        {"SP", "0P24813571001",  "P only opens the number"},
        {"SP", "P124813572001",  "rural, digit right but the fixed 0 after P is 1"},
        {"SP", "P-92481357.0/001", "rural, the fixed 0 is 9"},
        {"SE", "279018348",      ""},
        {"TO", "293740187",      ""},
        {"TO", "29024182731",    ""},
        {"TO", "29044182730",    "kind 04 does not exist"},
    };
    // clang-format on
    for (const Caso& c : casos)
        Confere(c, false);
}

TEST(InscricaoEstadual, IsentoPassaEmTodoEstadoEUnicoAceitoNoExterior) {
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        EXPECT_TRUE(InscricaoEstadualValida("ISENTO", uf)) << uf;
    EXPECT_TRUE(InscricaoEstadualValida(" isento ", "MG"));
    EXPECT_TRUE(InscricaoEstadualValida("ISENTO", "EX"));
    EXPECT_FALSE(InscricaoEstadualValida("81473021", "EX"));
    EXPECT_FALSE(InscricaoEstadualValida("", "EX"));
}

TEST(InscricaoEstadual, EstadoDesconhecidoRecusaQualquerInscricao) {
    EXPECT_FALSE(InscricaoEstadualValida("81473021", "XX"));
    EXPECT_FALSE(InscricaoEstadualValida("ISENTO", ""));
    // Abbreviation written loosely still names the state.
    EXPECT_TRUE(InscricaoEstadualValida("81473021", " rj"));
}

TEST(InscricaoEstadual, VaziaZeradaOuComLetrasRecusada) {
    // The digits of these zeros add up in SC and RJ, yet no such number is issued.
    EXPECT_FALSE(InscricaoEstadualValida("000000000", "SC"));
    EXPECT_FALSE(InscricaoEstadualValida("00.000.00-0", "RJ"));
    EXPECT_FALSE(InscricaoEstadualValida("", "RJ"));
    EXPECT_FALSE(InscricaoEstadualValida("---", "RJ"));
    EXPECT_FALSE(InscricaoEstadualValida("P", "SP"));
    // A letter is no separator: the digits alone would pass.
    EXPECT_FALSE(InscricaoEstadualValida("8147302X1", "RJ"));
    EXPECT_FALSE(InscricaoEstadualValida("81473021NO", "RJ"));
    EXPECT_FALSE(InscricaoEstadualValida("P81473021", "RJ"));
}

} // namespace
