#pragma once
// The basic PIS and COFINS rates (%) of the documents the EFD-Contribuições takes from this company's own
// registers: transport documents, service documents and the NFS-e imported into them.
#include "taxrules/credito_pessoa.h"
#include "taxrules/piscofins_itens.h"

#include <QString>

// Those of the company's regime as the book declares it (0110): 0,65 and 3 for the company the book
// writes as cumulative, else 1,65 and 7,6; the figures themselves come from the regime's table, those of
// the document's date `dia` (none from 2027).
TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos(QDate dia);
// The same for a regime already asked.
TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos(bool cumulativo, QDate dia);
// The credit a document bought gives: none for the company in the cumulative regime, which takes no
// credit (Lei 10.637/2002 and 10.833/2003 give credits to the non-cumulative regime alone), else 1,65 and
// 7,6 (of the document's date `dia`).
TdmoB::AliquotasPisCofins AliquotasCreditoContribuicoes(QDate dia);
// The CST of PIS/COFINS of an acquisition without the right to a credit, the cumulative regime's.
inline const QString CstAquisicaoSemCredito = QStringLiteral("70");
