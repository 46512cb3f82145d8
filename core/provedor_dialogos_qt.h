#pragma once
// The dialogs on the screen: each request builds its form, shows it modally and reads the answer.
#include "core/dialogos.h"

class ProvedorDialogosQt : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override;
};
