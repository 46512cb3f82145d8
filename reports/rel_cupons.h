#pragma once
// The fiscal-printer coupons of a period: every coupon with its items ("Normal"), one line per sold item
// with its ICMS ("Lista"), both with the open-coupon and total-difference warnings, the product summary
// and the totals per day; and the summary per day, cash register and ICMS rate. They only read.
#include <QDate>
#include <QStringList>

// Tree item "Cupons", version "Normal".
void RelCupons();
// Tree item "Cupons", version "Lista".
void RelCuponsLista();
// Tree item "Cupons Resumo".
void RelCuponsResumo();

// The lines after the company header; `caixa` below 0 takes every cash register.
void MontaCupons(QDate inicio, QDate fim, int caixa, bool lista, QStringList& linhas);
// The summary's whole listing (it has no company header).
void MontaCuponsResumo(QDate inicio, QDate fim, QStringList& linhas);
