#include "tests/support/falha_injetada.h"

#include "tests/support/banco_teste.h"

FalhaNaLinha::FalhaNaLinha(const QString& tabela, int n, const QString& eventos)
    // Firebird names are at most 31 characters.
    : gatilho_((QStringLiteral("TESTE_FALHA_") + tabela.toUpper()).left(31)) {
    // Counted per transaction, so the rows of one operation are numbered from 1.
    const QString contador = QStringLiteral("'") + gatilho_ + u'\'';
    ExecutaTeste(
        QStringLiteral("create or alter trigger ") + gatilho_ + QStringLiteral(" for ") + tabela +
        QStringLiteral(" before ") + eventos +
        QStringLiteral(" as declare n integer; begin n=coalesce(cast(rdb$get_context('USER_TRANSACTION',") +
        contador + QStringLiteral(") as integer),0)+1; rdb$set_context('USER_TRANSACTION',") + contador +
        QStringLiteral(",n); if (n=") + QString::number(n) + QStringLiteral(") then n=1/0; end"));
}

FalhaNaLinha::~FalhaNaLinha() {
    ExecutaTeste(QStringLiteral("drop trigger ") + gatilho_);
}
