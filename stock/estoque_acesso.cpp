#include "stock/estoque_acesso.h"

#include "core/dialogos.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

namespace EstoqueAcesso {

int DireitoDoEstoque(int est_id) {
    switch (est_id) {
    case 1:
        return 59;
    case 2:
        return 60;
    case 3:
        return 61;
    case 4:
        return 62;
    case 999:
        return 63;
    case 5:
        return 64;
    case 6:
        return 65;
    case 7:
        return 66;
    case 9:
        return 67;
    default:
        return -1;
    }
}

bool TemAcessoEstoque(int est_id) {
    const int direito = DireitoDoEstoque(est_id);
    if (direito < 0 || TemDireito(0) || TemDireito(direito)) return true;
    MostraMensagem(QStringLiteral("Você não tem acesso a esse estoque."));
    return false;
}

SaldoComprometido LeSaldoComprometido(int est_id, const QString& mat_id) {
    SaldoComprometido s;
    s.saldo = TdmoB::SaldoEstoque(TdmoB::mat_pk(mat_id), est_id);
    if (est_id == TdmoB::EstoqueNormal) {
        s.comprometido = TdmoB::SaldoLinhaMontagem(mat_id);
        s.separado = TdmoB::separado(mat_id);
    }
    return s;
}

QString SemSaldo(int est_id) {
    return QStringLiteral("Atenção, não existe saldo suficiente desse ítem no estoque ") +
           TdmoB::NomeEstoque(est_id);
}

} // namespace EstoqueAcesso
