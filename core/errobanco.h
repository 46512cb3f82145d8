#pragma once
// A database failure handed to the caller (a query that can't be opened, a failed backup).
#include <QString>

#include <stdexcept>

class ErroBanco : public std::runtime_error {
public:
    explicit ErroBanco(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
    // The database's own message, in Portuguese where the engine gives it so.
    QString Mensagem() const { return QString::fromUtf8(what()); }
};
