#pragma once
// Confirmation of a production lot of one's own: the components leave the normal stock and the product
// enters at the components' average costs plus the lot's service cost (the reverse for a dismantling
// lot), the lot's serials are settled and its movements audited. The screen's button is in
// production/lotes_confirmacao_tela.cpp.
#include "core/moeda.h"

#include <QString>

class TfrmProducao1;

// The lot's serials are complete: the structure conflicts between the product's and the components'
// serial kinds are told; the lot must have entered one serial of its product per unit and, for product
// series, every product serial must carry exactly the serial-controlled components of the structure.
bool ConfereNumerosSerieLote(int lop_id);
// The bound components of one product serial against the structure's need per unit (component key and
// whole count); each bound serial uses one unit and everything must be used up.
bool ConfereComponentesSerie(const QList<int>& exigidos, const QList<int>& quantidades,
                             const QList<int>& ligados);

// The stock movements of the confirmation of a lot just marked confirmed, in order of component: true
// with the product's unit cost in `custoUnitario` (starting from the lot's service cost). When a
// movement is refused or fails, those already made are moved back, the lines' links and costs cleared,
// and false: the stock is as before.
bool MovimentaConfirmacaoLote(int lop_id, Moeda& custoUnitario);

enum class ResultadoAuditoria {
    NaoAuditavel, // no such lot, not confirmed, in another party's possession: nothing shown
    SemDiferenca, // "1. Nenhuma diferença encontrada."
    Compensada,   // "2. Nenhuma diferença encontrada."
    Ajustada,     // the differences moved: "Ajuste feito. Execute a auditoria do lote novamente."
    Fracionada,   // fractional movements: nothing moved, told
};
// The lot stock audit: the lot's recorded production movements against what it should have moved.
ResultadoAuditoria AuditaEstoqueLote(int lop_id);

// The lot screen's "Confirmar".
void ConfirmarLote(TfrmProducao1& f);
