#pragma once
// Runs the zorb-criabase tool as ./run does: beside its own shipped folders (the test's isolated
// executable folder is not passed on), or with `pastaExe` standing for the executable's folder.
#include <QString>
#include <QStringList>

struct ExecucaoCriaBase {
    int codigo = -1;
    QString saida, erros;
};

ExecucaoCriaBase RodaCriaBase(const QString& programa, const QStringList& argumentos,
                              const QString& pastaExe = {});
