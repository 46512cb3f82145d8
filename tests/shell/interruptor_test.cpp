// Per-company switches of the installation file.
#include "shell/instalacao.h"
#include "tests/support/interruptor_teste.h"

#include <gtest/gtest.h>

TEST(InterruptorEmpresa, CasaPorCnpjInteiroOuRaiz) {
    InterruptorTeste chave(QStringLiteral("RegraTeste"), QStringLiteral("12345678, 98.765.432/0001-10"));
    struct Caso {
        const char* cnpj;
        bool liga;
    } casos[] = {
        {"12345678000190", true},     // root of the group
        {"12.345.678/0002-71", true}, // another branch of the same root
        {"98765432000110", true},     // whole tax id
        {"98765432000209", false},    // same root, other branch: only the whole id was named
        {"11111111000191", false},    {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(InterruptorEmpresa(QStringLiteral("RegraTeste"), QString::fromLatin1(c.cnpj)), c.liga)
            << c.cnpj;
    EXPECT_FALSE(InterruptorEmpresa(QStringLiteral("OutraRegra"), QStringLiteral("12345678000190")));
}

TEST(InterruptorEmpresa, UmSoCnpjSemVirgula) {
    InterruptorTeste chave(QStringLiteral("RegraUnica"), QStringLiteral("12345678000190"));
    EXPECT_TRUE(InterruptorEmpresa(QStringLiteral("RegraUnica"), QStringLiteral("12345678000190")));
    EXPECT_FALSE(InterruptorEmpresa(QStringLiteral("RegraUnica"), QStringLiteral("12345678000270")));
}
