#pragma once
// The computer-goods PIS/COFINS exemption on fiscal-printer coupons (ECF, ITEM_ECF): the exempt units of
// every coupon item into ITEM_ECF.ICF_IPC_QUANT and, under the last rule version, into
// ICF_IPC_QUANT_SIMULADO, with the meaning of the note columns (see isencao_informatica.h), each unit worth
// ICF_VALOR. Routines of the second data module.

namespace TdmoB {

// Rewrites ICF_IPC_QUANT of every item of the coupon by the version in force on its date; coupons of
// 2016 on also get the simulated count. Shows nothing.
void aplicar_isencao_PC_cupom(int cf_id);
// Rule version 4 into ICF_IPC_QUANT_SIMULADO, whatever the coupon's date.
void aplicar_isencao_PC_cupom_periodo_simulado(int cf_id);

} // namespace TdmoB
