#pragma once
// The listing window of every text report: the report's lines wrapped into a fixed HTML page in the
// work folder, opened in the desktop's browser.
#include <QString>
#include <QStringList>

namespace TdmoB {

// Appends the three lines of the company band (name, address, print date and user).
void CabecarioEmpresa(QStringList& stl);
// Writes the page to the first c:\tempzorb\rel<n>.htm that doesn't exist (a listing never replaces
// another, of this session or an earlier one) and opens it; returns the file's path, empty after a
// message when it could not be written.
QString TelaRelatorioWeb(const QStringList& stl);
// The writing half of TelaRelatorioWeb: the whole page's lines, no database.
QString GravaPaginaRelatorio(const QStringList& pagina);
// The DANFE renderer keeps no state between printings here, so there is nothing to recreate.
inline void RecriaRVSYS() {}

} // namespace TdmoB
