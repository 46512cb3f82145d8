#pragma once
// The parts of the backup and of the auto-backup alert that need no screen: the file name, the bzip2
// compression, the disk rule and the alert's clock rule.
#include <QDateTime>
#include <QString>

#include <functional>

// "BK_" + title + "_" + yyyymmdd_hhmm, without extension.
QString NomeArquivoBackup(const QString& titulo, const QDateTime& momento);

// Whether the Firebird server of this machine, run as its own user (firebird), can write in `pasta` and
// search every folder above it. A server asked to write where it can't stops answering every workstation.
bool ServidorAlcancaPasta(const QString& pasta);

// Removes what interrupted backups left in the work folder: copies ("BK_*.nbk", "BK_*.bz2", which hold
// every password of the database) and files never completed ("*.parcial"), links among them.
void RemoveSobrasBackup(const QString& pastaTrabalho);

// Compresses `origem` into `destino` with bzip2, 900 kB blocks; `progresso` gets the bytes read and the
// total. `destino` is created here, of mode 0600: a name that exists (a link above all) is refused. False on
// any failure, the cause kept for CausaFalhaGravacao, and then `destino` is removed.
bool CompactaBZ2(const QString& origem, const QString& destino,
                 const std::function<void(qint64 lidos, qint64 total)>& progresso = {});

// The backup would stay on the database's own disk: a Windows path on drive C, or a folder on the same
// device as a local database file.
bool BackupNoProprioDisco(const QString& pasta, const QString& banco);

// The automatic backups stopped: a last run known and more than two hours before `agora`.
bool AutoBackupParado(const QDateTime& agora, const QDateTime& ultimo);

// Where the alert goes: the maker's support address, ";", the company's list, all lower-cased.
QString DestinatariosAutoBK(const QString& suporte, const QString& emailsEmpresa);

// The alert's HTML body.
QString CorpoEmailAutoBK(const QString& razaoSocial, const QString& cnpj, const QDateTime& agora,
                         const QString& usuario);
