#pragma once
// The audit of the transfers between the group's establishments: the transfer files AT<tax id>.TXT of
// every establishment, gathered from one folder, each exit paired with its entry, values and dates checked
// against the period, the result written as AUDITORIA.CSV in the same folder. No table is touched.
//
// Installation data (ZORB_INSTALACAO.INI beside the executable), the head office first:
//     [AuditoriaTransferencias]
//     Estabelecimentos=12345678000100,12345678000270,...
#include <QString>
#include <QStringList>

#include <functional>

// The establishments of the audit, in order, the head office first.
QStringList EstabelecimentosAuditoria();

// The files the run reads: pasta/AT<tax id>.TXT per establishment.
QStringList ArquivosAuditoria(const QString& pasta, const QStringList& estabelecimentos);

// The whole run on the folder; `ocultaOk` leaves agreeing pairs out; `progresso` gets the position of the
// note taken and of the one searched. False when a check stopped it (told, nothing written).
bool AuditaTransferencias(const QString& pasta, const QStringList& estabelecimentos, bool ocultaOk,
                          const std::function<void(int tomada, int procurada)>& progresso = {});
