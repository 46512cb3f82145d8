#include "production/movimentos_avulsos.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

namespace MovimentosAvulsos {

namespace {
constexpr int DireitoNSAvulso = 58; // USU_D_NS_A
}

bool PodeAlterar() {
    return TestaDireito(DireitoNSAvulso);
}

int Grava(QChar op, int nsa_id, QDate data, int p_id, const QString& obs, const RegistroLido& lido) {
    if (data > HojeEmpresa()) {
        MostraMensagem(QStringLiteral("A data não pode ser superior à atual."));
        return 0;
    }
    const QString pessoa = p_id > 0 ? QString::number(p_id) : QStringLiteral("null");
    const QString observacao = TextoSQL(CortaTexto(obs.toUpper(), 50));
    int id = nsa_id;
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        if (op != u'I') {
            ReivindicaRegistroLido(t, lido,
                                   QStringLiteral("update NSAVULSO set NSA_DATA=") + DataSQL(data) +
                                       QStringLiteral(",P_ID=") + pessoa + QStringLiteral(",NSA_OBS=") +
                                       observacao);
            return;
        }
        // The number drawn first: the one this document was written with, whatever others insert.
        id = Bdfb->novo_id(QStringLiteral("NSAVULSO"), QStringLiteral("NSA_ID"));
        t.Executa(QStringLiteral("insert into NSAVULSO(NSA_ID,NSA_DATA,P_ID,NSA_OBS) values(") +
                  QString::number(id) + u',' + DataSQL(data) + u',' + pessoa + u',' + observacao + u')');
    });
    return gravou ? id : 0;
}

} // namespace MovimentosAvulsos
