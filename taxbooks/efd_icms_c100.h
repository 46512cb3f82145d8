#pragma once
// Block C of one note of the EFD ICMS/IPI file: C100 with its children C101, C110, C170 and C190,
// feeding the run's collections, the per-state interstate-sharing totals, the substitution flag and
// the warning listing.
#include <QStringList>

struct ExecucaoSpedFiscal;

void GeraC100Fiscal(int not_id, QStringList& blocoC, QStringList& participantes, QStringList& itens,
                    QStringList& naturezas, QStringList& textos, QStringList& ufs, QStringList& difal,
                    QStringList& fcp, bool& st, QStringList& avisos);
void GeraC100Fiscal(int not_id, ExecucaoSpedFiscal& e);
