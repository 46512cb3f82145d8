#pragma once
// Changes of single items of a note after they were entered: removal with the note's totals, the
// order of the items and the values an altered item carries back into the entry line.
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <functional>

class TransacaoBanco;

// Deletes the item and its labels and, when it was the note's last item, the note's IE of the
// substitute; then the PIS/COFINS exemption of the period and `totais`; all in one transaction that first
// claims the note as a quote held by this workstation. A refusal or a failure leaves the note as it was
// (AbortaSilencioso, the user told).
void RemoveItemNota(int not_id, int itn_id, int cfopArmazenado, const std::function<void()>& totais);

// Exchanges the keys of two items of the note (their order), labels included, in the operation `t` that
// claimed the note; an item no longer the note's undoes it (told). Nothing happens when both keys are the
// same.
void TrocaOrdemItens(TransacaoBanco& t, int not_id, int itn_a, int itn_b);

// An item altered on an export note (or an entry below 5000, or CFOP 7201, 7202, 7553, 7556 to the
// exterior) comes back into the entry without its PIS and COFINS, so entry asks them again.
bool AlteracaoZeraPisCofins(const QString& ufParceiro, int cfopArmazenado);

// In the operation `t` that claimed the note, each of these writes only what was read as it was read
// (`lido`): a change made meanwhile by another workstation, or the document of a confirmed note sent
// meanwhile, undoes the operation and is told.
//
// The item's CFOP `lido` replaced and the note's CFOP text made again from its items; the text written.
QString GravaCfopItem(TransacaoBanco& t, int not_id, int itn_id, int lido, int cfop);

// The note's observations (not printed), upper case and cut to the column; the text written.
QString GravaObservacoesNota(TransacaoBanco& t, int not_id, const QString& lido, const QString& texto);

// The whole note from the stored CFOP `lido` to `cfop`: a pair code gives the industrialised items
// (ITN_PM "S") and the others their own CFOPs; then FIS_CFOP and the note's CFOP text.
void GravaCfopNota(TransacaoBanco& t, int not_id, int lido, int cfop);
