#pragma once
// One table definition in the form the structure upkeep works on.
#include <QString>
#include <QStringList>

struct TEstruturaTabela {
    QString TABELA;
    QString CHAVE;       // empty: no primary key
    QStringList CAMPOS;  // column names in their defined order
    QStringList TIPOS;   // each column's type as written into the DDL
    QStringList VALOR;   // each column's back-fill when added to an existing table; empty: none
    QStringList NOTNULL; // columns besides the key that must be NOT NULL
};
