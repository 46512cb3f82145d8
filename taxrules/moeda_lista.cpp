#include "taxrules/moeda_lista.h"

QString TextoMoedaLista(Moeda valor) {
    QString texto = valor.Texto(4);
    if (texto.contains(u'.')) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.')) texto.chop(1);
    }
    if (texto == QStringLiteral("-0")) texto = QStringLiteral("0");
    return texto.replace(u'.', u',');
}

Moeda MoedaDaLista(const QString& texto) {
    Moeda valor;
    if (!Moeda::DeTexto(texto.trimmed(), valor)) return Moeda();
    return valor;
}

Moeda SomaMoedaLista(const QStringList& lista) {
    Moeda soma;
    for (const QString& entrada : lista)
        soma += MoedaDaLista(entrada);
    return soma;
}
