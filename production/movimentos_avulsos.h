#pragma once
// The loose movement documents of serial numbers (NSAVULSO): a number, a date, an optional person and a
// remark that loose entries and exits of serials point to. Never deleted.
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDate>
#include <QString>

namespace MovimentosAvulsos {

// 'I' inserts (the number drawn from the generator inside the operation); 'A' changes document `nsa_id`
// as `lido` read it when the screen showed it: one changed or removed on another workstation meanwhile is
// told and nothing is written. A date after the server's today is refused with its message; `p_id` 0 is
// no person. Returns the number written, 0 when refused.
int Grava(QChar op, int nsa_id, QDate data, int p_id, const QString& obs, const RegistroLido& lido = {});

// The operator may add and change documents (administrator or right 58); tells a refused one.
bool PodeAlterar();

} // namespace MovimentosAvulsos
