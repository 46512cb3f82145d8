#pragma once
// The listing window of every text report: the report's lines wrapped into a fixed HTML page in the
// work folder, opened in the desktop's browser.
#include <QString>
#include <QStringList>

namespace TdmoB {

// Appends the three lines of the company band (name, address, print date and user).
void CabecarioEmpresa(QStringList& stl);
// Writes the page to the first c:\tempzorb\rel<n>.htm not written in this session (a listing never
// replaces one the user may still have open) and opens it; returns the file's path.
QString TelaRelatorioWeb(const QStringList& stl);
// The DANFE renderer keeps no state between printings here, so there is nothing to recreate.
inline void RecriaRVSYS() {}

} // namespace TdmoB
