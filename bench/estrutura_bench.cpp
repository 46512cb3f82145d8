// The structure upkeep of an up-to-date database against one read of the column catalogue: every start
// with a new version pays the first, so it has to stay within a few catalogue reads.
#include "bench/gerador.h"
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

} // namespace

int main(int argc, char** argv) {
    SemTela();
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
    int r = 1;
    {
        auto gateway = std::make_unique<TBdfb>(conexao, false);
        Bdfb = gateway.get();
        // The first run builds the full database; the measured ones find it up to date.
        EstruturaBD();

        Repetido(benchmark::RegisterBenchmark("Upkeep", Upkeep), 1.0);
        Repetido(benchmark::RegisterBenchmark("CatalogueRead", CatalogueRead), 1.0);
        RodaBenchmarks();
        r = ImprimeRazao("Structure upkeep of an up-to-date database / one read of the column catalogue",
                         "Upkeep", "CatalogueRead", 10.0);
        Bdfb = nullptr;
    }
    FechaConexaoFirebird(conexao);
    benchmark::Shutdown();
    return r;
}
