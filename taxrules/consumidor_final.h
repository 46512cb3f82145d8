#pragma once
// Whether the buyer of a note is its final consumer: the IPI then enters the ICMS base and the NF-e
// says indFinal 1. The note records the buyer's use (NOTAS.NOT_USO_DEST); while it records none, the
// CFOP tells.
#include <QString>

// NOTAS.NOT_USO_DEST: the goods are for resale or industrialisation, or for the buyer's own use,
// consumption or fixed assets; empty (null): by the CFOP.
inline const QString UsoRevendaIndustrializacao = QStringLiteral("R");
inline const QString UsoConsumoAtivo = QStringLiteral("C");

// The CFOP names goods for the buyer's use, consumption or fixed assets, or a buyer who is not a
// contributor: x.107/x.108, x.406/x.407, x.412/x.413 and x.551 to x.557. Any other (x.101/x.102
// among them) is taken for resale or industrialisation.
bool CfopDeConsumidorFinal(int cfop);

// A buyer without state registration: blank or "ISENTO", as typed in any case.
bool SemInscricaoEstadual(const QString& ie);
// The same, as an SQL condition on a registration column.
QString SemInscricaoEstadualSQL(const QString& coluna);

// A contributor is the final consumer when it buys for its use, consumption or fixed assets, as `uso` says
// or, when `uso` is empty, as the CFOP says; on an entry that contributor is the company itself.
bool ContribuinteConsumidorFinal(const QString& uso, int cfop);

// An NFC-e (model 65) and a buyer without state registration (blank or "ISENTO") are final consumers
// whatever the use; a contributor is one when it buys for its use, consumption or fixed assets, as
// `uso` says or, when `uso` is empty, as the CFOP says.
bool ConsumidorFinal(int modelo, const QString& ie, const QString& uso, int cfop);
