#pragma once
// The states whose companies this program issues notes for: the ICMS rates of a note's item
// (notes/aliquota_item.cpp) are written for theirs alone. The database's maker and the company screen read
// it too, so a company of another state is refused before anything is made for it.
#include <QString>
#include <QStringList>

// "BA", "SE".
const QStringList& UFsEmissoras();
bool UFEmiteNotas(const QString& uf);
// "Não é possível emitir notas fiscais a partir de MG.": what an item's rate shows for such a company.
QString MsgNaoEmiteDaUF(const QString& uf);
// That sentence and which states are served ("Notas fiscais só são emitidas por empresas da BA e de SE."):
// the refusal of such a company wherever it is given.
QString MsgEmpresaUFNaoEmite(const QString& uf);
