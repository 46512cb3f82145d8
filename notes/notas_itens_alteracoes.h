#pragma once
// Changes of single items of a note after they were entered: removal with the note's totals, the
// order of the items and the values an altered item carries back into the entry line.
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <functional>

// Deletes the item and its labels and, when it was the note's last item, the note's IE of the
// substitute; then the PIS/COFINS exemption of the period and `totais`; all in one transaction that first
// claims the note as a quote held by this workstation. A refusal or a failure leaves the note as it was
// (AbortaSilencioso, the user told).
void RemoveItemNota(int not_id, int itn_id, int cfopArmazenado, const std::function<void()>& totais);

// Exchanges the keys of two items of a note (their order), labels included, in one transaction.
// Nothing happens when both keys are the same.
void TrocaOrdemItens(int itn_a, int itn_b);

// An item altered on an export note (or an entry below 5000, or CFOP 7201, 7202, 7553, 7556 to the
// exterior) comes back into the entry without its PIS and COFINS, so entry asks them again.
bool AlteracaoZeraPisCofins(const QString& ufParceiro, int cfopArmazenado);

// The item's CFOP replaced and the note's CFOP text made again from its items; the text written.
QString GravaCfopItem(int not_id, int itn_id, int cfop);

// The note's observations (not printed), upper case and cut to the column; the text written.
QString GravaObservacoesNota(int not_id, const QString& texto);

// The whole note to the stored CFOP `cfop`: a pair code gives the industrialised items (ITN_PM "S") and
// the others their own CFOPs; then FIS_CFOP and the note's CFOP text.
void GravaCfopNota(int not_id, int cfop);
