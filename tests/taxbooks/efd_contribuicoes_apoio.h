#pragma once
// What the EFD-Contribuições tests share: the accounts of the codes every block looks up, the file read
// back, and the checks every generated file must pass (each line's fields against its register's layout
// for the period, block 9's counts, the M200/M600 sums).
#include "taxbooks/efd_contribuicoes.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

// An account for each pseudo-CFOP (8000 rent, 8001 and 8002 services, 1352 transport, 5102 printers,
// 1252 energy) and for every CFOP of `cfops`, so that no block warns of a missing one. Kept once made.
void ContasContribuicoesTeste(const QList<int>& cfops = {});

// A run of the writers on their own for the month of `inicio`, the head office's, in a month of revenue taxed
// in the country only: a credit is CST 50 (CstDoCreditoPelaReceitaDoMes takes it from the month's revenue).
ExecucaoSpedContribuicoes ExecucaoDoMesTeste(QDate inicio);

QStringList LeArquivoSped(const QString& arquivo);
QString RegistroSped(const QString& linha);
QStringList LinhasDoRegistro(const QStringList& linhas, const QString& registro);
// The field at `posicao` of a line (1 the register, 2 its first field).
QString CampoSped(const QString& linha, int posicao);

// Every line against the layout of `fim`'s period: known register, its field count, closed by "|".
void ConfereLeiauteContribuicoes(const QStringList& linhas, QDate fim);
// Every block's closing count, 0990 included, and block 9.
void ConfereContagensContribuicoes(const QStringList& linhas);
// M200/M600 against what feeds them: the withholdings of F600, the contributions of M210/M610.
void ConfereApuracaoM(const QStringList& linhas);
