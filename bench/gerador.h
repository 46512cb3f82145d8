#pragma once
// Throw-away databases filled with generated years of data, shared by the timing programs. Rows go in
// one transaction per thousand, as a long-running company's tables grow.
#include "core/dialogos.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

class TBdfb;

// A fresh database with the full structure, made the program's gateway while it lives.
class BancoBench {
public:
    BancoBench();
    ~BancoBench();
    BancoBench(const BancoBench&) = delete;
    BancoBench& operator=(const BancoBench&) = delete;

    bool Valido() const { return valido_; }
    const QString& Caminho() const { return caminho_; }
    QSqlDatabase& Conexao() { return conexao_; }
    // Closes the connection and opens it again: what the engine keeps for the database is given back.
    void Reabre();
    // Makes this database's gateway the program's again, where another one was made after it.
    void Ativa();

private:
    QTemporaryDir pasta_;
    QString caminho_;
    QSqlDatabase conexao_;
    std::unique_ptr<TBdfb> gateway_;
    bool valido_ = false;
};

struct VolumeNotas {
    int notas = 1000;
    int itensPorNota = 5;
    int notasPorDia = 100; // the newest note is today's; older ones go back a day per this many
    QDateTime ultima;      // the newest note's time; invalid: now
};

// Products P000001…, one customer, stock places 1 and 2.
void GeraCadastros(QSqlDatabase& db, int produtos);
// Confirmed, authorised sale notes with their recipient and items, the newest today.
void GeraNotas(QSqlDatabase& db, const VolumeNotas& volume, int produtos);
// Ledger rows spread over the products and places 1 and 2, with the balances they leave.
void GeraFluxo(QSqlDatabase& db, int linhas, int produtos);

// Every message taken as read and kept, so that a run can show what it was told.
class DialogosAnotados : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        mensagens << pedido.texto;
        return RespostaDialogo{};
    }
    QStringList mensagens;
};

// Every timing program runs without a display: the offscreen platform unless the caller chose one.
// Called before the application object is made.
void SemTela();

// The small run of the test suite (ZORB_BENCH_PEQUENO=1): each program runs every benchmark once, on a
// small size, only to show that it still runs; the figures are printed, not judged. A benchmark that
// can't run (its data not made, an error in a run) ends the program with 1 all the same.
bool RodadaPequena();
// `grande` in a timing run, `pequeno` in the small one.
int Tamanho(int grande, int pequeno);

// The timed runs of every benchmark: each is repeated this many times and judged by its median, so that
// one run slowed by a busy machine doesn't decide. Once in the small run.
int Repeticoes();
// `b` repeated Repeticoes() times, timed in milliseconds, each run for at least `segundos` (0: one
// iteration). The small run times one iteration.
benchmark::internal::Benchmark* Repetido(benchmark::internal::Benchmark* b, double segundos = 0);

// Runs the registered benchmarks, keeps the real time per iteration of each of their runs, then
// unregisters them, so that the next database's benchmarks run alone.
void RodaBenchmarks();
// The median real time per iteration over the runs of the benchmark named `nome`; 0 when none ran.
double TempoMediano(const char* nome);
// Prints the median of numerador over the median of denominador against its limit, one line; 0 when
// within it (in the small run, when both ran). 1 whenever a run of any benchmark failed.
int ImprimeRazao(const char* titulo, const char* numerador, const char* denominador, double limite);

// The notes of the month the monthly benchmarks read: 10,000, 200 in the small run.
int NotasMesFiscal();
// The whole program of a benchmark of last month with NotasMesFiscal() notes: `rotina` against `consulta`
// (one plain query of the rows it reads), each repeated, and the median ratio judged against `limite`;
// `preparo` runs once the month is made. The exit code: 0 within the limit.
int RodaMesFiscal(int argc, char** argv, const char* titulo, const char* nome,
                  void (*rotina)(benchmark::State&), void (*consulta)(benchmark::State&), double limite,
                  void (*preparo)() = nullptr);

// One plain query, forward only, every value of every row read: what a routine's own reading of the same
// rows is measured against. The number of values read.
std::size_t LeConsulta(const QString& sql);

// A month of fiscal notes as the monthly files and reports read it: last month, `notas` confirmed sales
// of five items (PIS/COFINS taxed) within its last 28 days, the company and its accountant as the files'
// opening registers need them, and the month's apportionment row.
QDate InicioMesFiscal();
void GeraMesFiscal(BancoBench& banco, int notas);
// The month's confirmed notes joined with their items, with the columns the EFD files write.
QString ConsultaNotasDoMes();
// The same rows counted: the engine reads them and sends nothing back.
QString ContagemNotasDoMes();
