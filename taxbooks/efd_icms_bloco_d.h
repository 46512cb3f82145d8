#pragma once
// Block D of the EFD ICMS/IPI file: one D100 with its D190 per transport document taken into the books
// in the month (table CTC); the carriers join the participants.
#include <QString>

class TZorbQuery;
struct ExecucaoSpedFiscal;

void GeraBlocoDFiscal(ExecucaoSpedFiscal& e);

// The D190 of the current CTC row: CST "000" with the truncated rate when base and ICMS are both set,
// "040" and rate 0 otherwise. Shared with the coupon file.
QString LinhaD190Sped(const TZorbQuery& ctc);
