#pragma once
// Throw-away databases filled with generated years of data, shared by the timing programs. Rows go in
// one transaction per thousand, as a long-running company's tables grow.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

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

// Runs the registered benchmarks, keeps each one's mean real time per iteration, then unregisters them,
// so that the next database's benchmarks run alone.
void RodaBenchmarks();
// The mean real time of the first benchmark whose name starts with `nome`; 0 when none ran.
double TempoMedio(const char* nome);
// Prints numerador / denominador against its limit; 0 when within it.
int ImprimeRazao(const char* titulo, const char* numerador, const char* denominador, double limite);
