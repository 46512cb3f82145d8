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
#include <string>
#include <utility>

namespace {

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
    const int produtos = Tamanho(2000, 100);
    auto banco = std::make_unique<BancoBench>();
    GeraCadastros(banco->Conexao(), produtos);
    VolumeNotas volume;
    volume.notas = notas;
    volume.itensPorNota = 5;
    GeraNotas(banco->Conexao(), volume, produtos);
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
    const int poucas = Tamanho(1000, 100), muitas = Tamanho(100000, 1000);
    const std::unique_ptr<BancoBench> pequeno = Banco(poucas);
    const std::unique_ptr<BancoBench> grande = Banco(muitas);
    const std::string nomePequeno = "NoteList/" + std::to_string(poucas);
    const std::string nomeGrande = "NoteList/" + std::to_string(muitas);
    const std::pair<const char*, BancoBench*> lados[] = {{nomePequeno.c_str(), pequeno.get()},
                                                         {nomeGrande.c_str(), grande.get()}};
    for (int rodada = 0; rodada < Repeticoes(); ++rodada)
        for (int i = 0; i < 2; ++i) {
            const auto& [nome, banco] = lados[(i + rodada) % 2];
            auto* b =
                benchmark::RegisterBenchmark(nome, PrimeiraPagina, banco)->Unit(benchmark::kMillisecond);
            if (RodadaPequena())
                b->Iterations(1);
            else
                b->MinTime(0.5);
            RodaBenchmarks();
        }
    const int r = ImprimeRazao("Note list, first page, 100,000 notes / 1,000", nomeGrande.c_str(),
                               nomePequeno.c_str(), 1.2);
    benchmark::Shutdown();
    return r;
}
