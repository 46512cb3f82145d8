#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

bool CaminhoSeguro(const QString& pasta) {
    const bool seguro = !pasta.trimmed().isEmpty() && QDir::isAbsolutePath(pasta) &&
                        QDir::cleanPath(pasta) != QLatin1String("/");
    if (!seguro) ADD_FAILURE() << "Limpeza recusada para o caminho \"" << pasta.toStdString() << "\"";
    return seguro;
}

} // namespace

bool ApagaPastaTeste(const QString& pasta) {
    if (!CaminhoSeguro(pasta)) return false;
    if (!QFileInfo::exists(pasta)) return true;
    return QDir(pasta).removeRecursively();
}

bool ApagaPastaVaziaTeste(const QString& pasta) {
    return CaminhoSeguro(pasta) && QDir().rmdir(pasta);
}
