#pragma once
// The rent rows (SPED_F100, item "ALUGUEL") of a new month, copied from the previous month's with the
// value the user gives for each. Routine of the second data module (see stock/dmob_estoque.h).
#include <QDateTime>

namespace TdmoB {

// `d` is any day of the new month. Asks the value of every rent row dated from the first day of the
// previous month up to the first day of d's month and writes a copy dated on the last day of d's month; a
// row whose prompt is cancelled or gets 0 or less is not copied. A landlord's rent rows already dated
// on that day are replaced one for one (a repeated run never doubles them); all rows in one transaction.
void SpedC_pedeAluguel(const QDateTime& d);

} // namespace TdmoB
