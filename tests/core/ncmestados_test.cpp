#include "core/ncmestados.h"

#include <gtest/gtest.h>

namespace {

QDateTime Corte() {
    return QDateTime(QDate(2017, 2, 1), QTime(0, 0));
}
QDateTime AntesDoCorte() {
    return QDateTime(QDate(2017, 1, 31), QTime(23, 59, 59));
}
QDateTime DepoisDoCorte() {
    return QDateTime(QDate(2017, 2, 1), QTime(0, 0, 1));
}

QChar BA(const char* ncm, const QDateTime& data = DepoisDoCorte()) {
    return NcmCargaReduzidaBA(ncm, "qualquer descrição", data, Corte());
}

TEST(NcmBahia, PrefixosEExatosDaListaDaoS) {
    const struct {
        const char* ncm;
        char esperado;
    } casos[] = {
        // clang-format off
        {"8471.30.12", 'S'}, // prefix of 4, with its points
        {"84713012",   'S'},
        {"32151900",   'S'},
        {"4811",       'S'}, // a bare prefix is still that code
        {"85285200",   'S'}, // prefix of 5
        {"85286200",   'N'},
        {"84733041",   'S'}, // prefix of 6
        {"84733141",   'N'},
        {"85176239",   'S'}, // prefix of 7
        {"85176219",   'N'},
        {"9032.89.11", 'S'},
        {"0000.00.00", 'S'}, // exact
        {"48204000",   'S'},
        {"48204010",   'N'}, // exact entries match the whole code only
        {"4820400",    'N'},
        {"482040001",  'N'},
        {"85258919",   'S'},
        {"85258929",   'N'}, // that one is Sergipe's
        {"",           'N'},
        {"abc",        'N'},
        // clang-format on
    };
    for (const auto& c : casos)
        EXPECT_EQ(BA(c.ncm), QChar(c.esperado)) << c.ncm;
}

TEST(NcmBahia, MidiasSoAntesDoCorteComparandoDataEHora) {
    for (const char* ncm : {"8523.29.90", "85234910"}) {
        EXPECT_EQ(BA(ncm, AntesDoCorte()), QChar('S')) << ncm;
        EXPECT_EQ(BA(ncm, Corte()), QChar('N')) << ncm;
        EXPECT_EQ(BA(ncm, DepoisDoCorte()), QChar('N')) << ncm;
    }
    // One second before the cut-off instant on the same day still counts as before.
    EXPECT_EQ(NcmCargaReduzidaBA("85232990", "", QDateTime(QDate(2017, 2, 1), QTime(10, 0)),
                                 QDateTime(QDate(2017, 2, 1), QTime(10, 0, 1))),
              QChar('S'));
    // Other headings of 8523 were never listed.
    EXPECT_EQ(BA("85238000", AntesDoCorte()), QChar('N'));
}

TEST(NcmSergipe, SubstituicaoPorPrefixoOuCodigoInteiro) {
    const struct {
        const char* ncm;
        bool esperado;
    } casos[] = {
        // clang-format off
        {"8523.52.00", true}, // prefix of 6
        {"85235290",   true},
        {"22021000",   true},
        {"2202.10.00", true},
        {"22021090",   false}, // shares only the first six digits with 22021000
        {"2202100",    false},
        {"04051000",   true},
        {"96190000",   true},
        {"85171431",   true},
        {"85171432",   false},
        {"",           false},
        // clang-format on
    };
    for (const auto& c : casos)
        EXPECT_EQ(NcmSubstituicaoSE(c.ncm), c.esperado) << c.ncm;
}

TEST(NcmSergipe, CargaReduzidaPelaListaDaData) {
    const QDate antes(2019, 12, 31);
    const QDate desde(2020, 1, 1);
    const struct {
        const char* ncm;
        bool antes;
        bool desde;
    } casos[] = {
        // clang-format off
        //  code        before  from 2020
        {"85176259",   false,  true},  // prefix 8517625 only from 2020
        {"85176254",   true,   true},
        {"85176239",   false,  true},
        {"85176249",   true,   true},
        {"84705011",   true,   true},  // 8470501 before, 847050 from 2020
        {"84705090",   false,  true},
        {"85232990",   true,   false}, // media left the list
        {"85234910",   true,   false},
        {"32151900",   false,  true},
        {"48204000",   false,  true},
        {"85258929",   false,  true},
        {"8534.00.00", true,   true},
        {"84713012",   true,   true},
        {"",           false,  false},
        // clang-format on
    };
    for (const auto& c : casos) {
        EXPECT_EQ(NcmCargaReduzidaSE(c.ncm, antes), c.antes) << c.ncm;
        EXPECT_EQ(NcmCargaReduzidaSE(c.ncm, desde), c.desde) << c.ncm;
    }
}

} // namespace
