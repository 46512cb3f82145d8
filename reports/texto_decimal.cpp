#include "reports/texto_decimal.h"

QString TextoQuatroCasas(Moeda valor) {
    QString t = valor.Texto(4);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t.replace(u'.', u',');
}
