#pragma once
// The cancellation's messages that tests show as the screen does.
#include <QString>

// Cancelling a note the authority never received voids its number; that voiding refused: what happened
// and what to do.
inline const QString MsgCancelamentoSemNotaNaSefaz = QStringLiteral(
    "A SEFAZ não recebeu esta nota, por isso ela não tem o que cancelar lá: o cancelamento de uma nota que "
    "não chegou à SEFAZ é feito inutilizando o seu número, e a inutilização foi recusada pelo motivo "
    "mostrado antes.\r\rA nota não foi cancelada e continua como estava. Corrija o motivo da recusa (ou "
    "aguarde a SEFAZ voltar, se ela não respondeu) e cancele a nota de novo; se a nota ainda deve valer, "
    "transmita-a em vez de cancelá-la.");
