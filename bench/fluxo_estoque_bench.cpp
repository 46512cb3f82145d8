// One stock movement on a ledger of years against one on a young ledger: every note, lot and transfer
// pays it for each of its items.
#include "bench/gerador.h"
#include "core/moeda.h"
#include "stock/movimenta_estoque.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Produtos = 2000;

void UmMovimento(benchmark::State& estado) {
    int documento = 0;
    for (auto _ : estado) {
        // Entries only: an exit refused for want of balance would stop at its message.
        ++documento;
        TdmoB::Movimenta_Estoque(TdmoB::EstoqueNormal, QStringLiteral("P000001"), Moeda(1), Moeda(10), true,
                                 1, documento, documento, 1, QString());
    }
}

void Mede(const char* nome, int linhas) {
    BancoBench banco;
    GeraCadastros(banco.Conexao(), Produtos);
    GeraFluxo(banco.Conexao(), linhas, Produtos);
    Repetido(benchmark::RegisterBenchmark(nome, UmMovimento))->MinTime(1.0);
    RodaBenchmarks();
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Mede("StockMovement/10000", 10000);
    Mede("StockMovement/1000000", 1000000);
    const int r = ImprimeRazao("Stock movement, 1,000,000 ledger rows / 10,000", "StockMovement/1000000",
                               "StockMovement/10000", 1.5);
    benchmark::Shutdown();
    return r;
}
