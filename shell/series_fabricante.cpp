#include "shell/series_fabricante.h"

#include "core/aborta.h"
#include "core/transacao_banco.h"

int SeparaMontagensFabricante() {
    try {
        TransacaoBanco t;
        // An exit of kind "3" can only be a unit leaving into a product: a lot only brings units in.
        const std::vector<int> linhas = t.Executa(QStringList{
            QStringLiteral(
                "update NS_FAB set NS_TIP=\"5\" where NS_TIP=\"3\" and NS_SITUACAO in(\"0S\",\"ES\")"),
            QStringLiteral("update NS_FAB_MOV set NS_TIP=\"5\" where NS_TIP=\"3\" and NS_ES=\"S\""),
        });
        t.Confirma();
        return linhas[0] + linhas[1];
    } catch (const AbortaSilencioso&) {
        return -1;
    }
}
