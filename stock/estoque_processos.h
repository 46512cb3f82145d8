#pragma once
// Stock held in processes with other parties (industrialisation, repair, consignment and the like):
// the one writer of INDUSTRIALIZACAO and FLUXO_REMESSA, and the availability check of exits.
#include "core/moeda.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace TdmoB {

// Kinds of process (INDUSTRIALIZACAO_PRO.IND_TIPO).
inline constexpr QChar ProcessoPrestacao = u'P';   // another party's goods processed for it
inline constexpr QChar ProcessoContratacao = u'C'; // own goods sent to be processed
inline constexpr QChar ProcessoRemessa = u'R';     // every other remittance family

// Movement types of FLUXO_REMESSA.FLU_TIPO.
inline constexpr int FluxoRemessaManual = 0;
inline constexpr int FluxoRemessaNota = 1;
inline constexpr int FluxoRemessaCancelaNota = 2;
inline constexpr int FluxoRemessaLote = 3;
inline constexpr int FluxoRemessaCancelaLote = 4;
inline constexpr int FluxoRemessaSubstituicao = 5;

// Per-company switch: materials may move between processes of different persons.
inline const QString InterruptorProcessosOutraPessoa = QStringLiteral("ProcessosEntrePessoas");

// Moves `quant` (positive into the process, negative out of it; four decimals) of the material coded
// `mat_id` in process `processo` of person `p_id`; `custo` is the unit cost of an entry. With `cfop` 0
// the process must be of kind `tipo`, otherwise its CFOP must accept `cfop`. A failed check is told
// ("O processo … A operação não foi feita.") and throws AbortaSilencioso, the program goes on; false when the
// writes failed, the row changed on another workstation since it was read or an exit finds less than it takes
// (MsgProcessoSemSaldo): told, nothing moved. Inside the caller's
// transaction a false dooms it. A quantity of 0 moves nothing and records
// a movement row with what the process holds of the material.
bool Movimenta_Est_Indust(int cfop, QChar tipo, int processo, int p_id, const QString& mat_id, Moeda quant,
                          Moeda custo, int flu_tipo, int ndoc);
// The same for quantities and costs computed in floating point (a lot's quantity times a component's):
// both are brought to four decimals first (Arredonda4).
bool Movimenta_Est_Indust(int cfop, QChar tipo, int processo, int p_id, const QString& mat_id, double quant,
                          double custo, int flu_tipo, int ndoc);

// The refusal of a process movement whose row another workstation changed since it was read.
inline const QString MsgProcessoAlterado =
    QStringLiteral("O estoque do processo foi alterado em outra estação. A operação não foi feita.");

// The refusal of an exit beyond what the process holds of the material now: the callers checked it
// held enough, so another workstation moved it since.
QString MsgProcessoSemSaldo(int processo, const QString& mat_id);

// The condition (" and …") that keeps an UPDATE of INDUSTRIALIZACAO_PRO to the process `processo` (a
// number or a column) while it holds nothing and owes no transfer back to it.
QString SoProcessoVazio(const QString& processo);

// True when every quantity of `strQuant` (texts, same positions as the codes of `strMat`) is held by the
// process. A shortfall, or a quantity that can't be read, is shown to the user and gives false; a failed
// consistency check is told and gives false.
bool Checa_Saldo_Indust(int cfop, QChar tipo, int processo, int p_id, const QStringList& strMat,
                        const QStringList& strQuant);

} // namespace TdmoB
