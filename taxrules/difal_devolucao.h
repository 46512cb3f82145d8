#pragma once
// The return of a sale to a consumer of another state takes back the sharing that sale charged (the return
// "anula todos os efeitos" of the operation it gives back, Convênio ICMS 54/2000; the credit of E310 fields
// 06 and 16 is what the sale's C101 debited): the sale line's figures, worked out at the sale's day, in the
// share of its quantity returned, so that its returns together give back exactly what it charged. The
// note's XML (ICMSUFDest), its sharing row and the sheet ask it.
#include "core/moeda.h"
#include "core/parte_devolvida.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The sale line an entry's item gives back.
struct VendaDevolvida {
    QDateTime dia;        // the sale's
    Moeda base, aliquota; // its ICMS base (ITN_BC_ICMS, of all its lines of the product) and rate
    Moeda quantidade;     // its quantity
    Moeda devolvidaAntes; // of it, what the returns before this item gave back
    Moeda devolvida;      // what this item gives back
    // The share of the sale line's figure `valor` this item gives back.
    Moeda Parte(Moeda valor) const { return ParteDevolvida(valor, quantidade, devolvidaAntes, devolvida); }
};

// The sale the entry's item `itn_id` gives back: its product's lines in the first of the notes the entry
// refers to (by id or access key) that is an exit holding it; none when it refers to none. The returns
// before it are the valid entries of lower key naming that sale, and this entry's items of lower key.
std::optional<VendaDevolvida> VendaDaDevolucao(int itn_id);
