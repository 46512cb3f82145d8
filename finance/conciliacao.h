#pragma once
// Cash reconciliation: closes the cash ledger of every box at once. Each open movement is stamped with
// the reconciliation's key and locked, and one totals row per box keeps the previous balance, the
// entries, the exits and the new balance, which becomes the base of the box's balance (TdmoB::CX_SALDO).
// Only the newest reconciliation can be undone.
#include "core/moeda.h"

#include <QString>

#include <vector>

namespace Conciliacao {

// One line of "Saldos do Fechamento Selecionado".
struct LinhaSaldo {
    int cx_id = 0;
    QString nome;
    Moeda anterior; // the box's final balance in the reconciliation before
    Moeda entradas, saidas, final;
    // "OK" when anterior + entradas - saidas gives final to the fourth decimal, else "ERRO".
    QString Conferencia() const;
};

struct Totais {
    Moeda anterior, entradas, saidas, final;
};

// The list "Conciliações", in key order.
QString SQLLista();

// The reconciliation before `cxc_id`; 0 when there is none.
int Anterior(int cxc_id);
// The newest reconciliation; 0 when there is none.
int Ultima();

// The totals rows of reconciliation `cxc_id`.
std::vector<LinhaSaldo> Saldos(int cxc_id);
Totais Soma(const std::vector<LinhaSaldo>& linhas);

// "Fazer Conciliação": asks, then writes the reconciliation, stamps every open movement (any day,
// future ones included) and writes every box's totals, active or not, all in one transaction. The new
// key, or 0 when the user declined or the database refused (nothing is left written then).
int Faz();

// "Desfazer Conciliação": administrators only; asks, then reopens the movements of the newest
// reconciliation and deletes it with its totals, in one transaction. True when it was undone.
bool Desfaz();

} // namespace Conciliacao
