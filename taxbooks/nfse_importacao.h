#pragma once
// Import of the service invoices the company issued (NFS-e), from the files the municipalities' systems
// export, into the service documents register as provisions with their items. The layout follows the
// company's municipality (CONFIG.PRO_MUNICIPIO):
//     ARACAJU            XML, InfNfse groups, every file of the chosen file's folder
//     FEIRA DE SANTANA   XML, InfNfse groups, the chosen file
//     ILHEUS             XML, Nfse groups with their service lines
//     SALVADOR           CSV, first layout
//     LAURO DE FREITAS   CSV, second layout
// The XML files are read from their parsed tree (a comment or CDATA holds no document), and every
// document of a file must be the company's. Every file is read whole before anything is written: a file
// with a line the layout can't take (a value that is no number or is negative included) is reported
// with that line and nothing is imported. Invoices already registered are skipped.
#include <QString>

enum class LeiauteNfse { Nenhum, InfNfsePasta, InfNfse, XmlNfse, CsvA, CsvB };

LeiauteNfse LeiauteDoMunicipio(const QString& municipio);

// Imports from the chosen file (or its folder); every message is the import's own. Answers the invoices
// written, or -1 when the import was refused.
int ImportaNfse(LeiauteNfse leiaute, const QString& arquivo);
