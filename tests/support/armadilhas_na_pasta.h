#pragma once
// What someone with a shell on the workstation could leave where the program reads a file by its name: a
// link to a file that must never be read through it (its "secret") and a named pipe no writer ever comes to.
// The reader of regular files refuses both with these causes.
#include "tests/support/fifo_na_pasta.h"

#include <QDir>
#include <QFile>
#include <QString>

class ArmadilhasNaPasta {
public:
    static constexpr const char* CausaLink =
        "Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido.";
    static constexpr const char* CausaPipe = "O arquivo não é um arquivo comum.";

    // The link at pasta/`nomeLink`, the pipe at pasta/`nomePipe`, the secret at pasta/segredo.txt.
    ArmadilhasNaPasta(const QString& pasta, const QString& nomeLink, const QString& nomePipe)
        : segredo(QDir(pasta).filePath(QStringLiteral("segredo.txt"))), link(QDir(pasta).filePath(nomeLink)),
          pipe(QDir(pasta).filePath(nomePipe)), fifo_(pipe) {
        QFile f(segredo);
        criadas_ = f.open(QIODevice::WriteOnly) && f.write("senha do banco") == 14;
        f.close();
        criadas_ = criadas_ && QFile::link(segredo, link) && fifo_.Criado();
    }
    bool Criadas() const { return criadas_; }
    // A reader had to be released from the pipe: it waited on it.
    bool EsperouPeloPipe() const { return fifo_.Liberou(); }

    const QString segredo, link, pipe;

private:
    FifoNaPasta fifo_;
    bool criadas_ = false;
};
