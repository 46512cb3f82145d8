#pragma once
// Statements of the cash-box movements (CAIXA_MOV) and of the transfers that pair two of them
// (CAIXA_TRANSF). Amounts are written as given, dates without their time; every movement written or
// changed records the signed-in user. A failed statement is shown by the gateway and throws
// AbortaSilencioso.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDateTime>
#include <QString>

// With RetornarSQL the statement is handed back for the caller's batch and not run; otherwise it runs
// and the result is empty.
QString CAIXA_MOV_Insert(int CXM_ID, int CX_ID, QChar CXM_TIPO, const QDateTime& CXM_DATA,
                         const QString& CXM_HISTORICO, const QString& CXM_DOC, Moeda CXM_VALOR,
                         bool RetornarSQL);
// An open movement only (no reconciliation, CXC_ID null): one reconciled meanwhile by another
// workstation is left alone, told MsgMovimentoConciliadoAlterar, and false.
bool CAIXA_MOV_Update(int CXM_ID, const QString& CXM_HISTORICO, const QString& CXM_DOC,
                      const QDateTime& CXM_DATA, Moeda CXM_VALOR);
inline const QString MsgMovimentoConciliadoAlterar =
    QStringLiteral("Esse registro não pode ser alterado porque já foi conciliado.");
inline const QString MsgMovimentoConciliadoApagar =
    QStringLiteral("Esse registro não pode ser apagado porque já foi conciliado.");
// Every open movement, of every cash box, is closed into the reconciliation.
void CAIXA_MOV_Fecha(int CXC_ID);
// Handed back, not run: a transfer is deleted with its two movements in one batch. An open movement
// only: the caller checks that it deleted one (TransacaoBanco::Reivindica).
QString CAIXA_MOV_Delete(int CXM_ID);
// The sum of the cash box's open movements; 0 without any, and when the sum can't be read.
Moeda CAIXA_MOV_SaldoAberto(int CX_ID);

void CAIXA_TRANSF_Insert(int CXT_ID, int CXM_ID_O, int CXM_ID_D, const QDateTime& CXT_DH, Moeda CXT_VALOR,
                         const QString& CXT_OBS);
// Handed back, not run: the delete of the transfer `lido` names, once the operation has claimed it as it was
// read (ReivindicaRegistroLido).
QString CAIXA_TRANSF_Delete(const RegistroLido& lido);
