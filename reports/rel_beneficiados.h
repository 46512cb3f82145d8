#pragma once
// "Venda Produtos Beneficiados": the ICMS credit drawn from sales of tax-benefited products
// (MAT_BENEFICIO "S") in a period, per document or per item, notes first and then coupons.
#include <QDate>
#include <QStringList>

// The tree's reports: the period (last month by default), then the listing window.
void RelBeneficiadosDocumento();
void RelBeneficiadosItem();

// The listings of the period, company header included.
QStringList MontaRelBeneficiadosDocumento(QDate inicio, QDate fim);
QStringList MontaRelBeneficiadosItem(QDate inicio, QDate fim);
