#include "taxrules/aliquota_cupom.h"

#include "core/textos.h"

Moeda AliquotaIcmsCodigoCupom(const QString& codigo) {
    const QString c = codigo.trimmed().toUpper();
    if (c.contains(u'S')) return Moeda();
    const QString digitos = SoNumeros(c);
    // A code of digits alone is the rate in hundredths whatever its length ("700": 7 %).
    if (!digitos.isEmpty() && digitos == c) return Moeda(digitos.right(4).toInt()) / Moeda(100);
    return digitos.size() < 4 ? Moeda() : Moeda(digitos.right(4).toInt()) / Moeda(100);
}
