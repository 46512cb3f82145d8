#pragma once
// The authorities' replies, and the notes kept as XML, read from their parsed documents
// (core/documento_xml.h), never by searching their text: a comment, a CDATA text, a name-space prefix, an
// attribute or a group of the same name elsewhere in the document changes nothing that is read.
#include "core/documento_xml.h"

#include <QString>
#include <QStringView>

// The trimmed text of the child `tag` of `e` itself (a reply's own status, not its protocol's); empty when
// there is none or `e` is null.
QString FilhoXML(const ElementoXML* e, QStringView tag);
// The cStat of `e` itself; `semStatus` when it has none or it is not a number.
int CStatXML(const ElementoXML* e, int semStatus = 0);
// "cStat - xMotivo" of `e` itself; empty without a cStat.
QString MensagemXML(const ElementoXML* e);
// The first element named `nome` (any prefix) of the document `xml`, as XML text with the name-spaces it
// uses declared on it: a group of a reply carried into another document. With `primeiroFilho`, that
// element's first child element instead (the result inside an envelope's message). Empty when there is
// none or `xml` is not well-formed.
QString XmlDoElemento(const QString& xml, QStringView nome, bool primeiroFilho = false);
// The same of a document as received: its bytes in the encoding it declares (UTF-8 when it declares none).
QString XmlDoElemento(const QByteArray& xml, QStringView nome, bool primeiroFilho = false);
