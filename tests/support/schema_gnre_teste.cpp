#include "tests/support/schema_gnre_teste.h"

#include "platform/caminhos.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFile>

// The batch schema includes the 1.00 group from its own folder, while the package keeps it in the folder of
// version 1: the two are put side by side once.
QString SchemaLoteGnre() {
    static const QString arquivo = [] {
        const QString pasta = QDir(plataforma::PastaTemp()).filePath(QStringLiteral("schemas_gnre"));
        ApagaPastaTeste(pasta);
        QDir().mkpath(pasta);
        const QDir raiz(CaminhoFontes(QStringLiteral("dados/schemas/gnre")));
        for (const QString& f :
             QDir(raiz.filePath(QStringLiteral("v2"))).entryList({QStringLiteral("*.xsd")}))
            QFile::copy(raiz.filePath(QStringLiteral("v2/") + f), QDir(pasta).filePath(f));
        for (const char* f : {"dados_gnre_v1.00.xsd", "tiposBasicoGNRE_v1.00.xsd"})
            QFile::copy(raiz.filePath(QStringLiteral("v1/") + QLatin1String(f)),
                        QDir(pasta).filePath(QLatin1String(f)));
        return QDir(pasta).filePath(QStringLiteral("lote_gnre_v2.00.xsd"));
    }();
    return arquivo;
}
