#pragma once
// The billing of a period of at most 180 days: the daily listing of returns, NF-e, NFC-e and coupon
// sales (one NFC-e cash point or all), with the documents behind them on request, and the fixed-width
// text file of the same documents. They only read.
#include <QDate>
#include <QStringList>

// Tree item "Faturamento Diário".
void RelFaturamentoDiario();
// Tree item "TXT Fatuamento Período".
void TxtFaturamentoPeriodo();

// The listing's lines after the company header: the day lines and totals, and the three document blocks
// when `detalhar`. `caixa` 0 covers every cash point and the coupons.
void MontaFaturamentoDiario(QDate inicio, QDate fim, int caixa, QStringList& linhas);
void MontaDocumentosFaturamento(QDate inicio, QDate fim, int caixa, QStringList& linhas);
// The text file's lines: its header and one record per document of the period.
QStringList LinhasTxtFaturamento(QDate inicio, QDate fim);
