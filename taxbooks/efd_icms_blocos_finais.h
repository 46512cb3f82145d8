#pragma once
// Blocks B, G, H, K and 1 of the EFD ICMS/IPI file: the openings and closings of the blocks the company
// has no data for, the yearly inventory of 31 December in the February file, the month-end stock of an
// industrial establishment in block K (with the month's own production in the book that has it) and
// block 1.
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_exportacao.h"

#include <QDate>
#include <QString>

// The branch of the group that writes its month's stock in block K from 2018.
inline const QString InterruptorBlocoKSpedFiscal = QStringLiteral("SpedFiscalBlocoK");

// H010 lines of the inventory of 31 December of the previous year into `e.inventario`; its products
// and owners join the run's collections.
void InventarioSpedFiscal(ExecucaoSpedFiscal& e);
// Whether the month's block K has data (its stock, and the production where the company's book has it):
// an industrial establishment (or one equal to it, IND_ATIV 0) or one named in [BlocoK] (a wholesaler of
// CNAE groups 462 to 469, "restrito") from January 2019 on, when the law (Ajuste SINIEF 2/2009 as Ajuste
// SINIEF 25/2016 left it) requires it of every one; the branch of the switch from 2018.
bool BlocoKComMovimento(QDate ini, const QString& indAtiv, const QString& cnpj);
// The book a company keeps in block K (Ajuste SINIEF 2/2009, cl. 3ª § 7º): only the stock balances (K200
// and K280; "restrito" in [BlocoK] names a wholesaler's) unless the installation file names its
// establishment in [BlocoK] as "completo" (the complete
// book the law asks, from 2019 to 2022 by CNAE division, of companies of R$ 300 million a year) or, from
// the 2023 layout on, "simplificado" (K010's simplified layout, taken instead of the complete one).
enum class LeiauteBlocoK { Restrito, Simplificado, Completo };
LeiauteBlocoK LeiauteBlocoKDaEmpresa(QDate ini, const QString& cnpj);
// What the EFD screen tells of block K for the company: whether it is made and where that is set.
QString AvisoBlocoK(QDate ini);
// K001 to K990 into `e.blocoK` (nothing before 2016).
void GeraBlocoKSpedFiscal(ExecucaoSpedFiscal& e);
// Appends block B to the file (from 2019 on).
void GeraBlocoBSpedFiscal(ExecucaoSpedFiscal& e);
// Appends blocks G, H, K and 1 to the file.
void GeraBlocosGHK1SpedFiscal(ExecucaoSpedFiscal& e);
