#pragma once
// The DIFAL of an interstate sale to a final consumer who is no ICMS contributor (EC 87/2015; Convênio
// ICMS 93/2015 and 236/2021; LC 87/1996, art. 13, as LC 190/2022 wrote it): the destination's base, the
// poverty fund and the destination's and origin's shares of the rate difference. The note's XML, its
// sharing row (and so the books) and the sheets all take them from here. Rates are percent.
#include "core/moeda.h"
#include "taxrules/tabela_aliquotas.h"

#include <QDate>
#include <QString>

#include <optional>
#include <span>

// The days a sale to a non-contributor of another state owes the DIFAL: from 01/01/2016 (EC 87/2015)
// through 31/12/2021 (the STF kept the agreements' rule for 2021, RE 1.287.019, Tema 1.093) and again from
// 05/04/2022, ninety days after LC 190/2022 was published on 05/01/2022 (its art. 3º, upheld in ADI 7.066).
bool DifalNaoContribuinteVigente(QDate dia);

// What decides whether a note carries the DIFAL.
struct NotaDifal {
    QString es; // "S" exit, "E" entry
    int modelo = 55;
    int cfop = 0; // the note's CFOP
    QString ie;   // the recipient's state registration, trimmed
    QString uf;   // the recipient's state
    QDate dia;
};
// The one rule the note's XML (ICMSUFDest), its sharing row, C101 and E300 to E316 and the GNRE read: an
// interstate sale (CFOP 6.xxx, idDest 2) to a final consumer without registration, or the return of one
// (an entry of CFOP 2.xxx of a return, finNFe 4), in the other state, on a day the DIFAL is owed. A sale
// in the shop to a consumer of another state (5.xxx) and an NFC-e are internal and carry none (rule 695,
// NT 2015.003); the return carries the group so the sharing paid comes back as the credit of E310 fields
// 06 and 16 (Guia Prático EFD ICMS/IPI, E310; NT 2015.003, group NA01).
bool NotaComDifal(const NotaDifal& n);

// An item's figures the DIFAL is worked out from.
struct EntradaDifal {
    QString uf;    // the destination state
    QDate dia;     // the document's date
    Moeda valor;   // the operation's value, the ICMS base of the origin
    Moeda interna; // the destination's internal rate for the product
    Moeda fcp;     // the destination's poverty-fund points
    // The rate the item was charged at, and the share of it the destination takes off (1, or Ceará's
    // reduced list's).
    Moeda interestadual, fator = Moeda(1);
    double parteDestino = 1; // the destination's share of the difference in the document's year
};

struct Difal {
    bool devido = false; // the internal rate is above the interstate one taken off
    bool baseDupla = false;
    Moeda base;                 // the destination's base (vBCUFDest), to cents
    Moeda fcp, destino, origem; // to cents
};

// Whether the destination `uf` charges the "base dupla" on `dia` by the dated rows of `tabela` (rule
// "difal-base-dupla"): the value less the origin's ICMS, grossed up by the destination's internal rate and
// fund ("por dentro", LC 87/1996 art. 13, § 1º, I), its tax less the origin's. Otherwise the "base única"
// of the agreements: the difference of the rates on the operation's value.
bool DifalBaseDupla(std::span<const LinhaTabelaAliquotas> tabela, const QString& uf, QDate dia);

// The item's DIFAL under the rule given; nothing when the internal rate is not above the interstate one
// the destination takes off.
Difal CalculaDifal(const EntradaDifal& e, bool baseDupla);
// The same under the destination's rule of the document's date (the ICMS table).
Difal CalculaDifal(const EntradaDifal& e);

// The difference of rates a contributor owes its own state `uf` on what it buys from another state for its
// use, consumption or fixed assets (LC 87/1996, art. 12, XV, and art. 13, IX, as LC 190/2022 wrote them;
// rule "difal-adquirente"): whether it is worked out on the base grossed up by the internal rate ("base
// dupla"), on the operation's value, or not at all (none: the state's rule is not entered).
std::optional<bool> DifalAdquirenteBaseDupla(std::span<const LinhaTabelaAliquotas> tabela, const QString& uf,
                                             QDate dia);
// The entries whose CFOP owes it: purchases from another state for use or consumption (2.556) or for the
// fixed assets (2.551). Those of goods under substitution (2.406, 2.407) came with it withheld.
bool CfopComDifalDoAdquirente(int cfop);
// The same as a condition on an item's CFOP column, so that a month's read brings only those items.
QString CfopComDifalDoAdquirenteSQL(const QString& coluna);
// That difference on an item of `valor` (the operation's value) taxed at `interestadual` in the origin and
// `interna` in the buyer's state, to cents; none when the internal rate is not above the interstate one.
Moeda DifalDoAdquirente(Moeda valor, Moeda interna, Moeda interestadual, bool baseDupla);
