#pragma once
// The fiscal movement of every product in a period, with production split by group of manufactured
// product (computers, all-in-ones, notebooks, tablets, motherboards, memories, cabinets, others), saved
// as an HTML table named .xls. On the way it files the company's own products of nine NCM codes into
// their group (MATERIAIS.MAT_TIPO_MOV_FIS); a product already filed is never changed.
#include <QDate>
#include <QStringList>

// Tree item "Movimentação Fiscal Grupos".
void PlanMovimentacaoFiscalGrupos();

// Files the unfiled own products of the nine NCM codes; returns how many it filed.
int ClassificaGruposMovimentacao();
// The file's lines for the period (the filing already done).
QStringList LinhasMovimentacaoFiscalGrupos(QDate inicio, QDate fim);
