#pragma once
// The main window's rules, apart from the window so that they can be checked for any moment.
#include <QColor>
#include <QDateTime>
#include <QSize>
#include <QString>

// Backup-age rule at activation: more than two days since the last backup locks the session; exactly
// two does not. No backup (an invalid moment) counts as older.
bool BackupAtrasado(const QDateTime& agora, const QDateTime& ultimoBackup);
// What the lock says: that the system is locked, where the copy goes (`pasta`, the last backup's folder,
// when known) and that one backup today lifts it; on a client copy, that the copy is made on the server.
QString MensagemBackupAtrasado(bool servidor, const QString& pasta);

// Closing at `agora` calls for a new backup: after 17:30 of the day, or more than three days after the
// last backup (or with none); still not when the last one is at most 0.8 day old.
bool BackupPedidoAoFechar(const QDateTime& agora, const QDateTime& ultimoBackup);

// The last backup as the messages name it: "Ultimo backup: " and its moment as stored, or that none was
// made. A new database counts as backed up when made (its first start isn't locked), yet holds no backup:
// only a backup records the folder (`pasta`, K_CAMINHO_BK) it went to.
QString TextoUltimoBackup(const QString& carimbo, const QString& pasta);

// NBK or NBK.TXT beside the executable waives the backup-age rule on this installation.
bool BackupDispensado();

// Below 1024 x 720 the screen can't show the program's windows whole.
bool ResolucaoInsuficiente(const QSize& tela);

// The clock line: weekday, dd/mm/yyyy hh:mm.
QString TextoRelogio(const QDateTime& momento);

// A colour as the KERNEL columns keep it (blue, green, red from the high byte down).
QColor CorGravada(int bgr);
