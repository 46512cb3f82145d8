#pragma once
// Qt texts shown as text in the failure messages of the tests.
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}
inline void PrintTo(const QStringList& lista, std::ostream* os) {
    *os << '{';
    for (const QString& texto : lista)
        *os << "\n  \"" << texto.toStdString() << '"';
    *os << "\n}";
}
QT_END_NAMESPACE
