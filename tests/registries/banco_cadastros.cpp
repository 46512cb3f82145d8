#include "tests/registries/banco_cadastros.h"

#include "core/formularios.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"
#include "tests/support/geradores_teste.h"

namespace {

// These tests empty their tables and name the keys a fresh table would give.
const bool geradores = RecomecaGeradoresACadaTeste();

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

} // namespace

void BancoCadastros::SetUp() {
    BancoTeste();
    Direitos.fill(QChar('S'));
    Roteiro().Limpa();
}

void BancoCadastros::TearDown() {
    InstalaInterceptadorFormularios({});
    EXPECT_FALSE(Roteiro().Pendentes()) << "dialogs expected but not shown";
    Roteiro().Limpa();
}

void EsvaziaTabelas(const QStringList& tabelas) {
    BancoTeste();
    for (const QString& tabela : tabelas)
        ExecutaTeste(QStringLiteral("delete from ") + tabela);
    RecomecaGeradoresTeste();
}

void Executa(const QString& comando) {
    ExecutaTeste(comando);
}

QVariant Valor(const QString& comando) {
    return ValorTeste(comando);
}

int Contagem(const QString& comando) {
    return ValorTeste(comando).toInt();
}
