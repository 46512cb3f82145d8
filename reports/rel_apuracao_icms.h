#pragma once
// The ICMS apportionment listing ("Apuração ICMS"): the exit notes of a period split by the computer-goods
// categories of the state incentive, each line with its ICMS, presumed credit and the amount to pay,
// grouped by category with totals and a grand total.
#include <QDate>
#include <QStringList>

// The tree item's report: asks the period (today by default) and shows the listing.
void RelApuracaoIcms();

// The listing of the period, company header included, appended to `linhas`.
void MontaApuracaoIcms(QDate inicio, QDate fim, QStringList& linhas);
