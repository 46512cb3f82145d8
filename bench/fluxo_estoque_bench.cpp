// One stock movement on a ledger of years against one on a young ledger: every note, lot and transfer
// pays it for each of its items.
#include "bench/gerador.h"
#include "core/moeda.h"
#include "stock/movimenta_estoque.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void UmMovimento(benchmark::State& estado) {
    int documento = 0;
    for (auto _ : estado) {
        // Entries only: an exit refused for want of balance would stop at its message.
        ++documento;
        TdmoB::Movimenta_Estoque(TdmoB::EstoqueNormal, QStringLiteral("P000001"), Moeda(1), Moeda(10), true,
                                 1, documento, documento, 1, QString());
    }
}

// The ledger of `linhas` rows; its benchmark's name.
std::string Mede(int linhas) {
    const int produtos = Tamanho(2000, 100);
    BancoBench banco;
    GeraCadastros(banco.Conexao(), produtos);
    GeraFluxo(banco.Conexao(), linhas, produtos);
    const std::string nome = "StockMovement/" + std::to_string(linhas);
    Repetido(benchmark::RegisterBenchmark(nome.c_str(), UmMovimento), 1.0);
    RodaBenchmarks();
    return nome;
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string novo = Mede(Tamanho(10000, 1000));
    const std::string antigo = Mede(Tamanho(1000000, 10000));
    const int r =
        ImprimeRazao("Stock movement, 1,000,000 ledger rows / 10,000", antigo.c_str(), novo.c_str(), 1.5);
    benchmark::Shutdown();
    return r;
}
