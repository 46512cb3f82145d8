#include "tests/support/criabase_teste.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

ExecucaoCriaBase RodaCriaBase(const QString& programa, const QStringList& argumentos,
                              const QString& pastaExe) {
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("ZORB_PASTA_EXE"));
    if (!pastaExe.isEmpty()) ambiente.insert(QStringLiteral("ZORB_PASTA_EXE"), pastaExe);
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    ExecucaoCriaBase e;
    // It ends when it ends: only a program that never ran is a failure here.
    if (!processo.waitForFinished(-1)) {
        ADD_FAILURE() << "zorb-criabase não rodou: " << processo.errorString().toStdString();
        return e;
    }
    e.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    e.saida = QString::fromUtf8(processo.readAllStandardOutput());
    e.erros = QString::fromUtf8(processo.readAllStandardError());
    return e;
}
