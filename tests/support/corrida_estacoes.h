#pragma once
// Workstations racing for real: each one a process of its own (this test binary started again, told its
// role by the environment) with its own connection to the test database through the throw-away server
// (tests/support/com_servidor_firebird). The test, in the parent process, prepares each round, lets every
// workstation run its action at the same instant and checks the database afterwards.
//
// Use:
//   // at namespace scope: what a workstation does with the text the round sent it; the text it returns
//   // goes back to the test (say what happened: the messages it saw, a number, "ok").
//   const bool registrada = RegistraAcaoEstacao("vende", [](int estacao, const QString& pedido) { ... });
//
//   TEST(..., DuasEstacoes...) {
//       CorridaEstacoes corrida("vende", 2);
//       if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
//       for (int r = 0; r < 50 && corrida.NoPrazo(); ++r) {
//           ... prepare the round through the test's own connection (committed) ...
//           const QStringList respostas = corrida.Rodada({"7940", "7941"});
//           ... check ...
//       }
//   }
//
// A workstation's process runs no tests and no preparation of the database: its action sets the globals
// it needs (user, switches) and answers its own dialogs (RespostasEstacao below records them). It keeps
// its connection across rounds; its failures in the action come back as the answer "erro: ...".
//
// A workstation can be made to die in the middle of its action: started with MorteNaChamada(k), the k-th
// call into the Firebird client library made after ArmaMorte() (statements run, commits) kills the process
// with SIGKILL, as a machine switched off would leave its connection. ChamadasDesdeArmar() counts them.
#include "core/dialogos.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A race's time budget: rounds go on until it is spent (the first always runs) and the count that fitted is
// told. Every race of a folder's server run, summed, stays well inside that run's CTest timeout on a
// machine busy with other jobs.
constexpr int PrazoCorridaMs = 60000;

// The budget of rounds that are not one CorridaEstacoes' own: the cases of one race, or a loop that starts
// a workstation to die in each round.
class PrazoRodadas {
public:
    explicit PrazoRodadas(int ms = PrazoCorridaMs) : ms_(ms) { relogio_.start(); }
    bool Continua(int feitas) const { return feitas == 0 || relogio_.elapsed() < ms_; }

private:
    QElapsedTimer relogio_;
    qint64 ms_;
};

using AcaoEstacao = std::function<QString(int estacao, const QString& pedido)>;

// Registers, at static initialisation, what a workstation started for `nome` runs in each round.
bool RegistraAcaoEstacao(const char* nome, AcaoEstacao acao);

// For the test main: true in a workstation's process, which then runs EstacaoCorrida() instead of tests.
bool EhEstacaoCorrida();
int EstacaoCorrida();

class CorridaEstacoes {
public:
    // Starts `estacoes` workstations running the registered action `nome`; `ambiente` adds variables
    // ("NOME=valor") to their environment. Rounds stop being offered after `prazoMs` (NoPrazo).
    CorridaEstacoes(const QString& nome, int estacoes, const QStringList& ambiente = {},
                    int prazoMs = PrazoCorridaMs);
    ~CorridaEstacoes();
    CorridaEstacoes(const CorridaEstacoes&) = delete;
    CorridaEstacoes& operator=(const CorridaEstacoes&) = delete;

    // False without a server (an embedded database is one process's alone) or when a workstation did
    // not start; Motivo says why.
    bool Pronta() const { return motivo_.isEmpty(); }
    QString Motivo() const { return motivo_; }
    // The first round always runs, however long the workstations took to start.
    bool NoPrazo() const { return rodada_ == 0 || relogio_.elapsed() < prazoMs_; }

    // One round: pedidos[i] to workstation i + 1. Each says it waits on the race's one release line (a
    // pipe they all read); once all wait, one write releases them together, whatever the machine's load.
    // The answers in order; "morta" for a workstation whose process ended meanwhile.
    QStringList Rodada(const QStringList& pedidos, int limiteMs = 30000);

    // Of the last round: the token written on the release line, what each workstation read there before
    // running (empty for one that never waited), and the instant (ms since the epoch) it was written.
    QString FichaLargada() const { return QString::number(ficha_); }
    QStringList Largadas() const { return largadas_; }
    qint64 InstanteLargada() const { return instanteLargada_; }

    // The environment entry that makes a workstation die at the k-th client-library call after ArmaMorte.
    static QString MorteNaChamada(int k);

private:
    struct Estacao;
    // The answer of stage `etapa` ("0": connected; "<r>a": waiting on round r's release; "<r>": round r
    // done, with the token it read in `ficha`), "morta" or "sem resposta" after `limiteMs`.
    static QString Resposta(Estacao& e, const QByteArray& etapa, qint64 limiteMs, QString* ficha = nullptr);
    std::vector<std::unique_ptr<Estacao>> estacoes_;
    QString motivo_;
    QElapsedTimer relogio_;
    int prazoMs_;
    int rodada_ = 0;
    int largada_[2] = {-1, -1};
    int ficha_ = 0;
    QStringList largadas_;
    qint64 instanteLargada_ = 0;
};

// After a race's rounds: a busy machine may have fitted fewer than `pedidas` in the time, which is no fault
// (every round that ran was checked), so the count is told, not required; at least one must have run.
void ConfereRodadas(int rodadas, int pedidas, const std::string& nome = {});

// 1..n in an order whose every beginning is spread over the whole range (ends first, then the middles of
// the halves): a budget that ends a loop over a confirmation's calls early still tried its start, its end
// and between.
std::vector<int> OrdemEspalhada(int n);

// Inside a workstation's action: starts counting client-library calls (and arms the death, when the
// process was started with MorteNaChamada). Without the counting library preloaded, does nothing.
void ArmaMorte();
int ChamadasDesdeArmar();

// Dialogs of a workstation: every message acknowledged, every question and prompt answered no or
// cancelled (a race has nobody to ask); all recorded, the others than messages as "<kind>:<text>".
// Installed by the workstation's process; Mensagens() takes what was shown since the last call.
class RespostasEstacao : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override;
    QStringList Mensagens();

private:
    QStringList mensagens_;
};
RespostasEstacao& DialogosEstacao();
