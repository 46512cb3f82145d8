#pragma once
// Undoing a production lot: deleting an open lot, cancelling a confirmed one (its stock movements
// reversed, the lot kept with its cancellation date) and unconfirming a confirmed lot of one's own
// (the stock reversed and the lot back to pending, to be reworked). The reversals are all or nothing:
// when a movement is refused or fails, those already made are moved back and the lot is left as it was.

class TfrmProducao1;

// Each asks its question and tells its refusals; true when the lot was changed.
bool ApagaLoteAberto(int lop_id);
bool CancelaLoteConfirmado(int lop_id);
bool DesconfirmaLoteConfirmado(int lop_id);

// The lot screen's "Apagar"/"Cancelar" button, by the list's view.
void CancelarApagarLote(TfrmProducao1& f);
// The lot menu's "Desconfirmar Lote de Produção" (view "Confirmados" only).
void DesconfirmarLote(TfrmProducao1& f);
