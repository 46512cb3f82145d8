#pragma once
// A production lot's birth from one version of its product's structure, and the changes allowed while
// it is open: a line added or replaced, the quantity changed. The lot screen's actions are in
// production/lotes_criacao_tela.cpp.
#include "core/moeda.h"
#include "core/quantidade_por_unidade.h"

#include <QString>

#include <functional>

class TfrmProducao1;

// Inserts the lot (situation "E", dated today, the signed-in user, no possession) numbered after the
// highest one, and copies the lines of `versao`, all in one transaction: a failure (no lines in that
// version, another workstation took the number, a line refused) was shown, leaves no lot and throws
// AbortaSilencioso. The new number.
int CriaLoteDaEstrutura(const QString& produto, Moeda quant, const QString& versao);

// Replaces every line of `componente` in the lot with one new line of `quant` per unit, nothing reserved
// nor separated, delete and insert together. The new line's key.
int SubstituiLinhaLote(int lop_id, const QString& componente, QuantidadePorUnidade quant);

// Units of `componente` separated for the lot.
Moeda SeparadoNoLote(int lop_id, const QString& componente);

// Serials entered by the lot (product and component ones).
int SeriesEntradasPeloLote(int lop_id);

// The available normal stock of a material: balance of place 1 less what is committed out of it.
Moeda DisponivelEstoqueNormal(const QString& mat_id);

// The lot screen's actions.
void InserirLote(TfrmProducao1& f);
void InserirItemLote(TfrmProducao1& f);
void MudarQuantidadeLote(TfrmProducao1& f);
