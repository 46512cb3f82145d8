#pragma once
// Searches for what a person typed. A text the database can't hold is refused before any statement with
// a message that names the text as typed (RecusaTextoBusca), then AbortaSilencioso.
#include <QString>

// `coluna` contains the text anywhere (ContemTextoSQL) or begins with it (ComecaComTextoSQL), as LIKE with
// an ESCAPE clause, so that a % or _ typed is searched as itself.
QString ContemTextoSQL(const QString& coluna, const QString& texto);
QString ComecaComTextoSQL(const QString& coluna, const QString& texto);
// The literal of a searched text (quotes dropped, as TextoSQL), refused as a search and not as a write.
QString TextoBuscaSQL(const QString& texto);
// Why `texto` can't be searched for ("Não é possível localizar ..."); empty when it can.
QString RecusaTextoBusca(const QString& texto);
