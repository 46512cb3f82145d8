#pragma once
// Small helpers the lot routines share.
#include "core/moeda.h"

#include <QString>

class TransacaoBanco;

// A key or count as it goes into SQL.
inline QString Num(qint64 n) {
    return QString::number(n);
}

// A lot's move of `quant` of `mat_id` in the normal stock place, at no price, inside `t`; false when the
// stock routine refused it (told).
bool MovimentaEstoqueLote(TransacaoBanco& t, const QString& mat_id, Moeda quant, int lote);
