#pragma once
// Who may give a PIS/COFINS credit: a company of the non-cumulative regime, on what it buys from, or pays
// to, a legal person only.
#include <QDate>
#include <QString>

// The company is under the cumulative regime in the calendar year of `dia` (shell/regime_contribuicoes.h):
// it takes no credit then (Lei 10.637/2002 and 10.833/2003 give credits to the non-cumulative regime alone).
bool EmpresaCumulativaContribuicoes(QDate dia);
// What the user is told when a credit is asked of the cumulative company (`oQue`: "o aluguel").
QString MsgSemCreditoCumulativa(const QString& oQue);

// Whether what is bought from, or paid to, person `p_id` may give a credit: only a legal person's goods,
// services and rent do (Lei 10.637/2002 and 10.833/2003, art. 3º, IV and § 3º); a natural person's none.
bool PessoaDaCreditoContribuicoes(int p_id);
// What the user is told when a credit is asked on a natural person's service or rent (`oQue`: "O serviço
// tomado", "O aluguel pago").
QString MsgSemCreditoPessoaFisica(const QString& oQue);
