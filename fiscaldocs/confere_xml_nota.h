#pragma once
// A note's XML checked before its number is spent: built as it will be sent, with a stand-in signature the
// schema takes (the real one is made at the send), and validated against the NF-e schema in force. What
// the validator says is told in words: each field by its caption in the MOC and where it is filled.
#include <QString>
#include <QStringList>

// The start of the refusal of a note whose XML the schema refused at its send.
inline const QString MsgXmlNaoEnviado =
    QStringLiteral("O XML da nota não passa na validação do schema da NF-e e não foi enviado:\r\r");

// The refusal in words, empty when the note's XML passes (or no schema folder is configured). Meant inside
// the confirmation's transaction, once the number is drawn, so that its refusal gives the number back.
QString FalhaXmlAntesDaNumeracao(int not_id);
// The validator's complaints about a note (`erros`, and beside each the path of the element it names, as
// TUtilNFe::ValidaXML gives them) in words, one a line: the field's caption, what is wrong, where to fill it.
QString ErrosSchemaEmPalavras(const QStringList& erros, const QStringList& caminhos);
