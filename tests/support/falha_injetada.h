#pragma once
// A failure in the middle of an operation: while the object lives, the n-th row that one transaction
// inserts, updates or deletes in `tabela` fails (a division by zero in a trigger of the test).
#include <QString>

class FalhaNaLinha {
public:
    FalhaNaLinha(const QString& tabela, int n,
                 const QString& eventos = QStringLiteral("insert or update or delete"));
    ~FalhaNaLinha();
    FalhaNaLinha(const FalhaNaLinha&) = delete;
    FalhaNaLinha& operator=(const FalhaNaLinha&) = delete;

private:
    QString gatilho_;
};
