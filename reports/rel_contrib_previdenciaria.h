#pragma once
// The social-security contribution on gross revenue ("Contri. Previdenciária s/ Receita Bruta"): one
// month's gross revenue from notes, coupons and service documents, the retail revenue, the exclusions,
// the base and the contribution at the month's rate of the sale of goods (AliquotaCprb), with the parts
// that make them up. A month without the contribution states "sem contribuição" and 0,00.
#include <QDate>
#include <QStringList>

// The tree item's report: asks the month (the previous one by default) and shows the listing.
void RelContribPrevidenciaria();

// The listing of the month from `inicio` to `fim`, company header included, appended to `linhas`.
void MontaRelContribPrevidenciaria(QDate inicio, QDate fim, QStringList& linhas);
