#pragma once
// Operations on all the items of a note at once (and on one item's ICMS outside entry): the arithmetic
// and the statements, without the screen. Each routine writes in the operation `t` that claimed the note
// (the editor's, which commits an operation and its totals together); an item is written only as one of
// that note's, and one removed meanwhile undoes the whole operation (told).
#include "core/moeda.h"

#include <QString>
#include <QStringList>

class TransacaoBanco;

#include <optional>

// The value columns rewritten together by the proportional operations, in the table's order.
QStringList ColunasValorItem();
// The ICMS CSTs without own ICMS, as an SQL list of quoted literals: every origin with 30, 40, 41, 50,
// 51, 60 and 90.
QString CstsSemIcms();

// Every value column of the note's items multiplied by `fator` (no rounding); one statement.
void MultiplicaValoresItens(TransacaoBanco& t, int not_id, double fator);
// The factor that moves the products total `produtos` by `valor`; none for a products total of 0.
std::optional<double> FatorRateio(Moeda valor, Moeda produtos);
// The unit price cut to 2 or 4 decimals, toward zero.
double PrecoTruncado(double preco, int casas);
// Every unit price of the note cut to `casas` decimals (tax columns untouched).
void TruncaPrecosItens(TransacaoBanco& t, int not_id, int casas);
inline const QString MsgNFeNaoAlteravel = QStringLiteral("Não é possível alterar NFe.");
// PIS/COFINS of the items and of the note rounded by the database to two decimals, together, while the
// note has no electronic document; otherwise refused (told, the operation undone).
void ArredondaPisCofinsNota(TransacaoBanco& t, int not_id);
void ZeraDespesasItens(TransacaoBanco& t, int not_id);
// `valor` spread over the items' expenses in proportion to quantity x price. False, with nothing
// written, when a subtraction would leave some item's expense below 0.
bool RateiaDespesaItens(TransacaoBanco& t, int not_id, Moeda valor, Moeda produtos);
// `valor` added to the items' expenses in proportion to their values, in cents that add up to it exactly
// (the remainder on the largest item). False, with nothing written, for a note without items of value.
bool SomaDespesaItensEmCentavos(TransacaoBanco& t, int not_id, Moeda valor);
// The same among the note's items of the import declaration's addition `ad_id` only.
bool SomaDespesaItensDaAdicaoEmCentavos(TransacaoBanco& t, int not_id, int ad_id, Moeda valor);
// Why an expense of the note wasn't kept.
inline const QString MsgDespesaSemItensComValor =
    QStringLiteral("A despesa da nota não foi gravada: nenhum ítem tem valor para recebê-la.");
// Every item's CST becomes its origin + "51", ICMS base, value, rate and reduction 0.
void AplicaDiferimentoItens(TransacaoBanco& t, int not_id);
// The ICMS rate, with its decimals, of all items (the no-ICMS CSTs get rate, base and value 0), or of
// one item.
void AliquotaIcmsItens(TransacaoBanco& t, int not_id, Moeda aliquota);
void AliquotaIcmsItem(TransacaoBanco& t, int not_id, int itn_id, Moeda aliquota);
void BaseIcmsItem(TransacaoBanco& t, int not_id, int itn_id, Moeda base);
// `base` shared by the items in proportion to their values after the base reduction; false for items
// whose reduced values sum to 0.
bool BaseIcmsNota(TransacaoBanco& t, int not_id, Moeda base);
// The item's produced flag swapped ("S" <-> "N") with its CFOP for the new purpose; the new flag.
QChar AlternaIndustrializadoItem(TransacaoBanco& t, int not_id, int itn_id, const QString& not_tipo,
                                 int cfopArmazenado);
// The IPI of the whole note (itn_id 0) or of one item turned into expense, while the note has no
// electronic document (otherwise refused, told).
void IpiEmDespesa(TransacaoBanco& t, int not_id, int itn_id, int cfopArmazenado);
// The PIS/COFINS exemption degree of an item, `lido` when it was asked; 0 stores null.
void GrauIsencaoItem(TransacaoBanco& t, int not_id, int itn_id, Moeda lido, Moeda grau);

// One item grossed up by its ICMS share.
struct ItemEmbutido {
    double fator = 1; // 1 - ICMS / (quantity x price), four decimals
    Moeda preco, bcIpi, vipi, bcIcms, vicms, bcSt, vicmsSt, pisBc, pis, cofBc, cofins;
};
// None when quantity x price is 0 or the ICMS takes all of it (the factor would divide by 0).
struct ItemParaEmbutir {
    double quant = 0, prven = 0, vipi = 0, matIpi = 0, bcIcms = 0, vicms = 0, bcSt = 0, vicmsSt = 0,
           pisBc = 0, pis = 0, cofBc = 0, cofins = 0;
};
std::optional<ItemEmbutido> EmbuteIcms(const ItemParaEmbutir& i);
// Every item of the note grossed up; the code of the first item that can't be (nothing written), none
// when all were.
std::optional<QString> EmbuteIcmsNota(TransacaoBanco& t, int not_id);

// The exits whose items take the serial numbers of their production lot.
bool SaidaSerieDoLote(int not_ct);
