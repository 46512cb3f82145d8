#include "core/leituracolunas.h"

#include "platform/codepage.h"

#include <QSqlField>
#include <QStringDecoder>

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

namespace {

QString PelaMarca(const QByteArray& bytes, bool& tinhaMarca) {
    tinhaMarca = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    tinhaMarca = false;
    return {};
}

} // namespace

QString TextoDosBytes(const QByteArray& bytes) {
    bool tinhaMarca = false;
    QString texto = PelaMarca(bytes, tinhaMarca);
    if (tinhaMarca) return texto;
    QStringDecoder utf8(QStringDecoder::Utf8);
    texto = utf8(bytes);
    if (utf8.hasError()) return plataforma::DeWin1252(bytes);
    if (texto.startsWith(QChar(0xFEFF))) return texto.mid(1);
    // A mark written into a WIN1252 column arrives transliterated ("ï»¿"): undo it and read again.
    if (texto.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")) ||
        texto.startsWith(QStringLiteral("\u00FF\u00FE")) ||
        texto.startsWith(QStringLiteral("\u00FE\u00FF"))) {
        const QString relido = PelaMarca(plataforma::ParaWin1252(texto), tinhaMarca);
        if (tinhaMarca) return relido;
    }
    return texto;
}
