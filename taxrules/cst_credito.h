#pragma once
// The PIS/COFINS CST of a credit (50 to 56): which revenue of the period the credit is tied to. The
// company's revenue of the period as register 0111 of the EFD-Contribuições splits it decides it; every
// line of a credit (items bought, energy, freight, rent, services taken), the check sheet and the company's
// own NF-e (CstCreditoDoMes) take it from here.
#include "core/moeda.h"

#include <QDate>
#include <QString>

#include <functional>

// The period's gross revenue in the three parts that tie a credit.
struct ReceitasDoPeriodo {
    Moeda tributadaMercadoInterno, naoTributadaMercadoInterno, exportacao;
};

// The CST of a credit tied to that revenue (IN RFB 1.009/2010, table 4.3.3; Guia Prático
// EFD-Contribuições): 50 taxed domestic only, 51 non-taxed domestic only, 52 export only, 53 taxed and
// non-taxed domestic, 54 taxed domestic and export, 55 non-taxed domestic and export, 56 all three. A
// period without revenue ties its credits to taxed domestic revenue (50).
QString CstCreditoPelaReceita(const ReceitasDoPeriodo& receitas);
// A credit's CST: "50" to "56".
bool CstDeCredito(const QString& cst);
// A credit's CST tied to more than one kind of revenue ("53" to "56"): the credits are shared among them.
bool CreditosComuns(const QString& cst);
// A stored credit CST becomes the one the period's revenue gives; any other CST stays as stored.
QString CstCreditoDoPeriodo(const QString& cstGuardado, const ReceitasDoPeriodo& receitas);

// The company's own revenue from `ini` to `fim` as the EFD-Contribuições's 0111 splits it, read by the books
// (taxbooks) and installed at start-up; returns the reading it replaces.
using ReceitasDoMesCredito = std::function<ReceitasDoPeriodo(QDate ini, QDate fim)>;
ReceitasDoMesCredito InstalaReceitasDoMesCredito(ReceitasDoMesCredito receitas);
// The lines of a document of `dia`, each stored with its CST, as the document states them: a credit's CST
// (50 to 56) is the one the revenue of the month of `dia` gives (CstCreditoPelaReceita), the CST the
// EFD-Contribuições writes for the same line; any other as stored. The month's revenue is read once, at
// the first credit's line; without the reading installed, every CST as stored.
std::function<QString(const QString& cst)> CstCreditoDoMes(QDate dia);
