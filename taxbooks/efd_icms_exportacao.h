#pragma once
// The exporter's registers of block 1 of the EFD ICMS/IPI (Guia Prático EFD ICMS/IPI, 1100 and 1105): each
// export declaration whose clearance (averbação) concluded the export in the month, with the export notes
// and items it covers, from the declarations typed on the notes (notes/declaracao_exportacao.h).
#include <QDate>
#include <QString>

struct ExecucaoSpedFiscal;

// The exports the exporter itself states in register 1100, each with its declaration: direct ones (7101,
// 7102, 7105, 7106, under drawback 7127) and a trading company's of goods bought for export (7501).
inline const QString CfopsExportacaoSpedFiscal = QStringLiteral("7101,7102,7105,7106,7127,7501");
// The refusal of a month whose valid export notes have no declaration typed, naming them by model, series
// and number: their 1100 could never be written. Empty when every one has it.
QString RecusaExportacoesSpedFiscal(QDate ini, QDate fim);
// 1100 and its 1105 lines into `e.exportacoes`, their items into the run's 0200 collection.
void ExportacoesSpedFiscal(ExecucaoSpedFiscal& e);
