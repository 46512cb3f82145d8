#include "taxbooks/lotes_notas.h"

#include "core/consulta.h"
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

namespace {

// MAT_ID compares with its trailing blanks dropped, as the engine compares it.
QString ChaveMaterial(const QString& id) {
    qsizetype fim = id.size();
    while (fim > 0 && id[fim - 1] == u' ')
        --fim;
    return fim == id.size() ? id : id.left(fim);
}

} // namespace

void MateriaisDoMes::Le(const QStringList& ids) {
    std::optional<TNQueryPreparada> q;
    for (const QString& id : ids) {
        const QString chave = ChaveMaterial(id);
        if (chave.isEmpty() || lidos_.contains(chave)) continue;
        auto& lido = lidos_[chave];
        if (!q)
            q.emplace(QStringLiteral("select ") + colunas_ +
                      QStringLiteral(" from materiais where mat_id=?"));
        q->Executa({chave});
        if (q->Eof()) continue;
        std::vector<QVariant> valores;
        for (int c = 0; c < q->FieldCount(); ++c)
            valores.push_back(q->Valor(c));
        lido = std::move(valores);
    }
}

const std::vector<QVariant>* MateriaisDoMes::Busca(const QString& id) const {
    const auto it = lidos_.constFind(ChaveMaterial(id));
    return it == lidos_.constEnd() || !it->has_value() ? nullptr : &**it;
}
