#pragma once
// The ICMS rate a purchase gave as credit, by the supplier's state, as the credit sheets and the ICMS
// audit file work it out; and the suppliers of the company group itself, which give no credit.
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

namespace TdmoB {
struct DadosUltimaCompra;
}

// The dated rule of a purchase's rate: goods of an imported origin (`origem` 1, 2, 3, 8) from another state
// the imported goods' interstate rate from 01/01/2013; else 12 from the twenty states of the 12 % rate;
// from Bahia 12 or 7 for reduced-load goods (`cargaReduzida`) bought on or after / before
// DataInicioMidiaBA, else Bahia's internal rate of the purchase's day (18, 19 from 22/03/2023, 20,5 from
// 07/02/2024); from abroad ("EX") the company's own state's internal rate, as the import paid it; 7 from
// any other state or none.
Moeda AliquotaCompraUF(const QString& uf, bool cargaReduzida, const QDateTime& dataCompra,
                       QChar origem = u'0');
// The rate a purchase gave as credit: the rate its note carried where one is stored, else the dated rule
// above for its state, date and origin.
Moeda AliquotaCreditoCompra(const TdmoB::DadosUltimaCompra& compra, bool cargaReduzida);
// Whether the goods of `ncm` were on Bahia's reduced list on the purchase's day (the media headings left it
// on the cut-off date).
bool CargaReduzidaCompra(const QString& ncm, const QString& descricao, const QDateTime& dataCompra);

// True for a supplier of the company group (installation switch "FornecedoresGrupo": tax ids or roots).
bool FornecedorDoGrupo(const QString& cnpj);
// True for the city of the company group's own units (installation setting "CidadeGrupo"), compared
// without accents; an empty setting matches nothing.
bool CidadeDoGrupo(const QString& cidade);
