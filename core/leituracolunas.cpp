#include "core/leituracolunas.h"

#include <QSqlField>

namespace {
constexpr int TipoChar = 452; // SQL_TEXT of the client library; odd codes are the nullable form
}

LeituraColunas::LeituraColunas(const QSqlRecord& registro) {
    ehChar_.reserve(registro.count());
    for (int i = 0; i < registro.count(); ++i)
        ehChar_.push_back((registro.field(i).typeID() & ~1) == TipoChar);
}

QVariant LeituraColunas::Valor(const QSqlQuery& consulta, int i) const {
    QVariant valor = consulta.value(i);
    if (i < Quantidade() && ehChar_[i] && !valor.isNull() && valor.typeId() == QMetaType::QString) {
        if (aparados_.empty()) aparados_.resize(ehChar_.size());
        Aparado& ultimo = aparados_[i];
        const QString texto = valor.toString();
        if (texto != ultimo.lido) {
            qsizetype fim = texto.size();
            while (fim > 0 && texto[fim - 1] == ' ')
                --fim;
            ultimo.lido = texto;
            ultimo.aparado = texto.left(fim);
        }
        valor = ultimo.aparado;
    }
    return valor;
}
