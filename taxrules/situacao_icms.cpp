#include "taxrules/situacao_icms.h"

QStringList OrigensMercadoria() {
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

bool SemIcmsProprio(const QString& cst) {
    static const QStringList situacoes{QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                                       QStringLiteral("50"), QStringLiteral("51")};
    const QString c = cst.trimmed();
    return c.size() == 3 && OrigensMercadoria().contains(c.left(1)) && situacoes.contains(c.mid(1, 2));
}
