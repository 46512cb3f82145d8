#pragma once
// Small helpers the lot routines share.
#include <QString>

// A key or count as it goes into SQL.
inline QString Num(qint64 n) {
    return QString::number(n);
}
