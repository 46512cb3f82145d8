#pragma once
// The rows of SPED_F100 (rent and other PIS/COFINS credits) behind the form "Registro F100 - Aluguel e
// Outros Créditos": the next month's rent, a row's new value and the deletion of the latest row. The form
// TfrmSpedF100 only lists the rows and calls these.
#include <QDate>

// "Gerar próximo mês": the latest month's rent rows repeated into the next one with the values asked.
// Answers the date the list should start from (four months before the latest row). With no row yet, the
// first rent is typed (LancaPrimeiroAluguel); an invalid date when nothing was written.
QDate GeraProximoMesAluguel();
// The first rent: asked (default yes), refused for a company of the cumulative regime (no credit), then the
// landlord, the month (open), building or machines, and the value; written with the non-cumulative
// regime's rates, CST 50, the nature of the credit's base 04 or 05 and a domestic origin.
QDate LancaPrimeiroAluguel();
// "Alterar Valor": refused on or before the fiscal lock; asks the new value of the row and writes it with
// its bases and both contributions at the row's own rates. True when written. A row changed or deleted on
// another workstation since it was asked about, or its month closed meanwhile, is told and the operation
// abandoned (AbortaSilencioso), here and on deleting.
bool AlteraValorAluguel(int spe_id);
// "Apagar último registro": refused on or before the fiscal lock, asked (default yes) and deleted. True
// when deleted.
bool ApagaUltimoAluguel(int spe_id);
