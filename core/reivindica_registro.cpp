#include "core/reivindica_registro.h"

bool ReivindicaRegistro(const QString& comando, const QString& recusa) {
    return EmTransacao([&](TransacaoBanco& t) { t.Reivindica(comando, recusa); });
}
