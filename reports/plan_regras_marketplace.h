#pragma once
// The tax-rule sheets with which the company loads its rules into a marketplace's selling system
// ("Mercado Livre", developer mode) and into the marketplace integrator's ("Planilha <integrador>"): for
// the product codes pasted by the user, one rule per NCM and origin with its IPI, PIS, COFINS and
// per-state ICMS treatment for each kind of buyer, then the products with the rule each one takes. The
// company's state is the rules' origin and its columns are the internal sale; PIS and COFINS are those of
// the company's regime.
#include <QList>
#include <QString>
#include <QStringList>

class TPlanilha;

enum class SistemaRegras { MercadoLivre, Integrador };

// The state code of the sheets' fixed state order (1 "AC" ... 27 "TO"); empty outside 1..27.
QString SiglaUFPorIndice(int indice);

struct ProdutoRegra {
    QString codigo;
    QString ncm;    // digits only
    QString origem; // MATERIAIS.MAT_ORIGEM as stored; empty when the product is unknown
    QString cest;   // MATERIAIS.MAT_CEST, the product's own; empty when it keeps none
    QString regra;  // "NCM_<ncm>_ORIGEM_<origem>", with "_2024" on Mercado Livre's
};

struct RegrasMarketplace {
    QList<ProdutoRegra> produtos; // in pasted order, a code pasted twice twice
    QList<ProdutoRegra> regras;   // the first product of each rule, by rule name (case ignored)
};

// The pasted lines trimmed, the empty ones dropped, each code's NCM and origin read, and the distinct
// rules: a rule name takes part only when it holds more than its fixed text, so a product missing both
// NCM and origin (an unknown code too) forms none.
RegrasMarketplace LeRegrasMarketplace(SistemaRegras sistema, const QStringList& linhas);

// The rule sheet: three header rows (groups merged in the first), then one merged block per rule with a
// row per kind of buyer ("Contribuinte", "Não contribuinte" and, on Mercado Livre's, "Envio de estoque
// (Transferência ou Remessa)").
void MontaPlanRegras(SistemaRegras sistema, const RegrasMarketplace& dados, TPlanilha& planilha);
// The product sheet: code, rule name, NCM and CEST of each product (Mercado Livre's with description and
// origin text, and without the products that have no NCM).
void MontaPlanProdutosRegras(SistemaRegras sistema, const RegrasMarketplace& dados, TPlanilha& planilha);

// The tree items: ask the list of codes (nothing pasted or cancelled ends silently), then show the rule
// sheet and the product sheet.
void PlanRegrasMercadoLivre();
void PlanRegrasIntegrador();
