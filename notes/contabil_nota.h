#pragma once
// Data a note gathers before or when it is confirmed: the accounting integration codes of its CFOPs
// (NOTAS.CC_COD1, CC_COD2) and the industrialisation process a remittance belongs to (IND_PROCESSO).
// References to other notes are written by InsereNFrefNota (notes/frmreferencias_regras.h); the
// transport of a transfer note by notes/contabil_nota_transporte.h.
#include <QString>

// Sets the codes of COD_CONTABIL for the note's first and second CFOP: the only code of the CFOP, the
// one of the note's partner among several, or the user's choice. False only when a choice is abandoned;
// a code chosen before stays written.
bool DefineCodigoContabil(int not_id);

namespace NotaS {

// "Preencher Códigos de Integração Contabil Retroativos": the codes of every confirmed, uncancelled
// note of a period the user gives.
void PreencherCdigosdeIntegraoContabilRetroativos1Click();

// Links a remittance or return for industrialisation to its process (INDUSTRIALIZACAO_PRO): a new one,
// or an open one of the note's person that the user picks or types. True when there is nothing to link,
// the note already has its process, or the link was made; false stops the caller.
bool DefineProcessoNota(int not_id);

// Why a return of `cfop` under operation `CT` from person `p_id` (0: not yet registered) has no open
// process of its kind to close, in words; empty when one is open or the CFOP returns no shipment.
QString RetornoSemProcesso(int p_id, int cfop, int CT);

} // namespace NotaS
