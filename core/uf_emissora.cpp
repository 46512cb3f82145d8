#include "core/uf_emissora.h"

const QStringList& UFsEmissoras() {
    static const QStringList ufs{QStringLiteral("BA"), QStringLiteral("SE")};
    return ufs;
}

bool UFEmiteNotas(const QString& uf) {
    return UFsEmissoras().contains(uf.trimmed().toUpper());
}

QString MsgNaoEmiteDaUF(const QString& uf) {
    return QStringLiteral("Não é possível emitir notas fiscais a partir de ") + uf.trimmed() + u'.';
}

QString MsgEmpresaUFNaoEmite(const QString& uf) {
    // Named as the list above holds them.
    return MsgNaoEmiteDaUF(uf) + QStringLiteral(" Notas fiscais só são emitidas por empresas da BA e de SE.");
}
