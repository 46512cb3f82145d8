#pragma once
// Who withheld PIS/COFINS at source from the company: the nature the EFD-Contribuições states for each
// paying source (Guia Prático da EFD-Contribuições, F600 field 02 and 1300/1700 field 02), kept on the
// person that pays (CLIENTE.P_NAT_RET).
#include <QDate>
#include <QString>

#include <span>

struct NaturezaRetencaoFonte {
    const char* codigo;
    const char* descricao; // the table's words
    const char* lei;       // the act that makes this payer withhold
};

// The table of F600 field 02, in its order; CLIENTE.P_NAT_RET keeps a code of it, or none when not stated.
std::span<const NaturezaRetencaoFonte> NaturezasRetencaoFonte();
// The entry of `codigo`; nullptr when the code is none of the table's.
const NaturezaRetencaoFonte* NaturezaRetencao(const QString& codigo);

// The code 1300/1700 state for a withholding of nature `codigo` (F600's) in the month of `mes`: from
// January 2014, on revenue of the cumulative regime earned by a company of the lucro real, 51 to 55 and 59
// (Guia Prático da EFD-Contribuições, 1300 field 02; Lei 10.637/2002 art. 8º, Lei 10.833/2003 art. 10);
// otherwise the F600 code itself.
QString NaturezaRetencaoControle(const QString& codigo, bool cumulativaNoLucroReal, QDate mes);

// What the EFD-Contribuições says when a customer who withheld has no nature stated.
QString MsgSemNaturezaRetencao(int p_id, const QString& nome);
