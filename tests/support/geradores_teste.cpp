#include "tests/support/geradores_teste.h"

#include "core/bdfb.h"
#include "core/textosql.h"
#include "shell/chaves_indices.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class RecomecaGeradores : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RecomecaGeradoresTeste(); }
};

} // namespace

void RecomecaGeradoresTeste() {
    TBdfb& banco = BancoTeste();
    for (std::size_t i = 0; i < QuantidadeSequenciasDefinidas; ++i) {
        const QString tabela = QLatin1String(SequenciasDefinidas[i].tabela);
        const QString campo = QLatin1String(SequenciasDefinidas[i].campo);
        banco.SetGenerator(NomeGeradorChave(tabela, campo), banco.MaiorChave(tabela, campo));
    }
}

bool RecomecaGeradoresACadaTeste() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RecomecaGeradores);
    return true;
}
