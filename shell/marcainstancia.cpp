#include "shell/marcainstancia.h"

#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QFile>

QString ArquivoMarcaInstancia() {
    return plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") + QCoreApplication::applicationName() +
                                     QStringLiteral(".instancia"));
}

void ApagaMarcaInstancia() {
    QFile::remove(ArquivoMarcaInstancia());
}
