#include "core/reivindica_registro.h"

#include "core/bdfb.h"
#include "core/varglobal.h"

bool ReivindicaRegistroLido(const QString& comando, const QString& contaPelaChave) {
    return EmTransacao([&](TransacaoBanco& t) {
        if (t.Executa(comando) > 0) return;
        t.Recusa(Bdfb->SelectUmValor(contaPelaChave).toInt() > 0 ? MsgRegistroMudouOutraEstacao
                                                                 : MsgRegistroApagadoOutraEstacao);
    });
}

bool ReivindicaRegistro(const QString& comando, const QString& recusa) {
    return EmTransacao([&](TransacaoBanco& t) { t.Reivindica(comando, recusa); });
}
