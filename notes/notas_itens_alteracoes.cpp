#include "notes/notas_itens_alteracoes.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/trava_orcamento.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/isencao_informatica.h"

#include <QStringList>

namespace {

QString Id(int v) {
    return QString::number(v);
}

const QString MsgItemRemovidoOutraEstacao =
    QStringLiteral("O ítem foi removido em outra estação. Nada foi alterado.");
const QString MsgNotaTransmitidaOutraEstacao =
    QStringLiteral("A nota foi transmitida em outra estação. Nada foi alterado.");
// A confirmed note changes only while it has no electronic document, as it was checked.
const QString SemDocumentoSeConfirmada =
    QStringLiteral(" and(coalesce(not_situacao,\"\")<>\"N\" or not_status_xml is null)");

// The item's columns, in the table's order, for copying a row inside the database.
QStringList ColunasItem() {
    TNQuery q(QStringLiteral("select first 0 * from itemns"));
    QStringList colunas;
    for (int i = 0; i < q.FieldCount(); ++i)
        colunas << q.FieldName(i).toUpper();
    return colunas;
}

// Moves the item `de` of the note (row and labels) to the free key `para`: the label key has no
// cascading update, so the row is copied, the labels follow and the old row goes. An item no longer the
// note's undoes the operation.
void MoveChaveItem(TransacaoBanco& t, const QStringList& colunas, const QString& nota, int de, int para) {
    QStringList origem = colunas;
    origem[colunas.indexOf(QStringLiteral("ITN_ID"))] = Id(para);
    if (t.Executa(QStringLiteral("insert into itemns(") + colunas.join(u',') + QStringLiteral(") select ") +
                  origem.join(u',') + QStringLiteral(" from itemns where itn_id=") + Id(de) +
                  QStringLiteral(" and not_id=") + nota) == 0)
        t.Recusa(MsgItemRemovidoOutraEstacao);
    t.Executa(QStringLiteral("update itemns_etiqueta set itn_id=") + Id(para) +
              QStringLiteral(" where itn_id=") + Id(de));
    t.Executa(QStringLiteral("delete from itemns where itn_id=") + Id(de) + QStringLiteral(" and not_id=") +
              nota);
}

} // namespace

void RemoveItemNota(int not_id, int itn_id, int cfopArmazenado, const std::function<void()>& totais) {
    const QString nota = Id(not_id);
    const QString item = Id(itn_id);
    // The quote claimed, the removal and the totals after it stand or fall together: a quote confirmed or
    // taken by another workstation meanwhile keeps its items.
    TransacaoBanco t;
    ReivindicaOrcamento(t, not_id);
    t.Executa(QStringLiteral("delete from itemns_etiqueta where itn_id=") + item +
              QStringLiteral(" and exists(select 1 from itemns where itn_id=") + item +
              QStringLiteral(" and not_id=") + nota + u')');
    if (t.Executa(QStringLiteral("delete from itemns where itn_id=") + item + QStringLiteral(" and not_id=") +
                  nota) == 0)
        return;
    // The substitute's registration goes with the note's last item.
    t.Executa(QStringLiteral("update notas set not_iest=null where not_id=") + nota +
              QStringLiteral(" and not_iest is not null and not exists(select 1 from itemns where not_id=") +
              nota + u')');
    TdmoB::aplicar_isencao_PC_periodo(not_id, cfopArmazenado);
    if (totais) totais();
    t.Confirma();
}

void TrocaOrdemItens(TransacaoBanco& t, int not_id, int itn_a, int itn_b) {
    if (itn_a == itn_b) return;
    const QStringList colunas = ColunasItem();
    const int livre = Bdfb->novo_id(QStringLiteral("itemns"), QStringLiteral("itn_id"));
    const QString nota = Id(not_id);
    MoveChaveItem(t, colunas, nota, itn_a, livre);
    MoveChaveItem(t, colunas, nota, itn_b, itn_a);
    MoveChaveItem(t, colunas, nota, livre, itn_b);
}

bool AlteracaoZeraPisCofins(const QString& ufParceiro, int cfopArmazenado) {
    if (ufParceiro.trimmed().toUpper() != QStringLiteral("EX")) return false;
    return cfopArmazenado < 5000 || cfopArmazenado == 7201 || cfopArmazenado == 7202 ||
           cfopArmazenado == 7553 || cfopArmazenado == 7556;
}

QString GravaCfopItem(TransacaoBanco& t, int not_id, int itn_id, int lido, int cfop) {
    const QString nota = Id(not_id);
    t.Reivindica(QStringLiteral("update itemns set itn_cfop=") + Id(cfop) + QStringLiteral(" where itn_id=") +
                     Id(itn_id) + QStringLiteral(" and not_id=") + nota + QStringLiteral(" and itn_cfop=") +
                     Id(lido),
                 QStringLiteral("O ítem foi alterado ou removido em outra estação. Nada foi alterado."));
    const QString texto = TdmoB::acha_texto_cfop_NF(not_id);
    t.Reivindica(QStringLiteral("update notas set not_cfop_txt=") + TextoSQL(texto) +
                     QStringLiteral(" where not_id=") + nota + SemDocumentoSeConfirmada,
                 MsgNotaTransmitidaOutraEstacao);
    return texto;
}

QString GravaObservacoesNota(TransacaoBanco& t, int not_id, const QString& lido, const QString& texto) {
    // NOT_OBS holds 100 characters.
    const QString obs = texto.trimmed().toUpper().left(100).trimmed();
    t.Reivindica(
        QStringLiteral("update notas set not_obs=") + TextoSQL(obs) + QStringLiteral(" where not_id=") +
            Id(not_id) + QStringLiteral(" and coalesce(not_obs,\"\")=") + TextoSQL(lido),
        QStringLiteral("As observações da nota foram alteradas em outra estação. Nada foi gravado."));
    return obs;
}

void GravaCfopNota(TransacaoBanco& t, int not_id, int lido, int cfop) {
    const QString nota = Id(not_id);
    t.Reivindica(
        QStringLiteral("update notas set fis_cfop=") + Id(cfop) + QStringLiteral(" where not_id=") + nota +
            QStringLiteral(" and fis_cfop=") + Id(lido) + SemDocumentoSeConfirmada,
        QStringLiteral("O CFOP da nota foi alterado ou a nota transmitida em outra estação. Nada foi "
                       "alterado."));
    QStringList itens;
    if (TCfopClass::tem_2_cfop(cfop)) {
        for (const auto& [finalidade, pm] : {std::pair{u'I', "S"}, std::pair{u'C', "N"}})
            itens << QStringLiteral("update itemns set itn_cfop=") +
                         Id(TCfopClass::acha_cfop_item(QString(), cfop, QString(), finalidade, not_id)) +
                         QStringLiteral(" where not_id=") + nota + QStringLiteral(" and itn_pm=\"") +
                         QLatin1String(pm) + u'"';
    } else {
        itens << QStringLiteral("update itemns set itn_cfop=") + Id(cfop) + QStringLiteral(" where not_id=") +
                     nota;
    }
    t.Executa(itens);
    t.Executa(QStringLiteral("update notas set not_cfop_txt=") + TextoSQL(TdmoB::acha_texto_cfop_NF(not_id)) +
              QStringLiteral(" where not_id=") + nota);
}
