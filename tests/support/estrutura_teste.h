#pragma once
// For the tests of the structure upkeep: the program's second parameter and developer mode for one
// test, and the statements a run executed, read back from the SQL log.
#include "core/bdfb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Sets the second command-line parameter and developer mode until the end of the scope.
class ModoDaExecucao {
public:
    explicit ModoDaExecucao(const QString& segundoParametro, bool desenvolvedor = false);
    ~ModoDaExecucao();
    ModoDaExecucao(const ModoDaExecucao&) = delete;
    ModoDaExecucao& operator=(const ModoDaExecucao&) = delete;

private:
    QStringList parametros_;
    QByteArray desenvolvedor_;
    bool tinhaDesenvolvedor_;
};

// The SQL log's lines written while `acao` ran on the gateway.
QStringList LogSQLDe(TBdfb& gateway, const std::function<void()>& acao);
// The statements of the log's ExecSQL records, each with its lines joined by "\r".
QStringList ComandosExecutados(const QStringList& log);
// The caption of every record of the log.
QStringList RotulosDoLog(const QStringList& log);

// Drops the table when it exists.
void ApagaTabelaTeste(const QString& nome);
