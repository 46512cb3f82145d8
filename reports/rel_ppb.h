#pragma once
// The PPB cost listing ("PPB"): the computers (NCM 8471.50.10) sold and returned in a period, each item
// with its ICMS and the cost of the components made under the basic production process (MAT_PPB "S")
// of the batch it came from, sales and returns with their totals, and the components consumed.
#include <QDate>
#include <QStringList>

// The tree item's report: asks the period (the last 30 days by default) and shows the listing.
void RelPPB();

// The listing of the period, company header included, appended to `linhas`. False, with the message
// shown, when a PPB component has neither a last cost nor an average cost; `linhas` is then left
// incomplete and must not be shown.
bool MontaRelPPB(QDate inicio, QDate fim, QStringList& linhas);
