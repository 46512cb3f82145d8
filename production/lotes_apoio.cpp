#include "production/lotes_apoio.h"

#include "production/lotes.h"
#include "stock/movimenta_estoque.h"

bool MovimentaEstoqueLote(TransacaoBanco& t, const QString& mat_id, Moeda quant, int lote) {
    return TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, mat_id, quant, Moeda(), false, FluxoProducao,
                                    lote, -1, -1, QString());
}
