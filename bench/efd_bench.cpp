// The EFD ICMS/IPI file of a month of 10,000 notes and 50,000 items, generated as the fiscal-files form
// generates it, against one plain query reading the same rows and columns; and the generation's peak
// memory in a month of 2,000 notes against one of 10,000.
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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

QDate Inicio() {
    return InicioMesFiscal();
}

// The file of the month through the form, as job "7" makes it; its size in bytes.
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
    if (dialogos->mensagens != QStringList{QStringLiteral("Arquivo gerado.")})
        std::fprintf(stderr, "EFD: %s\n", qPrintable(dialogos->mensagens.join(QStringLiteral(" / "))));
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

long picoArquivo = 0;

void Arquivo(benchmark::State& estado) {
    ZeraPico();
    qint64 bytes = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(bytes = GeraArquivo());
    picoArquivo = Pico();
    estado.counters["bytes"] = double(bytes);
}

// The notes and items of the month with the columns the walk writes, every value read.
void Consulta(benchmark::State& estado) {
    const QString sql = ConsultaNotasDoMes();
    for (auto _ : estado)
        benchmark::DoNotOptimize(LeConsulta(sql));
}

// In a process of its own: the month generated, then its file; the peak memory during the file in KiB.
int Memoria(int notas) {
    BancoBench banco;
    GeraMesFiscal(banco, notas);
    ZeraPico();
    GeraArquivo();
    std::printf("%ld\n", Pico());
    return 0;
}

long PicoEmOutroProcesso(int notas) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memoria"), QString::number(notas)});
    p.waitForFinished(-1);
    const QStringList linhas = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(u'\n');
    return linhas.isEmpty() ? 0 : linhas.last().toLong();
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memoria") == 0) return Memoria(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        BancoBench banco;
        GeraMesFiscal(banco, 10000);
        if (qEnvironmentVariableIsSet("EXPER")) {
            QFile f(qEnvironmentVariable("EXPER")); f.open(QIODevice::ReadOnly);
            const QStringList sqls = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (int rep = 0; rep < 3; ++rep)
                for (int k = 0; k < sqls.size(); ++k) {
                    QElapsedTimer t; t.start();
                    const QStringList partes = sqls[k].split(QStringLiteral(";;"));
                    std::size_t v = 0;
                    for (const QString& p : partes) v += LeConsulta(p);
                    std::printf("Q%d %lld ms (%zu values)\n", k, (long long)t.elapsed(), v);
                }
            return 0;
        }
        Repetido(benchmark::RegisterBenchmark("EFD/File10000", Arquivo))->Iterations(1);
        Repetido(benchmark::RegisterBenchmark("EFD/PlainQuery10000", Consulta))->Iterations(1);
        RodaBenchmarks();
    }
    int r = ImprimeRazao("EFD ICMS/IPI file of a month, 10,000 notes / one plain query of the same rows",
                         "EFD/File10000", "EFD/PlainQuery10000", 1.5);
    // The large month's file was made above, in this process, after generating more: if anything, against it.
    const long pequeno = PicoEmOutroProcesso(2000), grande = picoArquivo;
    if (pequeno <= 0 || grande <= 0) {
        std::printf("EFD peak memory: not measured\n");
        r = 1;
    } else {
        const double razao = double(grande) / double(pequeno);
        std::printf("EFD peak memory, 10,000 notes / 2,000 (%ld KiB / %ld KiB): ratio %.2f (limit 1.30) %s\n",
                    grande, pequeno, razao, razao <= 1.3 ? "ok" : "OVER");
        if (razao > 1.3) r = 1;
    }
    benchmark::Shutdown();
    return r;
}
