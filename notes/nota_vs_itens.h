#pragma once
// A note's header totals against the sums of its items: stored values rounded to two decimals, small
// tax differences corrected by moving single cents between items, and one report line per difference
// that remains or was corrected. Every rounding and correction is written at once, statement by
// statement, outside any transaction of the caller.
#include "core/moeda.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <limits>
#include <vector>

class TZorbQuery;

// The comparison of one note from rows read elsewhere (a walk over a month reads all notes at once):
// the header row and each item row, selected with the columns below, then judged.
class ConferenciaNota {
public:
    // The columns to select from NOTAS and ITEMNS (`tabela`: the alias with its dot, or empty).
    static QString ColunasCabecalho(const QString& tabela = {});
    static QString ColunasItem(const QString& tabela = {});

    void LeCabecalho(const TZorbQuery& q);
    // Where the columns of ColunasItem are in one result: a walk over many items finds them once.
    class PosicoesItem {
    public:
        explicit PosicoesItem(const TZorbQuery& q);

    private:
        friend class ConferenciaNota;
        std::array<int, 16> posicoes_{};
    };
    // `ordem`: the item's number when items arrive in no order (its zero-rate warning takes its place
    // among the others); by default after those already read.
    void AnexaItem(const TZorbQuery& q, const PosicoesItem& colunas,
                   int ordem = std::numeric_limits<int>::max());
    void AnexaItem(const TZorbQuery& q, int ordem = std::numeric_limits<int>::max()) {
        AnexaItem(q, PosicoesItem(q), ordem);
    }
    // The report lines (as Nota_VS_Itens) and, in order, the roundings and corrections to write; nothing
    // is written here.
    bool Avalia(int not_id, QStringList& stl, std::vector<std::function<void()>>& escritas) const;

private:
    struct ItemZerado {
        int ordem = 0;
        QString idx, mat;
    };
    bool existe_ = false, cancelada_ = false, fracaoCabecalho_ = false, fracaoPisCofins_ = false;
    bool importacao_ = false, semItem_ = false;
    QString es_, numero_;
    Moeda total_, frete_, seguro_, desconto_;
    std::array<Moeda, 10> cabecalho_{}; // the header side of each comparison
    std::array<Moeda, 10> somas_{};
    int itens_ = 0;
    std::vector<ItemZerado> zerados_;
};

namespace TdmoB {

// True when nothing was reported; otherwise the lines are appended to `stl` (never cleared).
bool Nota_VS_Itens(int not_id, QStringList& stl);

// Spreads `diferenca` (header − items, at most 0.20 in absolute value) over the items whose `campo`
// is above 0, one cent per item at most; what the items can't take stays.
void DistribuiDiferencaItens(int not_id, const QString& campo, Moeda diferenca);

} // namespace TdmoB
