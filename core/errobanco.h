#pragma once
// A database failure handed to the caller (a query that can't be opened, a failed backup).
#include <QString>

#include <stdexcept>

// The engine's own text of a failure, with what it means in Portuguese in front where a typed value can
// cause it (the engine speaks English).
inline QString TextoErroMotor(const QString& texto) {
    // The engine's general text names both causes; the detail after it tells which.
    if (texto.contains(QLatin1String("string right truncation")))
        return QStringLiteral("Texto mais longo do que o campo comporta. Nada foi gravado.\r\r") + texto;
    // A character the database's code page lacks comes under the same general text as a number too big.
    if (texto.contains(QLatin1String("Cannot transliterate")) ||
        texto.contains(QLatin1String("Malformed string")))
        return QStringLiteral(
                   "Texto com um caractere que o banco de dados não aceita. Nada foi gravado.\r\r") +
               texto;
    if (texto.contains(QLatin1String("numeric overflow")) || texto.contains(QLatin1String("out of range")))
        return QStringLiteral("Valor numérico acima do que o campo comporta. Nada foi gravado.\r\r") + texto;
    return texto;
}

class ErroBanco : public std::runtime_error {
public:
    explicit ErroBanco(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
    // The database's own message, in Portuguese where the engine gives it so.
    QString Mensagem() const { return QString::fromUtf8(what()); }
};
