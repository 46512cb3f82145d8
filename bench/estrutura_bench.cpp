// The structure upkeep of an up-to-date database against one read of the column catalogue: every start
// with a new version pays the first, so it has to stay within a few catalogue reads.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

void Upkeep(benchmark::State& estado) {
    for (auto _ : estado)
        EstruturaBD();
}

void CatalogueRead(benchmark::State& estado) {
    for (auto _ : estado)
        Bdfb->Carrega_Campos();
}

BENCHMARK(Upkeep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CatalogueRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's mean real time per iteration for the ratio.
class Relatorio : public benchmark::ConsoleReporter {
public:
    double upkeep = 0, leitura = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const double cada = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (r.benchmark_name().starts_with("Upkeep")) upkeep = cada;
            if (r.benchmark_name().starts_with("CatalogueRead")) leitura = cada;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir pasta;
    if (!pasta.isValid()) return 1;
    const QString caminho = pasta.filePath(QStringLiteral("bench.fdb"));
    const QString usuario = QStringLiteral("SYSDBA"), senha = QStringLiteral("masterkey");
    QString erro;
    if (!CriaBancoFirebird(caminho, usuario, senha, erro)) {
        std::fprintf(stderr, "Database not created: %s\n", qPrintable(erro));
        return 1;
    }
    QSqlDatabase conexao = AbreConexaoFirebird(caminho, usuario, senha, erro);
    if (!conexao.isOpen()) {
        std::fprintf(stderr, "Database not opened: %s\n", qPrintable(erro));
        FechaConexaoFirebird(conexao);
        return 1;
    }
    {
        auto gateway = std::make_unique<TBdfb>(conexao, false);
        Bdfb = gateway.get();
        // The first run builds the full database; the measured ones find it up to date.
        EstruturaBD();

        Relatorio relatorio;
        benchmark::RunSpecifiedBenchmarks(&relatorio);
        if (relatorio.upkeep > 0 && relatorio.leitura > 0) {
            const double razao = relatorio.upkeep / relatorio.leitura;
            std::printf("Ratio upkeep / catalogue read: %.2f (limit 10)\n", razao);
        } else {
            std::printf("Ratio upkeep / catalogue read: not measured (both benchmarks must run)\n");
        }
        Bdfb = nullptr;
    }
    FechaConexaoFirebird(conexao);
    benchmark::Shutdown();
    return 0;
}
