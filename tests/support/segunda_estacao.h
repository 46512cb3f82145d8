#pragma once
// A second workstation on the test database: a connection and a gateway of its own. `Faz` runs an
// action as that workstation (Bdfb pointing at its gateway) and points Bdfb back at the first.
//
// Interleaving the two ("A reads, B completes, A completes"): AntesDaEscrita runs B's operation when
// A's operation opens its transaction; RoteiroDialogos::Durante runs it while one of A's questions is up.
#include "core/bdfb.h"
#include "tests/support/escrita_aberta.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SegundaEstacao {
public:
    // `maquina`: the computer name it runs under (NomeComputador); empty, the first one's.
    explicit SegundaEstacao(const QString& maquina = {});
    ~SegundaEstacao();
    SegundaEstacao(const SegundaEstacao&) = delete;
    SegundaEstacao& operator=(const SegundaEstacao&) = delete;

    TBdfb& Banco() { return *gateway_; }
    // Runs `acao` as this workstation; Bdfb is the first workstation's again afterwards, also on a throw.
    void Faz(const std::function<void()>& acao);
    // `acao` as this workstation right before the first workstation's next operation writes: it has
    // read what it decided on, and this one completes first.
    void AntesDaEscrita(std::function<void()> acao);
    // `comandos` as another workstation's write right before the first workstation's next operation
    // opens its transaction, and held open (tests/support/escrita_aberta.h) until a statement whose text
    // contains `espera` waits on it, or until Termina: what the first then reads is the state before.
    void AbertaAntesDaEscrita(QStringList comandos, QString espera, bool confirma = true);
    // The held write ended (committed or undone); whether a statement waited on it.
    bool Termina();
    // AtualizaSemEsperar on this workstation's connection.
    bool AtualizaSemEsperar(const QString& comando);

private:
    QSqlDatabase conexao_;
    std::unique_ptr<TBdfb> gateway_;
    QString maquina_;
    std::unique_ptr<EscritaAberta> aberta_;
};

// An update on `conexao` that gives up at once on a row some transaction holds (the program's own
// statements would wait for it): true when it went through and was committed.
bool AtualizaSemEsperar(const QSqlDatabase& conexao, const QString& comando);
