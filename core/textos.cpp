#include "core/textos.h"

QString SoNumeros(const QString& texto) {
    QString numeros;
    for (QChar c : texto)
        if (c >= '0' && c <= '9') numeros += c;
    return numeros;
}
