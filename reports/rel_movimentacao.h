#pragma once
// The movement reports of the report tree: per product the quantities moved by notes, coupons and
// production in a period; the batches that consumed and made one product; and a typed set of notes
// against the components of a typed set of batches. The Monta routines build the lines after the
// company header and answer false when the user abandoned the run. They only read.
#include <QDate>
#include <QString>
#include <QStringList>

void RelMovimentacaoFiscal();
bool MontaMovimentacaoFiscal(QDate inicio, QDate fim, QStringList& linhas);

void RelMovimentacaoFiscalProducao();
// The title line, before the product is chosen.
void TituloMovimentacaoFiscalProducao(QDate inicio, QDate fim, QStringList& linhas);
void MontaMovimentacaoFiscalProducao(QDate inicio, QDate fim, const QString& mat_id, QStringList& linhas);

void RelNotasXLotes();
// `notas` and `lotes`: comma-separated ids as typed; a list that can't be read contributes nothing.
void MontaNotasXLotes(const QString& notas, const QString& lotes, QStringList& linhas);
