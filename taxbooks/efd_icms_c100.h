#pragma once
// Block C of one note of the EFD ICMS/IPI file: C100 with its children C101, C110, C170 and C190,
// feeding the run's collections, the per-state interstate-sharing totals, the substitution flag and
// the warning listing.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

struct ExecucaoSpedFiscal;

// The notes of `filtro` (a condition on NOTAS, alias n) in date order. With `conferir` each note's header
// is first compared with its items (Nota_VS_Itens: its lines go to the run's warnings, its roundings
// and corrections are written before the note's lines are made). `progresso` gets the notes done. The
// notes are read `lote` at a time: what the walk holds doesn't grow with the month.
void GeraC100Notas(const QString& filtro, ExecucaoSpedFiscal& e, bool conferir,
                   const std::function<void(int)>& progresso = {}, std::size_t lote = 1000);
// One note, as stored.
void GeraC100Fiscal(int not_id, ExecucaoSpedFiscal& e);
// The C100 line of the company's own note `not_id` cancelled, denied or whose number was voided, stated by
// its situation alone (COD_SIT 02, 04 or 05: the situation, the series, the number and, but for a voided
// number, the key), as both EFDs write it; empty for any other note.
QString C100SoSituacaoSped(int not_id, QStringList& avisos);
