#pragma once
// "Calcular Valores" of an import declaration: checks that its figures agree, apportions freight,
// handling charge and insurance over the units of every item, applies the import duty, shares each
// addition's PIS and COFINS over its items and closes the declaration with its totals. "Abrir DI"
// discards the results.
#include "core/moeda.h"
#include "stock/declaracoes_importacao.h"

#include <functional>

namespace DI {

// The screen's own actions, called for an addition without supplier and an item without product.
struct AcoesCalculoDI {
    std::function<void(int ad_id)> AlteraFornecedor;
    std::function<void(int dii_id)> AlteraCodigo;
};

struct ResultadoCalculoDI {
    bool calculado = false;
    // The freight field's text when the user let a difference be taken from the freight; else empty.
    QString freteCorrigido;
    // Two decimals, as shown and stored.
    Moeda totalProdutos, totalIpi, total;
};

// Runs the checks with their messages and, when they pass, writes every item's results, the totals,
// the header fields and the closed state in one transaction. `lucroReal` leaves PIS and COFINS out of
// the declaration's total.
ResultadoCalculoDI CalculaValores(int di_id, CamposDI campos, bool lucroReal, const AcoesCalculoDI& acoes);

// Reopens a declaration still closed: totals 0, item results cleared, situation "A", all in one
// transaction. False, the user told, when it was reopened elsewhere meanwhile or the write failed.
bool AbreDI(int di_id);

// `total` shared in proportion to `pesos`, four decimals, summing exactly to `total`; the remainder goes
// to the largest weight (the first of them). All weights 0: everything to the first.
QList<Moeda> RateiaExato(Moeda total, const QList<Moeda>& pesos);

} // namespace DI
