#include "taxrules/difal_devolucao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"

namespace {

// The notes `alias` refers to by NOTAS_NFREF row `r.`: by id or access key.
QString NotaReferidaSQL(const QString& alias) {
    return QStringLiteral("((r.ref_tipo in(\"NFE\",\"NF\") and ") + alias +
           QStringLiteral("not_id=r.ref_id_doc) or (r.ref_tipo=\"CHV\" and ") + alias +
           QStringLiteral("not_chave_nfe=r.ref_texto))");
}

} // namespace

std::optional<VendaDevolvida> VendaDaDevolucao(int itn_id) {
    int devolucao = 0;
    QString produto;
    VendaDevolvida v;
    {
        TNQuery q(QStringLiteral("select not_id,mat_id,itn_quant from itemns where itn_id=") +
                  QString::number(itn_id));
        if (q.Eof()) return std::nullopt;
        devolucao = q.Fields(0).AsInteger();
        produto = q.Fields(1).AsString().trimmed();
        v.devolvida = q.Fields(2).AsMoeda();
    }
    const QString mat = TextoSQL(produto);
    TNQuery venda(QStringLiteral("select first 1 n.not_id,n.not_dh,n.not_chave_nfe from notas_nfref r join "
                                 "notas n on ") +
                  NotaReferidaSQL(QStringLiteral("n.")) + QStringLiteral(" where r.not_id=") +
                  QString::number(devolucao) +
                  QStringLiteral(" and n.not_id<>r.not_id and n.not_es=\"S\" and exists(select 1 from itemns "
                                 "i where i.not_id=n.not_id and i.mat_id=") +
                  mat + QStringLiteral(") order by n.not_id"));
    if (venda.Eof()) return std::nullopt;
    const QString id = venda.Fields(0).AsString();
    v.dia = venda.Fields(1).AsDateTime();
    const QString chave = venda.Fields(2).AsString().trimmed();
    {
        TNQuery q(QStringLiteral("select sum(itn_quant),sum(itn_bc_icms),max(itn_icms) from itemns where "
                                 "not_id=") +
                  id + QStringLiteral(" and mat_id=") + mat);
        v.quantidade = q.Fields(0).AsMoeda();
        v.base = q.Fields(1).AsMoeda();
        v.aliquota = q.Fields(2).AsMoeda();
    }
    // the returns of that sale before this item, the ones naming it by its key too
    const QString referida =
        QStringLiteral(
            "exists(select 1 from notas_nfref r where r.not_id=d.not_id and ((r.ref_tipo in(\"NFE\","
            "\"NF\") and r.ref_id_doc=") +
        id +
        (chave.isEmpty() ? QString()
                         : QStringLiteral(") or (r.ref_tipo=\"CHV\" and r.ref_texto=") + TextoSQL(chave)) +
        QStringLiteral(")))");
    TNQuery antes(
        QStringLiteral("select sum(i.itn_quant) from itemns i join notas d on d.not_id=i.not_id "
                       "where i.mat_id=") +
        mat + QStringLiteral(" and d.not_es=\"E\" and ") + referida + QStringLiteral(" and (d.not_id=") +
        QString::number(devolucao) + QStringLiteral(" and i.itn_id<") + QString::number(itn_id) +
        QStringLiteral(" or d.not_id<") + QString::number(devolucao) +
        QStringLiteral(" and d.not_dh_c is null and ") + NotaConfirmadaSQL(QStringLiteral("d.")) + u')');
    v.devolvidaAntes = antes.Fields(0).AsMoeda();
    return v;
}
