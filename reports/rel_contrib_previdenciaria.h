#pragma once
// The social-security contribution on gross revenue ("Contri. Previdenciária s/ Receita Bruta"): one
// month's gross revenue from notes, coupons and service documents, the retail revenue, the exclusions,
// the base and the contribution at the month's rate of the company's activity (AliquotaCprb), the IT
// services out of the base at their own rate as block P takes them (CprbSpedContribuicoes), with the parts
// that make them up. A month without the contribution for that activity, or a company whose activity
// isn't set, states "sem contribuição" and 0,00.
#include <QDate>
#include <QStringList>

// The company's activity subject to the contribution: [CPRB] of ZORB_INSTALACAO.INI by its tax id or
// root (shell/instalacao.h), a code of AliquotaCprb ("00000025" IT services, a maker's NCM such as
// "85444900"); empty when not set.
QString AtividadeCprbEmpresa();

// The tree item's report: asks the month (the previous one by default) and shows the listing.
void RelContribPrevidenciaria();

// The listing of the month from `inicio` to `fim`, company header included, appended to `linhas`.
void MontaRelContribPrevidenciaria(QDate inicio, QDate fim, QStringList& linhas);
