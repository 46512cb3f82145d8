#pragma once
// A column of the current row as the EFD-layout ICMS files write it: as stored, as a text field of the
// bar-separated line (cleaned, trimmed), as money.
#include "core/consulta.h"
#include "core/textos.h"
#include "taxbooks/efd_linhas.h"

inline QString CampoSped(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

// A bar inside a text would shift every later field.
inline QString TextoSped(const TZorbQuery& q, const char* coluna) {
    return LimpaTextoSped(CampoSped(q, coluna)).trimmed();
}

inline QString DinheiroSped(const TZorbQuery& q, const char* coluna) {
    return SpedValor(q.FieldByName(QLatin1String(coluna)).AsFloat());
}
