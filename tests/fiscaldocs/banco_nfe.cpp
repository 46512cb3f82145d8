// The fiscal-document tests' database: the program's structure, made once for the binary.
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

} // namespace
