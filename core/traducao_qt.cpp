#include "core/traducao_qt.h"

#include <QLibraryInfo>
#include <QLocale>

std::unique_ptr<QTranslator> TraducaoQt() {
    auto traducao = std::make_unique<QTranslator>();
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return traducao;
}
