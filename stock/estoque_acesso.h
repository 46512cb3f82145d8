#pragma once
// What the reclassification and requisition screens check before taking stock out of a place: the
// user's right to the place and the balance with what the normal place has promised.
#include "core/moeda.h"

#include <QString>

namespace EstoqueAcesso {

// The position in Direitos of the right to move a place; -1 when the place needs none.
int DireitoDoEstoque(int est_id);
// An administrator, a place needing no right or a user holding it; otherwise "Você não tem acesso a esse
// estoque.".
bool TemAcessoEstoque(int est_id);

// B, the product's balance in the place; on the normal place C, everything committed, and S, what open
// lots hold (both 0 elsewhere).
struct SaldoComprometido {
    Moeda saldo;
    Moeda comprometido; // as it is: 2,5 kg committed holds back 2,5 kg
    Moeda separado;
};
SaldoComprometido LeSaldoComprometido(int est_id, const QString& mat_id);

// "Atenção, não existe saldo suficiente desse ítem no estoque " and the place's name.
QString SemSaldo(int est_id);

} // namespace EstoqueAcesso
