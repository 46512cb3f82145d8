#include "core/campodata.h"

#include "core/numerosdatas.h"

TCampoData::TCampoData(QWidget* pai) : QLineEdit(pai) {
    setInputMask(QStringLiteral("99/99/9999;_"));
}

void TCampoData::setDate(const QDate& data) {
    setText(data.isValid() ? FormataData(data) : QString());
}

QDate TCampoData::date() const {
    const QDate data = QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
    return data.isValid() && data >= Primeira && data <= Ultima ? data : QDate();
}

QString TCampoData::MensagemDataInvalida(const QString& texto) {
    return QStringLiteral("Data inválida: ") + texto.trimmed() +
           QStringLiteral("\r\rDigite dia, mês e ano (dd/mm/aaaa) entre 01/01/1900 e 31/12/2100.");
}
