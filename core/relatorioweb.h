#pragma once
// The listing window of every text report: the report's lines wrapped into a fixed HTML page in the
// work folder, opened in the desktop's browser.
#include <QString>
#include <QStringList>

namespace TdmoB {

// Appends the three lines of the company band (name, address, print date and user), its stored values
// escaped: the page takes these lines as its own markup.
void CabecarioEmpresa(QStringList& stl);
// Writes the page to the first c:\tempzorb\rel<n>.htm that doesn't exist (a listing never replaces
// another; pages written more than a day ago are removed first, so their numbers serve again) and opens it;
// returns the file's path, empty after a message when it could not be written. The lines are the listing's
// text, shown as they are ("<", "&" and a "<script>" in a stored name included): only the program's own
// markup passes as markup, a line that is a rule ("<hr>", "<br>") or one of a company band made by
// CabecarioEmpresa.
QString TelaRelatorioWeb(const QStringList& stl);
// The writing half of TelaRelatorioWeb: the whole page's lines, no database.
QString GravaPaginaRelatorio(const QStringList& pagina);
// One row of an HTML table (a report saved as a spreadsheet file): each cell is text, escaped so that a
// stored "<" or "&" shows as typed and hides no cell; `abertura` opens each cell ("<td>", "<td><b>"),
// `linha` the row.
QString LinhaTabelaHtml(const QStringList& celulas, const QString& abertura = QStringLiteral("<td>"),
                        const QString& linha = QStringLiteral("<tr>"));
// The DANFE renderer keeps no state between printings here, so there is nothing to recreate.
inline void RecriaRVSYS() {}

} // namespace TdmoB
