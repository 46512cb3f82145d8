#pragma once
// "Relatório Fiscalização ICMS IOS": for an ICMS inspection, one CSV line per item of the period's
// confirmed notes with its ICMS category and credit, the last purchase of the goods of the category
// "Outros", and the credits totalled per category.
#include <QDate>
#include <QString>
#include <QStringList>

// Asks the period (the previous month) and the file, then writes it.
void CsvFiscalizacaoIcms();
QStringList MontaCsvFiscalizacaoIcms(QDate inicio, QDate fim);

// The date of the product's first import as dd/mm/yyyy: its earliest import entry (CFOP 3xxx) that is a
// document (confirmed, neither cancelled, denied nor voided), read from the notes each time; empty when
// the product was never imported. MATERIAIS.MAT_DT_PRIMEIRA_IMPORT, which once kept it, is no longer
// written nor read.
QString DataPrimeiraImportacao(const QString& mat_id);
