#pragma once
// The partner company's tools of the product registry's menu.
#include <QString>
#include <QStringList>

// The sheet of the partner's products (families named with its prefix) in its column layout; the
// file's path, empty when no sheet was made. With `mostrar` the sheet is opened.
QString GeraPlanilhaParceiro(bool mostrar);

// One code and one import-declaration description per non-blank line of `linhas`, empty when no item
// begins with the partner code followed by " -"; line for line with the input.
void ProcuraCodigosParceiro(const QStringList& linhas, QStringList& codigos, QStringList& descricoes);
