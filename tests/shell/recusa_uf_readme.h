#pragma once
// The refusal of a company of a state whose notes the program can't issue, as the README's "What it
// doesn't do" quotes it for MG: the screen and the tool are checked against these words, not their own.
#include "tests/support/caminhos_teste.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

// The quoted sentences, UTF-8; empty when the README doesn't quote them.
inline const char* RecusaUFMGDoReadme() {
    static const QByteArray frase = [] {
        QFile readme(CaminhoFontes(QStringLiteral("README.md")));
        if (!readme.open(QIODevice::ReadOnly)) return QByteArray();
        const QString texto = QString::fromUtf8(readme.readAll())
                                  .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("\"(Não é possível emitir notas fiscais a partir de MG\\.[^\"]*)\""))
                .match(texto);
        return m.captured(1).toUtf8();
    }();
    return frase.constData();
}
