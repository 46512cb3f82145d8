#pragma once
// The instalments of a note: its own plan (PARCELANOTA) or else its payment condition's (ITEMFP), the
// down payment first, the rounding remainder on the last instalment. A plan whose every row carries its
// due date and value (a supplier's document's own instalments) is taken as it is.
#include "core/moeda.h"

#include <QDate>
#include <QStringList>

#include <vector>

struct ParcelaNota {
    QDate vencimento;
    Moeda valor;
};

// In order of due date as the plan gives them. A note that does not exist has none.
std::vector<ParcelaNota> ParcelasDaNota(int not_id);

// Appends the due dates (dd/mm/yyyy) and the values (decimal comma, no trailing zeros), one pair per
// instalment.
void ParcelasNota(int not_id, QStringList& datas, QStringList& valores);

// What the note leaves on term: its instalments falling due after the day its plan counts from. What is
// due that day (a cash or PIX sale, a down payment) is paid with the note.
Moeda ParteAPrazoDaNota(int not_id);
