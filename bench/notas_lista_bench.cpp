// The note screen's list showing its first page on years of notes against a young database: what a user
// waits for each time the screen opens or a filter changes.
#include "bench/gerador.h"
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "notes/notas_lista.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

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

void PrimeiraPagina(benchmark::State& estado) {
    const QString consulta = ConsultaListaNotas(FiltroPadrao());
    for (auto _ : estado) {
        ModeloListaNotas modelo;
        modelo.setQuery(consulta, Bdfb->FDCon);
        for (int linha = 0; linha < LinhasDaTela && linha < modelo.rowCount(); ++linha)
            for (int coluna = 0; coluna < modelo.columnCount(); ++coluna)
                benchmark::DoNotOptimize(modelo.data(modelo.index(linha, coluna)));
    }
}

void Mede(const char* nome, int notas) {
    BancoBench banco;
    GeraCadastros(banco.Conexao(), Produtos);
    VolumeNotas volume;
    volume.notas = notas;
    volume.itensPorNota = 5;
    GeraNotas(banco.Conexao(), volume, Produtos);
    Repetido(benchmark::RegisterBenchmark(nome, PrimeiraPagina))->MinTime(1.0);
    RodaBenchmarks();
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Mede("NoteList/1000", 1000);
    Mede("NoteList/100000", 100000);
    const int r =
        ImprimeRazao("Note list, first page, 100,000 notes / 1,000", "NoteList/100000", "NoteList/1000", 1.2);
    benchmark::Shutdown();
    return r;
}
