#pragma once
// "Relatório Fiscalização PC": for an inspection of the PIS/COFINS exemption of computer goods, one CSV
// line per item of the period's confirmed exit notes and fiscal-printer coupons, with the exempt and
// taxed shares by the item's second exempt quantity ("C25") and by the rule's one ("Correto").
#include <QDate>
#include <QStringList>

// Asks the period and the file, then writes it.
void CsvFiscalizacaoPisCofins();
QStringList MontaCsvFiscalizacaoPisCofins(QDate inicio, QDate fim);
