#pragma once
// The ICMS CST of an item: the goods' origin (Tabela A of the Convênio s/nº de 1970, 0 to 8 since Ajuste
// SINIEF 15/2013) and the tax situation (Tabela B). Every place that asks whether an item bears an ICMS of
// its own asks here, so that no origin is left out of one list and kept in another.
#include <QString>
#include <QStringList>

// The origins of Tabela A, "0" to "8".
QStringList OrigensMercadoria();
// 30 (exempt with substitution), 40, 41, 50 (suspended) and 51 (deferred) of any origin: the item bears
// no ICMS of its own, no base and no value.
bool SemIcmsProprio(const QString& cst);
