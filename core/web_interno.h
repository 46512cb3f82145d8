#pragma once
// What the page-text reader lends to the browser window.
#include <QByteArray>
#include <QString>

// The body as text, in the charset of `tipoConteudo`, else UTF-8 when valid, else Windows-1252.
QString TextoDoCorpo(const QByteArray& corpo, const QByteArray& tipoConteudo);
// A browser would render it as a page (XML replies are shown as their text, tags included).
bool CorpoHtml(const QByteArray& corpo, const QByteArray& tipoConteudo);
