#include "taxbooks/efd_linhas.h"

#include "core/numerosdatas.h"

#include <QLocale>

QString SpedValor(Moeda valor) {
    return FormataMoedaCurta(Arredonda(valor));
}

QString SpedValor(double valor) {
    return FormataMoedaCurta(Arredonda(valor));
}

QString SpedValor4(Moeda valor) {
    return FormataMoedaCurta(valor);
}

QString SpedValor4(double valor) {
    return FormataMoedaCurta(Arredonda4(valor));
}

QString SpedReal(double valor) {
    QString texto = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    if (texto == u"-0") texto = QStringLiteral("0");
    return texto.replace(u'.', u',');
}

QString SpedData(QDate data) {
    return data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QString SpedMes(QDate data) {
    return data.isValid() ? data.toString(QStringLiteral("MMyyyy")) : QString();
}

QString LinhaSped(const QString& registro, const QStringList& campos) {
    QString linha = u'|' + registro + u'|';
    for (const QString& campo : campos)
        linha += campo + u'|';
    return linha;
}

QString RegistroDaLinha(const QString& linha) {
    return linha.mid(1, 4);
}

int PosicaoColecao(const QStringList& colecao, const QString& valor) {
    for (int i = 0; i < colecao.size(); ++i)
        if (colecao[i].compare(valor, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

int AdicionaColecao(QStringList& colecao, const QString& valor) {
    if (const int posicao = PosicaoColecao(colecao, valor)) return posicao;
    colecao << valor;
    return int(colecao.size());
}
