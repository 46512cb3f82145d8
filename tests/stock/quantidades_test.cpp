// Quantities as the stock flows read, claim and show them.
#include "core/bdfb.h"
#include "stock/quantidades.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A quantity whose fifth decimal is 5 reads to four places one way and the engine's cast rounds it the
// other: the claim on the row as read must still hold when nobody touched it.
TEST(Quantidades, ReivindicacaoDaQuantidadeLidaComQuintaCasaCinco) {
    RecriaTabelaTeste("quant_lida", "id integer not null primary key, quant double precision");
    constexpr int Tentativas = 25;
    for (int i = 0; i < Tentativas; ++i)
        ExecutaTeste(QStringLiteral("insert into quant_lida values(%1,%2.%3)")
                         .arg(i)
                         .arg(i % 3)
                         .arg(QString::number(35 + 10 * i).rightJustified(5, u'0')));
    ExecutaTeste("insert into quant_lida values(100,null)");
    ExecutaTeste("insert into quant_lida values(101,-2.00035)");
    std::vector<int> ids{100, 101}; // NULL read as 0, and a negative one
    for (int i = 0; i < Tentativas; ++i)
        ids.push_back(i);
    int recusadas = 0;
    for (int i : ids) {
        const QString linha = QStringLiteral(" where id=%1").arg(i);
        const Moeda lida = QuantidadeDe(QStringLiteral("select quant from quant_lida") + linha);
        const QString claim = QStringLiteral("select count(*) from quant_lida") + linha +
                              QStringLiteral(" and ") + QuantidadeComoLida(QStringLiteral("quant"), lida);
        if (ValorTeste(claim).toInt() != 1) {
            ++recusadas;
            ADD_FAILURE() << "linha " << i << " lida " << lida.Texto(4).toStdString();
        }
    }
    EXPECT_EQ(recusadas, 0) << "em " << Tentativas + 2 << " tentativas";

    // A change by a ten-thousandth is still seen.
    const Moeda lida = QuantidadeDe("select quant from quant_lida where id=3");
    ExecutaTeste("update quant_lida set quant=quant+0.0001 where id=3");
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from quant_lida where id=3 and ") +
                         QuantidadeComoLida(QStringLiteral("quant"), lida))
                  .toInt(),
              0);
    ExecutaTeste("drop table quant_lida");
}

TEST(Quantidades, TextoComAsCasasQueTem) {
    const struct {
        Moeda quant;
        const char* texto;
    } casos[] = {
        {Moeda::DeBruto(25000), "2,5"},
        {Moeda(3), "3"},
        {Moeda::DeBruto(8750), "0,875"},
        {Moeda::DeBruto(-10000), "-1"},
        {Moeda(), "0"},
        {Moeda::DeBruto(1), "0,0001"},
        {Moeda::DeBruto(-3500), "-0,35"},
        {Moeda(1234567), "1234567"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QuantidadeTexto(c.quant), QString::fromUtf8(c.texto)) << c.texto;
}

} // namespace
