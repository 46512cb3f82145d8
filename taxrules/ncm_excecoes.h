#pragma once
// The NCM lists of the states that grant a reduced internal ICMS rate to computer, telecom and
// electronic goods (see aliquotas_icms.h). Each predicate keeps the digits of `ncm` and is true when
// they equal one of its whole codes or begin with one of its prefixes. Fixed lists: a change of
// legislation is a new list. Routines of the second data module (see stock/dmob_estoque.h).
#include <QString>

namespace TdmoB {

// Ceará: 7 % with the DIFAL base factor 0.3889.
bool NcmListaCE(const QString& ncm);
// Federal District: 12 % (mobile phones excepted).
bool NcmListaDF(const QString& ncm);
// Mobile phones: kept out of the DF list and of the PPB rates of RJ and SP.
bool NcmCelular(const QString& ncm);
// Goiás: 7 %.
bool NcmListaGO(const QString& ncm);
// Maranhão: 12 %.
bool NcmListaMA(const QString& ncm);
// Minas Gerais: 7 % for PPB products.
bool NcmListaMG(const QString& ncm);
// Paraíba: 7 %.
bool NcmListaPB(const QString& ncm);
// Pernambuco: 7.41 %.
bool NcmListaPE7(const QString& ncm);
// Pernambuco: 12.7 %.
bool NcmListaPE12(const QString& ncm);
// Piauí: 12 %.
bool NcmListaPI(const QString& ncm);
// Santa Catarina: 12 %.
bool NcmListaSC(const QString& ncm);
// São Paulo: 12 %.
bool NcmListaSP(const QString& ncm);

} // namespace TdmoB
