#pragma once
// Maintenance of the tax fields of stored notes: the back-fill of old notes' IPI, ICMS, substitution
// and PIS/COFINS fields, the PIS/COFINS of an import declaration's items, the recomputation of a
// period's PIS/COFINS (real and simulated) and the withholding flag of one note. None changes a note's
// situation, number, stock or receivables; each note recomputed is written whole or not at all.
#include <QString>

#include <functional>

namespace NotaS {

// Shows the progress ("not_id 123") where the screen wants it (its caption).
using MostraProgresso = std::function<void(const QString&)>;

// "Preencher campos de impostos das notas antigas".
void PreencheImpostosNotasAntigas();
// "Preencher campos de impostos das notas antigas - Importações": one declaration after another.
void xxxx1Click();
// "Reprocessar PIS e COFINS simulado" (administrator).
void ReprocessarPISeCOFINSsimulado1Click(const MostraProgresso& progresso);
// F5: the PIS/COFINS of a period's notes; the caller has tested the administrator right.
void ReprocessaPisCofinsPeriodo(const MostraProgresso& progresso);
// The statement that sets NOT_VPIS and NOT_VCOFINS (with `simulado`, their simulated twins) of the notes
// `onde` selects (notes as n) to the sums of their items' values.
QString TotaisPisCofins(const QString& onde, bool simulado);

// "Marcar nota com retenção de Pis e Cofins".
void MarcarnotacomretenodePiseCofins1Click(int not_id);

} // namespace NotaS
