#pragma once
// The computer-goods PIS/COFINS exemption of a note's items: how many units of each item are exempt
// (ITEMNS.ITN_IPC_QUANT) under the rule version in force on the note's date, and how many would be under
// the last version (ITN_IPC_QUANT_SIMULADO), to compare the periods when the exemption was suspended.
// Null or 0: no unit exempt; n: n units, each worth ITN_PRVEN. Routines of the second data module.

namespace TdmoB {

// Rewrites ITN_IPC_QUANT of every item of the note. `CFOP_ARMAZENADO` is NOTAS.FIS_CFOP, a CFOP or a
// family code. A date no rule version covers shows "Periodo não definido." and changes nothing.
void aplicar_isencao_PC_periodo(int not_id, int CFOP_ARMAZENADO);
// Rule version 4 into ITN_IPC_QUANT_SIMULADO, whatever the note's operation, customer and date.
void aplicar_isencao_PC_periodo_simulado(int not_id);

} // namespace TdmoB
