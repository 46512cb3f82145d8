#pragma once
// Transfers between two cash boxes (CAIXA_TRANSF): an exit from the origin and an entry into the
// destination, both CAIXA_MOV rows of type "T", written and deleted together. The screen is
// finance/frmcaixamov_trans.h.
#include "core/moeda.h"

#include <QDate>
#include <QString>

namespace CaixaTransferencias {

// The list of transfers from day `inicio`, with both boxes' codes and names.
QString SQLLista(QDate inicio);

// The active boxes offered as origin, and as destination once the origin (`exceto`) is chosen.
QString SQLCaixas(int exceto = 0);

// The history of one side: "TRANF. " + the other box's code + "-" + its name.
QString HistoricoLado(int outro_cx_id);

enum class Foco { Nenhum, Valor, Data };

struct Resultado {
    bool gravado = false;
    Foco foco = Foco::Nenhum;
    int cxt_id = 0;
};

// "Confirmar": the value, the day, both boxes' limits, then the two movements and the transfer row in one
// transaction, so a movement never stands without its transfer.
Resultado Insere(int origem, int destino, QDate dia, const QString& valor, const QString& obs);

// "Apagar", with its question and both limit checks; the row and its two movements go in one transaction.
bool Apaga(int cxt_id);

} // namespace CaixaTransferencias
