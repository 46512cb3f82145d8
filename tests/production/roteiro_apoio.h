#pragma once
// Scripted answers the production tests share.
#include "tests/support/dialogos_roteiro.h"

#include <QString>

// The next value prompt (the one showing `contem`, when given) answered with `valor` and confirmed.
inline void RespondeValor(double valor, const QString& contem = {}) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}
