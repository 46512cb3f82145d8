#pragma once
// The write of a row a list or a question was about, alone in a transaction of its own.
#include "core/transacao_banco.h"

#include <QString>

// `comando` (an update or delete that names the row as it was read) must change at least one row: none
// means another workstation deleted it, or changed what the statement expects of it, meanwhile; `recusa`
// is told and false comes back, nothing written.
bool ReivindicaRegistro(const QString& comando, const QString& recusa = MsgRegistroApagadoOutraEstacao);

inline const QString MsgRegistroMudouOutraEstacao =
    QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado.");
// The same for a change of a row that names the values it was read with: when nothing changed,
// `contaPelaChave` (a count of the row by its key alone) tells whether it was changed
// (MsgRegistroMudouOutraEstacao) or deleted (MsgRegistroApagadoOutraEstacao) meanwhile.
bool ReivindicaRegistroLido(const QString& comando, const QString& contaPelaChave);
