#pragma once
// A racing workstation's dialogs with an administrator at hand: the login and password typed where the
// reopening of a closed month asks them; everything else answered as the workstation answers it
// (tests/support/corrida_estacoes.h).
#include "core/dialogos.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/corrida_estacoes.h"

class DigitaAdministrador : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (auto r = RespostaDeAdministrador(pedido, LoginAdministradorTeste, SenhaAdministradorTeste))
            return *r;
        return DialogosEstacao().Mostra(pedido);
    }
};
