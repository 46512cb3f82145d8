#pragma once
// "Relatório Documentos Fiscais": one semicolon line per item of the confirmed exit notes and coupons of a
// period, with the taxes as issued and the PIS/COFINS as simulated, in a file named after the unit. The
// union of the units' files (taxrules/unir_documentos.h) reads field 1 as the date and field 7 as the
// CFOP, and keeps the first file's header.
//
// The units' short names are installation data, in ZORB_INSTALACAO.INI beside the executable:
//
//     [Unidades]
//     12345678000190=MATRIZ
//     12345678000270=FILIAL SE
#include <QDate>
#include <QString>
#include <QStringList>

// The tree's report: the period, the file ("relatorio_<unit>.csv" proposed), then the file.
void CsvDocumentosFiscais();

// "S" for a CPU (NCM 8471.50.10, with or without points), else empty.
QString FlagNcmPPB(const QString& ncm);
// The unit's short name; empty for a tax id the installation does not name.
QString NomeUnidadeDocumentosFiscais(const QString& cnpj);
// The file's lines: the header, the notes' items, the coupons' items.
QStringList MontaCsvDocumentosFiscais(QDate inicio, QDate fim);
