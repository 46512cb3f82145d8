#pragma once
// The ICMS apportionment listing ("Apuração ICMS"): the exit notes of a period split into lines, each with
// the ICMS the note states (what the month's apportionment adds up), the presumed credit and the amount to
// pay, with totals and a grand total. The company of the computer sector's state incentive (Bahia,
// Decreto 4.316/1995) sees the lines by the incentive's goods categories with their presumed credit; any
// other company, one group of its exits without presumed credit.
#include <QDate>
#include <QString>
#include <QStringList>

// The switch of [Interruptores] naming the companies of that incentive.
inline const QString InterruptorIncentivoInformatica = QStringLiteral("IncentivoInformatica");
bool IncentivoInformaticaEmpresa();

// The tree item's report: asks the period (today by default) and shows the listing.
void RelApuracaoIcms();

// The listing of the period, company header included, appended to `linhas`.
void MontaApuracaoIcms(QDate inicio, QDate fim, QStringList& linhas);
