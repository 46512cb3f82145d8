#pragma once
// The ICMS rate a purchase gave as credit, by the supplier's state, as the credit sheets and the ICMS
// audit file work it out; and the suppliers of the company group itself, which give no credit.
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

// 12 from the twenty states of the 12 % rate; from Bahia 12 or 7 for reduced-load goods (`cargaReduzida`)
// bought on or after / before DataInicioMidiaBA, else Bahia's internal rate of the purchase's day (18, 19
// from 22/03/2023, 20,5 from 07/02/2024); 7 from any other state or none.
Moeda AliquotaCompraUF(const QString& uf, bool cargaReduzida, const QDateTime& dataCompra);

// True for a supplier of the company group (installation switch "FornecedoresGrupo": tax ids or roots).
bool FornecedorDoGrupo(const QString& cnpj);
// True for the city of the company group's own units (installation setting "CidadeGrupo"), compared
// without accents; an empty setting matches nothing.
bool CidadeDoGrupo(const QString& cidade);
