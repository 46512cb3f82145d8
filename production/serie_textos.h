#pragma once
// The serial routines' messages and listings name a serial or a material between double quotes.
#include <QString>

inline QString EntreAspas(const QString& texto) {
    return u'"' + texto + u'"';
}
