#pragma once
// Quantities of a product as the stock flows ask and keep them (reservations, requisitions, remittances,
// transfers, purchase-order receipts, RMA): with fractions where the company sells by weight, length or
// volume, whole for the rest and for goods counted unit by unit by their serial numbers.
#include "core/moeda.h"

#include <QString>

// The largest quantity an item of a document takes.
inline constexpr int MaiorQuantidadeItem = 999999999;

// The company's setting: fractions allowed in quantities (QuantFracionada 'S').
bool QuantidadesFracionadas();
// `quant` has no fraction.
bool SemFracao(Moeda quant);
// `mat_id` has its units told apart by serial numbers (MAT_NS other than "N": components, products,
// the maker's, alphanumeric).
bool ControladoPorSerie(const QString& mat_id);
// QuantFracionada is on and `mat_id` is not controlled by serial numbers.
bool QuantidadeFracionavel(const QString& mat_id);
// The least quantity a movement takes: 0,0001 with fractions, else 1.
Moeda MenorQuantidade(bool fracionavel);
// A quantity from MenorQuantidade to `maximo`, whole unless `fracionavel`, the prompt stating the range;
// false when cancelled or refused (told `mensagemInvalido` and the range).
bool PedeQuantidade(Moeda& quant, const QString& mensagem, const QString& mensagemInvalido, bool fracionavel,
                    Moeda maximo, Moeda inicial);
// The claim that the floating-point `coluna` still holds `lida` as it was read, NULL read as 0: the stored
// double within half a ten-thousandth of it, bounds included. A double never meets a literal exactly, and
// the engine's cast to four places rounds a fifth decimal 5 up where the reading rounded it to even.
QString QuantidadeComoLida(const QString& coluna, Moeda lida);
// The one number `select` answers (a stored quantity, a sum of them) to four decimals; 0 when none.
Moeda QuantidadeDe(const QString& select);
// A quantity as people read it: decimal comma, no thousands, up to four decimals, trailing zeros dropped
// ("2,5", "3", "-0,875").
QString QuantidadeTexto(Moeda quant);
// A double would reach Moeda through int and lose its fraction.
QString QuantidadeTexto(double) = delete;
// A shortage as the company counts it: exact where it sells by weight (half a kilo is 0,5), else whole
// units rounded up.
Moeda FaltaContada(Moeda falta);
