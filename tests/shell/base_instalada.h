#pragma once
// A database made by zorb-criabase, as a new installation gets it, once for the test binary; the start-up
// and logon tests open it as the program does, through ZORB.CS. Checks go through a connection of their own.
#include <QString>
#include <QVariant>

QString CaminhoBaseInstalada();
// The statement in its own automatic transaction; an error fails the test.
void ExecutaNaBase(const QString& comando);
// The first column of the first row; invalid without a row.
QVariant ValorNaBase(const QString& comando);
