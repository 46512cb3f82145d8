#pragma once
// Block E of the EFD ICMS/IPI file: the month's ICMS and IPI apportionment copied from its APURACAO row
// and adjustment registers, the ICMS substitution groups of the month's exit notes and the
// interstate-sharing groups of the per-state totals gathered by the note writer.
#include "core/moeda.h"
#include "taxbooks/efd_icms.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Fills `e.blocoE` (E001 to E990) from `e.apu_id`, the period, IND_ATIV, the ST flag and the per-state
// lists of the run. A revenue code the company's state lacks sets `e.recusa` (see efd_codigos_receita.h).
void GeraBlocoESpedFiscal(ExecucaoSpedFiscal& e);

// The month's E116 lines: the ICMS to pay (000), written also when there is nothing to pay, and the
// special debits on lines of their own, so that the amounts add up to VL_ICMS_RECOLHER plus DEB_ESP as the
// validator wants: of them, `fundoProprio`, the own poverty fund paid apart, under "006" (table 5.4: the ICMS
// of the fund's additional rate), the rest under "090". All fall due on `vencimento`, the ICMS with `codRec`,
// the special debits with `codRecEspeciais` (a fund paid apart has its own; empty: `codRec`); MES_REF from
// 2011 on.
QStringList LinhasObrigacoesE116(const QString& icmsRecolher, const QString& debitosEspeciais, QDate ini,
                                 QDate vencimento, const QString& codRec, const QString& codRecEspeciais = {},
                                 Moeda fundoProprio = {});

// Empty when the E116 amounts of `blocoE` add up to VL_ICMS_RECOLHER plus DEB_ESP of its E110 (or it has
// no E110); otherwise why the file is refused, in words for the user.
QString DivergenciaObrigacoesE116(const QStringList& blocoE);
