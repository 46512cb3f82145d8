#pragma once
// The basic PIS and COFINS rates (%) of the documents the EFD-Contribuições takes from this company's own
// registers: transport documents, service documents and the NFS-e imported into them.
#include "taxrules/piscofins_itens.h"

// The company is the one the EFD-Contribuições writes as cumulative (its switch in the installation file).
bool EmpresaCumulativaContribuicoes();
// Those of the company's regime as the book declares it (0110): 0,65 and 3 for the company the book
// writes as cumulative, else 1,65 and 7,6; the figures themselves come from the regime's table.
TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos();
