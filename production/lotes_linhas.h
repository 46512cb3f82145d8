#pragma once
// Changes of a lot's material lines: a line's material swapped for another of the same NCM, one line or
// all removed, and every line replaced by a pasted requisition text (components, prices and the serials
// of the products). The lot screen's handlers are in production/frmproducao1_linhas.cpp.
#include <QString>
#include <QStringList>

// Per-company switch: the companies that may still take a line out of a confirmed lot of their own,
// with the operator's code, its component going back to stock.
inline const QString InterruptorRemoveItemLoteConfirmado = QStringLiteral("LoteRemoveItemConfirmado");

// The line gets `mat_id` with nothing reserved; refused (told, false) when the material is already on a
// line of the lot, the lot was confirmed or the line is separated, also when another workstation made it
// so since the screen read it.
bool TrocaMaterialLinha(int lop_id, int ilp_id, const QString& mat_id);
// Before a material is chosen for the swap: the line holds something separated, a fraction too (told,
// true).
bool SeparacaoImpedeTroca(int ilp_id);
// The line deleted from an open lot and the lot's situation brought up to date. False (told) when the lot
// was confirmed meanwhile.
bool RemoveLinhaLote(int lop_id, int ilp_id);
// Every line deleted from an open lot (the lot becomes pending). False (told) for a confirmed lot.
bool RemoveTodasLinhasLote(int lop_id);
// A confirmed lot's line deleted and its whole need back into stock place 1, in one transaction.
bool RemoveLinhaLoteConfirmado(int lop_id, int ilp_id);

// The requisition import: true when `linhas` is a requisition ("Cod." first, more than three lines) and
// the lot's lines and sale price were replaced by it, all in one transaction; `series` gets "R" and the
// serials of its "NS-" lines. A wrong serial count, a bad quantity or price refuses the whole text (told)
// and the lot keeps its lines. Unregistered materials are told and skipped. `quantLote`, when given, gets
// the lot's quantity; an imported lot is open (its claim was part of the import).
bool ImportaRequisicaoLote(int lop_id, const QStringList& linhas, QStringList& series,
                           int* quantLote = nullptr);
