#include "taxrules/moeda_lista.h"

#include "core/numerosdatas.h"

QString TextoMoedaLista(Moeda valor) {
    return FormataMoedaCurta(valor);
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
