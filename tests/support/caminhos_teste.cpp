#include "tests/support/caminhos_teste.h"

QString CaminhoFontes(const QString& relativo) {
    return QStringLiteral(ZORB_FONTES "/") + relativo;
}

QString CaminhoSchemasOficiais() {
    return CaminhoFontes(QStringLiteral("dados/schemas"));
}

QString CaminhoPrograma(const QString& nome) {
    return QStringLiteral(ZORB_BINARIOS "/") + nome;
}

QString CaminhoContaChamadas() {
    return QStringLiteral(ZORB_BIBLIOTECA_CONTA_CHAMADAS);
}
