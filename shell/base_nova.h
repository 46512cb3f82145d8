#pragma once
// The rows a new database needs before the program can start on it.
#include <QDate>
#include <QString>

// The first administrator of a new database; the password is meant to be changed at the first logon.
inline const QString LoginAdministradorInicial = QStringLiteral("ADMIN");
inline const QString SenhaAdministradorInicial = QStringLiteral("ZORB1");

// Through Bdfb, in one transaction: the company configuration of the given state (its tax id left
// empty, so the first start asks for the company's data), the installation row stamped with
// `versao` and the administrator with every right. False, with nothing written, when it fails.
bool PreencheBaseNova(const QString& uf, QDate versao);
