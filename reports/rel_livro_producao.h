#pragma once
// The production book of one month: per product of the book its opening balance from the previous
// month's own-goods inventory, every movement of the month (notes, production, consumption as a
// component) in day order with a running balance, and the entry and exit subtotals. It only reads.
#include <QStringList>

// Tree item "Livro de Produção".
void RelLivroProducao();
// The book's lines after the company header.
void MontaLivroProducao(int mes, int ano, QStringList& linhas);
