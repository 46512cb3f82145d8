#pragma once
// Who pays a note's freight (NOT_FPC_T: "1" the issuer, any other code the recipient, blank no freight)
// as the NF-e's modFrete codes it: "0" issuer (CIF), "1" recipient (FOB), "9" no transport.
#include <QString>

inline QString ModalidadeFrete(const QString& fpcT) {
    const QString pagador = fpcT.trimmed();
    if (pagador.isEmpty()) return QStringLiteral("9");
    return pagador == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
}
