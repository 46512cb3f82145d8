#include "taxrules/difal_devolucao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"

QDateTime DiaDaPartilhaDevolvida(int not_id, const QString& mat_id, const QDateTime& dia) {
    TNQuery q(QStringLiteral("select first 1 n.not_dh from notas_nfref r join notas n on "
                             "((r.ref_tipo in(\"NFE\",\"NF\") and n.not_id=r.ref_id_doc) or "
                             "(r.ref_tipo=\"CHV\" and n.not_chave_nfe=r.ref_texto)) where r.not_id=") +
              QString::number(not_id) +
              QStringLiteral(" and n.not_id<>r.not_id and n.not_es=\"S\" and exists(select 1 from itemns i "
                             "where i.not_id=n.not_id and i.mat_id=") +
              TextoSQL(mat_id) + QStringLiteral(") order by n.not_id"));
    if (q.Eof() || q.Fields(0).IsNull()) return dia;
    return q.Fields(0).AsDateTime();
}
