#include "tests/registries/banco_cadastros.h"

#include "core/formularios.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

namespace {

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
