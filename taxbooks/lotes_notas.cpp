#include "taxbooks/lotes_notas.h"

#include "core/textosql.h"

#include <QDateTime>

LotesNotas::LotesNotas(const QString& filtro, std::size_t tamanho)
    : tamanho_(tamanho > 0 ? tamanho : 1), filtro_(filtro),
      ordem_(QStringLiteral("select n.not_id,n.not_dh from notas n where ") + filtro +
             QStringLiteral(" order by n.not_dh,n.not_id")) {}

bool LotesNotas::Proximo() {
    ids_.clear();
    doLote_.clear();
    QDateTime de, ate;
    for (; !ordem_.Eof() && ids_.size() < tamanho_; ordem_.Next()) {
        ids_.push_back(ordem_.Fields(0).AsInteger());
        doLote_.insert(ids_.back());
        ate = ordem_.Fields(1).AsDateTime();
        if (ids_.size() == 1) de = ate;
    }
    if (ids_.empty()) return false;
    // The span alone: with the filter, the engine would also walk the index of a column like the
    // situation, the same for every note of the month, once per batch.
    if (de.isValid() && ate.isValid())
        condicao_ = QStringLiteral("n.not_dh>=") + DataHoraSQL(de) + QStringLiteral(" and n.not_dh<") +
                    DataHoraSQL(ate.addSecs(1));
    else
        condicao_ = QStringLiteral("(") + filtro_ + u')';
    return true;
}
