#include "shell/series_fabricante.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/errobanco.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

namespace {

// An exit of kind "3" can only be a unit leaving into a product: a lot only brings units in.
const QString Pendentes = QStringLiteral(" where NS_TIP=\"3\" and NS_SITUACAO in(\"0S\",\"ES\")");
const QString Assentadas = QStringLiteral(" where NS_TIP=\"3\" and NS_ES=\"S\"");

} // namespace

int SeparaMontagensFabricante() {
    try {
        // Looked at first: a database already separated is only read.
        if (Bdfb->SelectUmValor(QStringLiteral("select (select count(*)from NS_FAB") + Pendentes +
                                QStringLiteral(")+(select count(*)from NS_FAB_MOV") + Assentadas +
                                QStringLiteral(")from rdb$database"))
                .trimmed() == QLatin1String("0"))
            return 0;
        TransacaoBanco t;
        const std::vector<int> linhas = t.Executa(QStringList{
            QStringLiteral("update NS_FAB set NS_TIP=\"5\"") + Pendentes,
            QStringLiteral("update NS_FAB_MOV set NS_TIP=\"5\"") + Assentadas,
        });
        t.Confirma();
        return linhas[0] + linhas[1];
    } catch (const AbortaSilencioso&) {
        return -1;
    } catch (const ErroBanco&) {
        return -1;
    }
}
