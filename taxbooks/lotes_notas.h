#pragma once
// The notes of a month walked a batch at a time, so that a monthly file reads each batch's headers and
// items with one statement each and holds one batch whatever the size of the month: the ids in date
// order come from one narrow read, and each batch is selected by its span of whole seconds.
#include "core/consulta.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LotesNotas {
public:
    // `filtro`: a condition on NOTAS (alias n).
    LotesNotas(const QString& filtro, std::size_t tamanho);

    // The next batch: its ids in date order, and the condition (on alias n) that selects at least them;
    // the other notes it selects (of the batches beside it, or outside the filter in the same span) are
    // to be left out by `Contem`. False after the last batch.
    bool Proximo();
    const std::vector<int>& Ids() const { return ids_; }
    const QString& Condicao() const { return condicao_; }
    bool Contem(int id) const { return doLote_.contains(id); }

private:
    std::size_t tamanho_;
    QString filtro_;
    TNQuerySequencial ordem_;
    std::vector<int> ids_;
    std::unordered_set<int> doLote_;
    QString condicao_;
};

// The notes of a walk, a batch at a time in date order: `le` reads the batch `Lotes()` selects into
// `Notas()`, emptied before it; a note of the batch that was not read (deleted meanwhile) is passed over.
template <class Nota> class NotasEmLotes {
public:
    NotasEmLotes(const QString& filtro, std::size_t tamanho) : lotes_(filtro, tamanho) {}

    // The next note; null after the last one.
    template <class Le> const Nota* Proxima(Le&& le) {
        for (;;) {
            if (proxima_ >= lotes_.Ids().size()) {
                notas_.clear();
                proxima_ = 0;
                if (!lotes_.Proximo()) return nullptr;
                le();
            }
            const auto it = notas_.find(lotes_.Ids()[proxima_++]);
            if (it != notas_.end()) return &it->second;
        }
    }
    const LotesNotas& Lotes() const { return lotes_; }
    std::unordered_map<int, Nota>& Notas() { return notas_; }

private:
    LotesNotas lotes_;
    std::size_t proxima_ = 0;
    std::unordered_map<int, Nota> notas_;
};

// The registered products a walk meets, each read once by its key and kept for the walk: joining
// MATERIAIS to every item row costs the engine one index look-up per row.
class MateriaisDoMes {
public:
    // `colunas`: MATERIAIS columns, e.g. "mat_unid,mat_ipi".
    explicit MateriaisDoMes(const QString& colunas) : colunas_(colunas) {}

    // Reads the ids not known yet.
    void Le(const QStringList& ids);
    // The columns of a registered product, in the order asked; none for an id with no product.
    const std::vector<QVariant>* Busca(const QString& id) const;

private:
    QString colunas_;
    QHash<QString, std::optional<std::vector<QVariant>>> lidos_;
};
