#pragma once
// Reading the columns of an open result the same way in the gateway and the query classes.
#include <QByteArray>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <vector>

class LeituraColunas {
public:
    explicit LeituraColunas(const QSqlRecord& registro);
    int Quantidade() const { return static_cast<int>(ehChar_.size()); }
    // The value of column i of the current row. The driver pads CHAR values to their byte length in
    // UTF8, four times the declared width, so their trailing blanks are dropped.
    QVariant Valor(const QSqlQuery& consulta, int i) const;

private:
    std::vector<bool> ehChar_;
    // Per CHAR column, the last padded value and its trimmed copy: the same short codes come row after
    // row, and each trimming would allocate.
    struct Aparado {
        QString lido, aparado;
    };
    mutable std::vector<Aparado> aparados_;
};
