#pragma once
// The PIS/COFINS situation the law gives some goods' sale whatever the operation (monophase resale,
// substitution, zero rate, exemption, no incidence, suspension: Leis 10.637/2002 and 10.833/2003, Lei
// 10.925/2004 and others), kept by the product registry (MATERIAIS.MAT_CST_PIS_COFINS, MAT_NAT_REC), with
// the nature of its revenue of the Guia Prático da EFD-Contribuições tables 4.3.10 to 4.3.16 (M410/M810).
#include <QString>
#include <QStringList>

// The situations a product may keep, code and the words of tables 4.3.3/4.3.4, in the order a screen lists
// them; the first, empty, is the operation's own.
struct SituacaoPisCofinsProduto {
    const char* cst;
    const char* texto;
};
const QList<SituacaoPisCofinsProduto>& SituacoesPisCofinsProduto();

// The CST of an item: on a taxed sale (its CFOP gives 01) the product's; on an entry with credit (50 to 56:
// a purchase or a sale's return) the acquisition without credit of the same kind (table 4.3.3: 70 to 75),
// no contribution having been paid on the goods (Lei 10.637/2002 art. 3º I b, VIII and §2º II); else the
// operation's, as other exits (exports 08, others 49) keep theirs.
QString CstPisCofinsDoItem(const QString& cstDaOperacao, const QString& cstDoProduto);

// Why the registry can't keep the pair, in words; empty when it can.
QString RecusaSituacaoPisCofinsProduto(const QString& cst, const QString& natureza);
