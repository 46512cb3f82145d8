// The EFD ICMS/IPI file of a month of 10,000 notes and 50,000 items, generated as the fiscal-files form
// generates it, against one plain query reading the same rows and columns; and the file's peak memory in a
// month of 10,000 notes against one of 2,000.
#include "bench/gerador.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double LimiteMemoria = 1.1;

QDate Inicio() {
    return InicioMesFiscal();
}

// The file of the month through the form, as job "7" makes it; its size in bytes, -1 when the form said
// anything else than that the file was made.
qint64 GeraArquivo() {
    static QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    EscolheArquivoSpedFiscal() = [arquivo](const QString&) { return arquivo; };
    auto dialogos = std::make_shared<DialogosAnotados>();
    const auto anterior = InstalaProvedorDialogos(dialogos);
    {
        TfrmAF form;
        form.op = QStringLiteral("7");
        form.FormActivate();
        form.updA->setPosition(Inicio().year());
        form.updM->setPosition(Inicio().month());
        GeraSpedFiscal(form);
    }
    InstalaProvedorDialogos(anterior);
    if (dialogos->mensagens != QStringList{QStringLiteral("Arquivo gerado.")}) {
        std::fprintf(stderr, "EFD: %s\n", qPrintable(dialogos->mensagens.join(QStringLiteral(" / "))));
        return -1;
    }
    return QFileInfo(arquivo).size();
}

// The process's peak resident memory (KiB) since the last ZeraPico: the kernel's high-water mark.
long Pico() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ZeraPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void Arquivo(benchmark::State& estado) {
    qint64 bytes = 0;
    for (auto _ : estado)
        if ((bytes = GeraArquivo()) < 0) estado.SkipWithError("file not made");
    estado.counters["bytes"] = double(bytes);
}

// The notes and items of the month with the columns the walk writes, every value read.
void Consulta(benchmark::State& estado) {
    const QString sql = ConsultaNotasDoMes();
    for (auto _ : estado)
        benchmark::DoNotOptimize(LeConsulta(sql));
}

// In a process of its own, as the program meets the month: generated, the database opened again, the
// month's notes and items read once by the engine (which keeps their pages for any reader of them, up to
// its configured cache), then the file. Prints the file's peak above what the process held before it and
// that peak itself, in KiB.
int Memoria(int notas) {
    BancoBench banco;
    GeraMesFiscal(banco, notas);
    banco.Reabre();
    LeConsulta(ContagemNotasDoMes());
    ZeraPico();
    const long antes = Pico();
    if (GeraArquivo() < 0) return 1;
    const long pico = Pico();
    std::printf("%ld %ld\n", pico - antes, pico);
    return 0;
}

struct MemoriaArquivo {
    long acima = 0; // the file's peak above what the process held before it
    long pico = 0;
};

// The median over Repeticoes processes, each on its own month of `notas`.
MemoriaArquivo MemoriaEmOutrosProcessos(int notas) {
    std::vector<MemoriaArquivo> medidas;
    for (int k = 0; k < Repeticoes(); ++k) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memoria"), QString::number(notas)});
        p.waitForFinished(-1);
        const QStringList linhas = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(u'\n');
        const QStringList numeros = linhas.last().split(u' ');
        MemoriaArquivo m{numeros.value(0).toLong(), numeros.value(1).toLong()};
        if (p.exitCode() != 0 || m.acima <= 0 || m.pico <= 0) return {};
        medidas.push_back(m);
    }
    std::sort(medidas.begin(), medidas.end(),
              [](const MemoriaArquivo& a, const MemoriaArquivo& b) { return a.acima < b.acima; });
    return medidas[medidas.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memoria") == 0) return Memoria(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int notas = NotasMesFiscal();
    const std::string arquivo = "EFD/File" + std::to_string(notas);
    const std::string consulta = "EFD/PlainQuery" + std::to_string(notas);
    {
        BancoBench banco;
        GeraMesFiscal(banco, notas);
        Repetido(benchmark::RegisterBenchmark(arquivo.c_str(), Arquivo));
        Repetido(benchmark::RegisterBenchmark(consulta.c_str(), Consulta));
        RodaBenchmarks();
    }
    int r = ImprimeRazao("EFD ICMS/IPI file of a month, 10,000 notes / one plain query of the same rows",
                         arquivo.c_str(), consulta.c_str(), 1.5);
    const MemoriaArquivo pequeno = MemoriaEmOutrosProcessos(notas / 5),
                         grande = MemoriaEmOutrosProcessos(notas);
    if (pequeno.acima <= 0 || grande.acima <= 0) {
        std::printf("EFD peak memory: not measured\n");
        r = 1;
    } else {
        const double razao = double(grande.acima) / double(pequeno.acima);
        std::printf("EFD peak memory above the month's rows held by the engine, 10,000 notes / 2,000 "
                    "(%ld KiB / %ld KiB; peaks %ld KiB / %ld KiB): median ratio %.2f over %d/%d runs "
                    "(limit %.2f) %s\n",
                    grande.acima, pequeno.acima, grande.pico, pequeno.pico, razao, Repeticoes(), Repeticoes(),
                    LimiteMemoria,
                    RodadaPequena()          ? "not judged: small run"
                    : razao <= LimiteMemoria ? "ok"
                                             : "OVER");
        if (razao > LimiteMemoria && !RodadaPequena()) r = 1;
    }
    benchmark::Shutdown();
    return r;
}
