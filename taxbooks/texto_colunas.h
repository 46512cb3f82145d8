#pragma once
// Fixed-width text files (printer dumps, transfer files) are read by 1-based column ranges.
#include <QString>

// Columns a to b of a line, both included; shorter when the line ends before b.
inline QString ColunasTexto(const QString& linha, int a, int b) {
    return linha.mid(a - 1, b - a + 1);
}
