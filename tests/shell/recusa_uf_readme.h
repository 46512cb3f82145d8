#pragma once
// The refusals the fiscal rules beside the README quote (REGRAS-FISCAIS.md, its companies and regimes): of a
// company of a state whose notes the program can't issue (for MG) and of a company under the Simples
// Nacional. The screen and the tool are checked against these words, not their own.
#include "tests/support/caminhos_teste.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

// The quoted text of the fiscal rules that begins with `inicio` (a literal), blanks joined, UTF-8; empty when
// they don't quote it.
inline QByteArray FraseCitadaNoReadme(const QString& inicio) {
    QFile readme(CaminhoFontes(QStringLiteral("REGRAS-FISCAIS.md")));
    if (!readme.open(QIODevice::ReadOnly)) return QByteArray();
    const QString texto = QString::fromUtf8(readme.readAll())
                              .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\"(") + QRegularExpression::escape(inicio) +
                           QStringLiteral("[^\"]*)\""))
            .match(texto);
    return m.captured(1).toUtf8();
}

inline const char* RecusaUFMGDoReadme() {
    static const QByteArray frase =
        FraseCitadaNoReadme(QStringLiteral("Não é possível emitir notas fiscais a partir de MG."));
    return frase.constData();
}

inline const char* RecusaSimplesNacionalDoReadme() {
    static const QByteArray frase =
        FraseCitadaNoReadme(QStringLiteral("Este programa não atende empresas do Simples Nacional"));
    return frase.constData();
}
