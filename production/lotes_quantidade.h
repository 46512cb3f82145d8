#pragma once
// A lot's quantity and what its lines need: whole units, or fractions where the company sells by weight,
// length or volume (QuantFracionada 'S'). A product controlled by serial number is made in whole units,
// one serial each. Quantities are kept in the fixed-point type from the stored text to the stock move.
#include "core/moeda.h"
#include "core/quantidade_por_unidade.h"

#include <QChar>
#include <QString>

class QVariant;

// The kind of the ranged prompt of a lot quantity: 'F' with fractions, 'I' otherwise.
QChar TipoQuantidadeLote();

// A quantity as stored (a DOUBLE PRECISION column read as text or value), to four decimals; 0 when empty.
Moeda QuantidadeLida(const QString& texto);
Moeda QuantidadeLida(const QVariant& valor);
// As it goes into SQL: "2.5", "-3".
QString QuantidadeSQL(Moeda quant);

// What stock moves and commitments take of a quantity: exact with fractions; otherwise whole units,
// rounded away from zero (a lot of 3 with 0,5 per unit takes 2).
Moeda UnidadesMovidas(Moeda quant);
// What is taken unit by unit of a quantity (separated, reserved by hand): itself with fractions;
// otherwise its whole part.
Moeda UnidadesInteiras(Moeda quant);
// What a line needs for the whole lot: the per-unit quantity times the lot's, as stock moves it.
Moeda NecessidadeLinhaLote(QuantidadePorUnidade ilp_quant, Moeda lop_quant);

// Why `quant` can't be a lot's quantity of `produto` (a fraction of a product controlled by serial number),
// naming the product; empty when it can.
QString RecusaQuantidadeLote(const QString& produto, Moeda quant);
// A quantity for a lot of `produto`: a refusal above is told, and false.
bool QuantidadeLoteAceita(const QString& produto, Moeda quant);
