#pragma once
// Lots in another party's possession: an industrialisation service contracted out ("C"), rendered on a
// customer's goods ("P") or rendered without goods ("V"). Such a lot is tied to an industrialisation
// process and confirmed through that process's stock (stock/estoque_processos.h), never through the
// company's own. The lot screen's "Posse" menu and the confirmation hand-over are in
// production/lotes_posse_tela.cpp.
#include "core/moeda.h"

#include <QString>

class TfrmProducao1;
class TransacaoBanco;

// Serials entered by the lot (product and component series) that tie it to its own production.
int SeriesLigadasLote(int lop_id);

// Why the process can't take the lot of possession `posse` and person `p_id`; empty when it fits.
// "O processo informado não existe.", "... não é de <posse> de serviço de industrialização." or
// "... não é de <nome da pessoa>.".
QString RecusaProcessoLote(int processo, const QString& posse, int p_id);

// The lot's components held by its process, summed per component over the lines in order: true when
// every need is held; otherwise the first short component is told and false.
bool EstoqueProcessoSuficiente(int lop_id, int processo);

// The confirmation movements of a lot in possession "C" or "P": every component out of the process at
// the process's unit cost (written into the line), then the product in at their summed cost per unit
// (`custoProduto`). Inside the confirmation's transaction (the process routines' statements join it):
// false when a movement failed, and the transaction must not commit.
bool MovimentaConfirmacaoPosse(TransacaoBanco& t, int lop_id, Moeda& custoProduto);

// The "Posse" menu: `posse` empty for "Lote Próprio", otherwise "C", "P" or "V".
void DefinePosseLote(TfrmProducao1& f, const QString& posse);

// The confirmation of the selected lot with a possession, handed over by "Confirmar" once the right,
// the selection and the stored situation were checked.
void ConfirmaLoteIndustrializacao(TfrmProducao1& f);
