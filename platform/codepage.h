#pragma once
// The 8-bit Windows code page (Windows-1252) of the system's text files.
#include <QByteArray>
#include <QString>

namespace plataforma {

// Characters the code page lacks become '?'.
QByteArray ParaWin1252(const QString& texto);
// The same bytes appended to `destino`, without a copy of their own.
void AnexaWin1252(QByteArray& destino, const QString& texto);
QString DeWin1252(const QByteArray& bytes);

} // namespace plataforma
