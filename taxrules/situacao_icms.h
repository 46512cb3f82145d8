#pragma once
// The ICMS CST of an item: the goods' origin (Tabela A of the Convênio s/nº de 1970, 0 to 8 since Ajuste
// SINIEF 15/2013) and the tax situation (Tabela B). Every place that asks whether an item bears an ICMS of
// its own asks here, so that no origin is left out of one list and kept in another.
#include <QDate>
#include <QString>
#include <QStringList>

// The origins of Tabela A, "0" to "8".
QStringList OrigensMercadoria();
// 30 (exempt with substitution), 40, 41, 50 (suspended) and 51 (deferred) of any origin: the item bears
// no ICMS of its own, no base and no value.
bool SemIcmsProprio(const QString& cst);

// Bahia suspends the ICMS on goods sent for repair and on their return (RICMS/BA, Decreto 13.780/2012,
// art. 280, I; Decreto 6.284/1997, art. 627, I, before it): their CST is 50, suspended, not 41.
bool SuspensaoConsertoBA(const QString& ufEmpresa, int cfop);
// The inciso of RICMS/BA 2012 (Decreto 13.780/2012, in force from 01/04/2012), art. 280, that suspends the
// ICMS on a shipment and on its return: I for repair and processing to order, IV for an internal
// demonstration, V for an exhibition or fair; empty where none does. Their CST is 50, not 41.
QString IncisoSuspensaoBA(const QString& ufEmpresa, int cfop, QDate dia);
// The municipalities of the Manaus free zone (Decreto-Lei 288/1967: Manaus, Presidente Figueiredo and Rio
// Preto da Eva) and of the free-trade areas Convênio ICMS 52/92 (wording of Convênio ICMS 25/08) gives the
// same benefit, by their IBGE codes. A sale of national goods to a contributor there is exempt (Convênio
// ICMS 65/88), the ICMS given up stated in the note with the buyer's SUFRAMA inscription.
bool MunicipioZonaFrancaOuLivreComercio(int codigoIbge);
// The act of the company's state that exempts, as Convênio ICMS 29/90 allows, the exit of a free sample of
// slight or no commercial value (5.911, 6.911) when its conditions hold: given away with its gratuity
// printed, at most 20 % of the smallest retail package. Empty where no act of ours does.
QString IsencaoAmostraGratis(const QString& ufEmpresa, int cfop, QDate dia);
