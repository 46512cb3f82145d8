#pragma once
// The marketplace ICMS debit file: the items of a period's transfer notes that carried no ICMS, each with
// the product's last purchase and the ICMS credit of that purchase at the rate of the supplier's state,
// as a semicolon CSV.
#include "core/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The tree item: period (the previous month), file, the CSV written and "Arquivo gerado com sucesso.".
void CsvDebitoIcmsMarketplace();

// The file's lines for the period, header first.
QStringList MontaCsvDebitoIcmsMarketplace(QDate inicio, QDate fim);

// The dated rule of the entry rate (percent) of a purchase from `uf` dated `compra`, for a product of NCM
// `ncm` and NF-e origin `origem` (AliquotaCompraUF); none for an empty state (no purchase found). A
// purchase is credited what its note charged, the rule only where the note is silent (IcmsCobradoNaCompra).
Moeda AliquotaEntradaMarketplace(const QString& uf, const QString& ncm, const QDateTime& compra,
                                 QChar origem = u'0');
