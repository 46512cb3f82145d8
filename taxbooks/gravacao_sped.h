#pragma once
// The monthly EFD files written as they are made, so that what the run holds doesn't grow with the
// month: the file goes line by line to its temporary beside the destination, and block C, which follows
// block 0 in the file but is made before it, waits in a scratch file meanwhile. CR LF line ends,
// Windows-1252, as SalvaListaArquivo writes a list.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// How many lines of each register a file holds, the registers in order of first appearance: block 9.
class ContagemRegistros {
public:
    void Conta(const QString& linha);
    // Another part's counts, its lines coming after the ones counted here.
    void Junta(const ContagemRegistros& outra);
    const QStringList& Registros() const { return registros_; }
    int Quantidade(const QString& registro) const { return contagem_.value(registro); }

private:
    QStringList registros_;
    QHash<QString, int> contagem_;
};

// Block 9 (9001 to 9999) of a file whose `linhas` lines so far are counted in `contagem`.
QStringList LinhasBloco9(ContagemRegistros contagem, qint64 linhas);

// Lines put aside in a scratch file beside the destination until the file reaches them.
class LinhasGuardadas {
public:
    explicit LinhasGuardadas(const QString& arquivo);
    ~LinhasGuardadas();
    LinhasGuardadas(const LinhasGuardadas&) = delete;
    LinhasGuardadas& operator=(const LinhasGuardadas&) = delete;

    // Moves the lines out of memory (the list is emptied, also after a failure).
    void Guarda(QStringList& linhas);
    // The same once a walk has made a few thousand: each write to the scratch file is a sizeable one.
    void GuardaAcumuladas(QStringList& linhas) {
        if (linhas.size() >= 4096) Guarda(linhas);
    }
    qint64 Quantidade() const { return quantidade_; }
    const ContagemRegistros& Contagem() const { return contagem_; }
    // The errno of the first failure, 0 while none.
    int Erro() const { return erro_; }
    int Descritor() const { return fd_; }

private:
    int fd_ = -1;
    int erro_ = 0;
    qint64 quantidade_ = 0;
    ContagemRegistros contagem_;
};

// The file itself, written in order and put in place whole by Conclui; a run that ends without it
// leaves no temporary.
class GravacaoSped {
public:
    explicit GravacaoSped(const QString& arquivo);
    ~GravacaoSped();
    GravacaoSped(const GravacaoSped&) = delete;
    GravacaoSped& operator=(const GravacaoSped&) = delete;

    void Escreve(const QString& linha);
    void Escreve(const QStringList& linhas);
    // The lines put aside, at this point of the file.
    void Escreve(const LinhasGuardadas& guardadas);
    // A block between its opening and its closing count: the lines put aside, then `linhas`.
    void EscreveBloco(const QString& bloco, const LinhasGuardadas* guardadas, const QStringList& linhas);
    // Block 9, then the file flushed and renamed to its name. False, with the cause kept for
    // CausaFalhaGravacao, when anything of it failed.
    bool Conclui();

private:
    void Descarrega();

    QString arquivo_, temporario_;
    int fd_ = -1;
    int erro_ = 0;
    qint64 linhas_ = 0;
    QByteArray pendente_;
    ContagemRegistros contagem_;
};
