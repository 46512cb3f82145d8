// The note screen's list showing its first page on years of notes against a young database: what a user
// waits for each time the screen opens or a filter changes.
#include "bench/gerador.h"
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "notes/notas_lista.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr int Produtos = 2000;
constexpr int LinhasDaTela = 30;

// The screen's default filter: the notes of the last three days and those still waiting on the authority.
FiltroListaNotas FiltroPadrao() {
    FiltroListaNotas f;
    f.tipo = TipoListaNotas::Notas;
    f.inicio = QDate::currentDate().addDays(-3);
    return f;
}

void PrimeiraPagina(benchmark::State& estado, BancoBench* banco) {
    banco->Ativa();
    const QString consulta = ConsultaListaNotas(FiltroPadrao());
    for (auto _ : estado) {
        ModeloListaNotas modelo;
        modelo.setQuery(consulta, banco->Conexao());
        for (int linha = 0; linha < LinhasDaTela && linha < modelo.rowCount(); ++linha)
            for (int coluna = 0; coluna < modelo.columnCount(); ++coluna)
                benchmark::DoNotOptimize(modelo.data(modelo.index(linha, coluna)));
    }
}

std::unique_ptr<BancoBench> Banco(int notas) {
    auto banco = std::make_unique<BancoBench>();
    GeraCadastros(banco->Conexao(), Produtos);
    VolumeNotas volume;
    volume.notas = notas;
    volume.itensPorNota = 5;
    GeraNotas(banco->Conexao(), volume, Produtos);
    return banco;
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Both databases first, then their runs in turns, each round in the other order: whatever ran before
    // this program (a disk still writing, a cold cache) weighs on both sides alike, not on the first.
    const std::unique_ptr<BancoBench> pequeno = Banco(1000);
    const std::unique_ptr<BancoBench> grande = Banco(100000);
    const std::pair<const char*, BancoBench*> lados[] = {{"NoteList/1000", pequeno.get()},
                                                         {"NoteList/100000", grande.get()}};
    for (int rodada = 0; rodada < Repeticoes; ++rodada)
        for (int i = 0; i < 2; ++i) {
            const auto& [nome, banco] = lados[(i + rodada) % 2];
            benchmark::RegisterBenchmark(nome, PrimeiraPagina, banco)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
            RodaBenchmarks();
        }
    const int r =
        ImprimeRazao("Note list, first page, 100,000 notes / 1,000", "NoteList/100000", "NoteList/1000", 1.2);
    benchmark::Shutdown();
    return r;
}
