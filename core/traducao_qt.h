#pragma once
// Qt's own texts in Brazilian Portuguese: the standard buttons, the file choosers, the context menus of
// the text fields. They come from Qt's translations folder (Debian package qt6-translations-l10n).
#include <QTranslator>

#include <memory>

// Qt's base catalogue in pt_BR, loaded and ready to install; null when it isn't installed, and then
// Qt's dialogs stay in English.
std::unique_ptr<QTranslator> TraducaoQt();
