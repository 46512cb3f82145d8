#pragma once
// An older database whose structure upkeep left a unique key out, because its rows already repeated
// it: the key is gone for one scope, and made again at its end, after `limpa` removed the repeats.
// Only for test binaries that link the shell folder, which holds the keys.
#include "shell/chaves_indices.h"
#include "tests/support/banco_teste.h"

#include <QString>

#include <utility>

class SemChaveUnica {
public:
    SemChaveUnica(const char* nome, QString limpa) : nome_(QLatin1String(nome)), limpa_(std::move(limpa)) {
        ExecutaTeste(QStringLiteral("drop index ") + nome_);
    }
    ~SemChaveUnica() {
        ExecutaTeste(limpa_);
        for (std::size_t i = 0; i < QuantidadeUnicasDefinidas; ++i)
            if (nome_ == QLatin1String(UnicasDefinidas[i].nome))
                ExecutaTeste(QString::fromUtf8(UnicasDefinidas[i].comando).replace(u'"', u'\''));
    }
    SemChaveUnica(const SemChaveUnica&) = delete;
    SemChaveUnica& operator=(const SemChaveUnica&) = delete;

private:
    QString nome_;
    QString limpa_;
};
