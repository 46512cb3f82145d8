#pragma once
// The CFOP/product sheets: a period's fiscal movement per CFOP and product (quantity, value, IPI, ICMS,
// ICMS-ST, freight share, total and the split exempt/taxed under the computer-goods PIS/COFINS rule),
// written as an HTML table named .xls. "Total por CFOP/Produto" lets the user pick the CFOPs and closes
// each CFOP with subtotals by kind of recipient; "Rel. CFOP/Produto (Faturamento)" takes the billing
// CFOPs and sorts the rows into eight groups by direction and kind of product.
#include <QDate>
#include <QString>
#include <QStringList>

// The tree items' procedures: period, file, (CFOPs), the sheet written and "Gerado.".
void PlanCfopProdutos();
void PlanCfopProdutosFaturamento();

// The movement sheet of the period for the CFOPs of `cfops` ("5102,6102 "): the whole document.
QStringList MontaPlanCfopProdutos(QDate inicio, QDate fim, const QString& cfops);
// The billing sheet of the period: the whole document.
QStringList MontaPlanCfopProdutosFaturamento(QDate inicio, QDate fim);

// The billing CFOPs, the books' revenue: the sales and exports and the returns of those sales
// (taxrules/cfop_receita.h), "5100,5101,...,2411 ".
QString ListaCfopsFaturamento();

// The branch name of the billing sheet's "Unidade": the first line "cnpj;name" of `tabela` whose tax id
// equals `cnpj`; empty when none does.
QString NomeFilialFaturamento(const QString& cnpj, const QStringList& tabela);
// The installation's branch table, "cnpj;name" lines from [FiliaisFaturamento] of the installation file.
QStringList TabelaFiliaisFaturamento();
