#pragma once
// The ICMS rate a purchase gave as credit, by the supplier's state, as the credit sheets and the ICMS
// audit file work it out; and the suppliers of the company group itself, which give no credit.
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

namespace TdmoB {
struct DadosUltimaCompra;
}

// The dated rule of a purchase's rate, the company's state (UFEmpresa) being the destination: from abroad
// ("EX") or from the company's own state, that state's internal rate for the NCM on the purchase's day
// (its reduced list included); from another state, the imported goods' interstate rate for an imported
// origin (`origem` 1, 2, 3, 8) from 01/01/2013, else the interstate rate between the two states; none
// for a supplier of no known state.
Moeda AliquotaCompraUF(const QString& uf, const QString& ncm, const QDateTime& dataCompra,
                       QChar origem = u'0');
// The ICMS a purchase gave as credit: what its note charged, per unit bought, beside the rate shown.
struct IcmsDaCompra {
    Moeda aliquota;
    Moeda porUnidade;
    // The credit of `quant` units, in cents.
    Moeda Credito(Moeda quant) const;
};
// What the purchase's note charged (its vICMS per unit): nothing where it charged nothing (deferred,
// exempt, suspended), 12,00 of 100,00 where its base was reduced, whatever rate it states; the rate shown
// is the note's, or the one its value gives where it stored none. Where the note is silent (a line whose
// ICMS was never filled) the law's rule: none for a situation that charges none (CST 40, 41, 50, 51, 60),
// else the unit price, less the line's base reduction under CST 20 and 70, at the note's rate, or at the
// dated rule above for its state, date and origin. No purchase, no credit.
IcmsDaCompra IcmsCobradoNaCompra(const TdmoB::DadosUltimaCompra& compra, const QString& ncm);

// True for a supplier of the company group (installation switch "FornecedoresGrupo": tax ids or roots).
bool FornecedorDoGrupo(const QString& cnpj);
// True for the city of the company group's own units (installation setting "CidadeGrupo"), compared
// without accents; an empty setting matches nothing.
bool CidadeDoGrupo(const QString& cidade);
