#pragma once
// Union of the branches' fiscal-document CSV files into Uniao_Doc_Fiscais/Resultado.csv beside them.
// Routine of the second data module (see stock/dmob_estoque.h), run from the navigation tree.
#include <QDate>
#include <QString>

namespace TdmoB {

// Asks the period, a file of the folder to join and whether only billing operations go in; then joins.
void Unir_Doc_Fiscais_unidades();

} // namespace TdmoB

// Joins every ".csv" file of `pasta` (not its subfolders) into `pasta`/Uniao_Doc_Fiscais/Resultado.csv:
// the header line of the file listed first, then each file's lines dated from `inicio` to `fim` (field
// 1, dd/mm/yyyy) and, with `soFaturamento`, of a billing CFOP (field 7). Each file is read in UTF-8 when it
// says so (its byte-order mark) or is valid UTF-8, else in the Windows code page. A line without a date, an
// empty file or a file whose first line is a document (no header) refuses the union, naming the file, and
// so does a folder without any ".csv". The result is
// written whole or not at all: a write that fails says why and leaves the earlier result as it was. True when
// the whole folder went in.
bool UneDocumentosFiscais(const QString& pasta, QDate inicio, QDate fim, bool soFaturamento);
