#pragma once
// The blocks the items spreadsheet carries after its item rows: the period's received transport
// documents ("Conhecimentos") and service documents ("Serviço"), each with its title, heading and one
// row per document. Installed as BlocosPlanilhaItens; only reads.
#include "reports/rel_itens.h"

class TPlanilha;

void BlocosDocumentosItens(const OpcoesRelItens& o, TPlanilha& planilha);
