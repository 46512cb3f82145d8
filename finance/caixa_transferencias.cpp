#include "finance/caixa_transferencias.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/registros_caixa.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/caixa_movimentos.h"
#include "finance/caixas.h"

#include <QDateTime>
#include <QStringList>

namespace CaixaTransferencias {

QString SQLLista(QDate inicio) {
    return QStringLiteral(
               "select a.*,c.cx_id as cxo_id,c.cx_nome as cxo,e.cx_id as cxd_id,e.cx_nome as cxd "
               "from caixa_transf a,caixa_mov b,caixa c,caixa_mov d,caixa e where "
               "a.cxm_id_o=b.cxm_id and a.cxm_id_d=d.cxm_id and b.cx_id=c.cx_id and d.cx_id=e.cx_id "
               "and cxt_dh>=") +
           DataSQL(inicio) + QStringLiteral(" order by CXT_DH,cxt_id");
}

QString SQLCaixas(int exceto) {
    QString sql = QStringLiteral("select cx_id,cx_nome from caixa where cx_situacao='A'");
    if (exceto > 0) sql += QStringLiteral(" and cx_id<>") + QString::number(exceto);
    return sql;
}

QString HistoricoLado(int outro_cx_id) {
    return QStringLiteral("TRANF. ") + QString::number(outro_cx_id) + u'-' +
           Bdfb->Select_Campo(QStringLiteral("cx_nome"), QStringLiteral("caixa"), QStringLiteral("cx_id"),
                              outro_cx_id)
               .trimmed();
}

Resultado Insere(int origem, int destino, QDate dia, const QString& valor, const QString& obs) {
    Resultado r;
    const Moeda v = CaixaMovimentos::LeValor(valor);
    if (!(v > Moeda())) {
        MostraMensagem(CaixaMovimentos::MotivoValorInvalido(valor));
        r.foco = Foco::Valor;
        return r;
    }
    if (!TdmoB::DataAposConciliacao(dia)) {
        r.foco = Foco::Data;
        return r;
    }
    const QDateTime quando(dia, QTime(0, 0));
    bool limiteAceito = false;
    r.gravado = EmTransacao([&](TransacaoBanco& t) {
        TdmoB::Checa_Limite_Caixa(t, {{origem, -v}, {destino, v}});
        limiteAceito = true;
        r.cxt_id = Bdfb->GetGenerator(QStringLiteral("GEN_CAIXA_TRANSF_CXT_ID"), true);
        const QString doc = QString::number(r.cxt_id);
        // Both keys drawn before either insert: the one after the origin's may be another workstation's.
        const int mov_o = Bdfb->novo_id(QStringLiteral("CAIXA_MOV"), QStringLiteral("CXM_ID"));
        const int mov_d = Bdfb->novo_id(QStringLiteral("CAIXA_MOV"), QStringLiteral("CXM_ID"));
        t.Executa(
            {CAIXA_MOV_Insert(mov_o, origem, u'T', quando, HistoricoLado(destino), doc, -v, true),
             CAIXA_MOV_Insert(mov_d, destino, u'T', quando, HistoricoLado(origem), doc, v, true),
             QStringLiteral("INSERT INTO CAIXA_TRANSF(CXT_ID,CXM_ID_O,CXM_ID_D,CXT_DH,CXT_VALOR,CXT_OBS)"
                            "VALUES(") +
                 doc + u',' + QString::number(mov_o) + u',' + QString::number(mov_d) + u',' +
                 DataSQL(quando) + u',' + NumeroSQL(v.ParaDouble()) + u',' +
                 TextoSQL(CortaTexto(obs.trimmed().toUpper(), 30)) + u')'});
    });
    if (!r.gravado) r.cxt_id = 0;
    if (!limiteAceito) r.foco = Foco::Valor;
    return r;
}

bool Apaga(int cxt_id) {
    int mov_o = 0, mov_d = 0;
    Moeda v;
    // The transfer as read here, its amount and movements deciding the limits and the question.
    const RegistroLido lido(QStringLiteral("caixa_transf"), QStringLiteral("cxt_id"),
                            QString::number(cxt_id));
    {
        TNQuery q(QStringLiteral("select cxm_id_o,cxm_id_d,cxt_valor from caixa_transf where cxt_id=") +
                  QString::number(cxt_id));
        if (q.Eof()) {
            MostraMensagem(MsgRegistroApagadoOutraEstacao);
            return false;
        }
        mov_o = q.Fields(0).AsInteger();
        mov_d = q.Fields(1).AsInteger();
        v = q.Fields(2).AsMoeda();
    }
    int caixa_o = 0, caixa_d = 0;
    for (const auto& [mov, caixa] : {std::pair{mov_o, &caixa_o}, std::pair{mov_d, &caixa_d}}) {
        TNQuery q(QStringLiteral("select cx_id,cxc_id from caixa_mov where cxm_id=") + QString::number(mov));
        if (q.Eof()) continue;
        *caixa = q.Fields(0).AsInteger();
        if (!q.Fields(1).IsNull()) {
            MostraMensagem(MsgMovimentoConciliadoApagar);
            return false;
        }
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"), FocoNao))
        return false;
    // Both movements must still be open: one reconciled meanwhile keeps the whole transfer.
    return EmTransacao([&](TransacaoBanco& t) {
        TdmoB::Checa_Limite_Caixa(t, {{caixa_d, -v}, {caixa_o, v}});
        ReivindicaRegistroLido(t, lido);
        t.Reivindica(CAIXA_TRANSF_Delete(lido), MsgRegistroApagadoOutraEstacao);
        t.Reivindica(CAIXA_MOV_Delete(mov_o), MsgMovimentoConciliadoApagar);
        t.Reivindica(CAIXA_MOV_Delete(mov_d), MsgMovimentoConciliadoApagar);
    });
}

} // namespace CaixaTransferencias
