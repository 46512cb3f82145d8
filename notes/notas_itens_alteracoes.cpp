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

// The item's columns, in the table's order, for copying a row inside the database.
QStringList ColunasItem() {
    TNQuery q(QStringLiteral("select first 0 * from itemns"));
    QStringList colunas;
    for (int i = 0; i < q.FieldCount(); ++i)
        colunas << q.FieldName(i).toUpper();
    return colunas;
}

// Statements that move the item `de` (row and labels) to the free key `para`: the label key has no
// cascading update, so the row is copied, the labels follow and the old row goes.
void MoveChaveItem(const QStringList& colunas, int de, int para, QStringList& stl) {
    QStringList origem = colunas;
    origem[colunas.indexOf(QStringLiteral("ITN_ID"))] = Id(para);
    stl << QStringLiteral("insert into itemns(") + colunas.join(u',') + QStringLiteral(") select ") +
               origem.join(u',') + QStringLiteral(" from itemns where itn_id=") + Id(de)
        << QStringLiteral("update itemns_etiqueta set itn_id=") + Id(para) +
               QStringLiteral(" where itn_id=") + Id(de)
        << QStringLiteral("delete from itemns where itn_id=") + Id(de);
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

void TrocaOrdemItens(int itn_a, int itn_b) {
    if (itn_a == itn_b) return;
    const QStringList colunas = ColunasItem();
    const int livre = Bdfb->novo_id(QStringLiteral("itemns"), QStringLiteral("itn_id"));
    QStringList stl;
    MoveChaveItem(colunas, itn_a, livre, stl);
    MoveChaveItem(colunas, itn_b, itn_a, stl);
    MoveChaveItem(colunas, livre, itn_b, stl);
    if (!Bdfb->ExecSQLList(stl)) throw AbortaSilencioso{};
}

bool AlteracaoZeraPisCofins(const QString& ufParceiro, int cfopArmazenado) {
    if (ufParceiro.trimmed().toUpper() != QStringLiteral("EX")) return false;
    return cfopArmazenado < 5000 || cfopArmazenado == 7201 || cfopArmazenado == 7202 ||
           cfopArmazenado == 7553 || cfopArmazenado == 7556;
}

QString GravaCfopItem(int not_id, int itn_id, int cfop) {
    Bdfb->ExecSQL(QStringLiteral("update itemns set itn_cfop=") + Id(cfop) +
                  QStringLiteral(" where itn_id=") + Id(itn_id) + QStringLiteral(" and not_id=") +
                  Id(not_id));
    const QString texto = TdmoB::acha_texto_cfop_NF(not_id);
    Bdfb->ExecSQL(QStringLiteral("update notas set not_cfop_txt=") + TextoSQL(texto) +
                  QStringLiteral(" where not_id=") + Id(not_id));
    return texto;
}

QString GravaObservacoesNota(int not_id, const QString& texto) {
    // NOT_OBS holds 100 characters.
    const QString obs = texto.trimmed().toUpper().left(100).trimmed();
    Bdfb->ExecSQL(QStringLiteral("update notas set not_obs=") + TextoSQL(obs) +
                  QStringLiteral(" where not_id=") + Id(not_id));
    return obs;
}

void GravaCfopNota(int not_id, int cfop) {
    const QString nota = Id(not_id);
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
    if (!Bdfb->ExecSQLList(itens)) throw AbortaSilencioso{};
    Bdfb->ExecSQL(QStringLiteral("update notas set fis_cfop=") + Id(cfop) + QStringLiteral(",not_cfop_txt=") +
                  TextoSQL(TdmoB::acha_texto_cfop_NF(not_id)) + QStringLiteral(" where not_id=") + nota);
}
