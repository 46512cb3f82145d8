#pragma once
// The second data module's start-up: it runs just before the main window of an interactive start and
// needs the tax, note and stock routines, so it lives in the highest of those folders.
#include <QString>

namespace TdmoB {

// The company check, and after a structure upgrade the announcement, the publishing of the executable
// into VADU and the one-time data fixes; the monthly inventory snapshot on every start. False when the
// user refused to repair the company data and the program is to end. A failed statement was shown and
// ends the rest quietly; the start goes on.
bool DataModuleCreate();

// One message per MAT_ID of the obsolete table MATERIAL without a product in MATERIAIS.
void atualiza_materiais();
// mat_cst_ex always "41"; in Bahia the one-digit codes of older versions get their two digits.
void CorrigeCstMateriais();
// The running executable into VADU when VADU's copy is older than DataVersao.
void PublicaExecutavel(const QString& executavel);
// The one-time fixes of a structure upgrade, in their order.
void CorrigeDados();

} // namespace TdmoB
