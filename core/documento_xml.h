#pragma once
// An imported XML document as its parser (libxml2) reads it: comments and processing instructions left
// out, character references and CDATA turned into their text, element names local (no namespace
// prefix). Every import takes its fields from this tree, never by searching the file's text, so that a
// tag inside a comment or a CDATA section is no tag.
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

struct ElementoXML {
    QString nome;
    std::vector<std::pair<QString, QString>> atributos;
    QString texto; // the element's own text, without that of its children
    int linha = 0; // the line of the file where the element starts
    std::vector<ElementoXML> filhos;

    QString Atributo(QStringView nome) const;
};

// The document's root; an empty element (no name) when the text is not well-formed XML, with the line
// and the parser's message of the first fault in `erro` when given.
struct ErroXML {
    int linha = 0;
    QString mensagem;
};
ElementoXML LeDocumentoXML(const QString& xml, ErroXML* erro = nullptr);

// The first element named `nome` at or below `e`, in document order; null when none (or `e` is null).
const ElementoXML* ProcuraXML(const ElementoXML* e, QStringView nome);
// The trimmed text of the first element `nome` at or below `e`; empty when there is none.
QString ValorXML(const ElementoXML* e, QStringView nome);
// The trimmed text of the first `tag` inside the first `grupo` at or below `e`.
QString ValorXMLGrupo(const ElementoXML* e, QStringView grupo, QStringView tag);
// Every element named `nome` at or below `e`, in document order.
void TodosXML(const ElementoXML& e, QStringView nome, std::vector<const ElementoXML*>& achados);
