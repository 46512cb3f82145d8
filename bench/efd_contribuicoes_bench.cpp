// The EFD-Contribuições file of a month of 10,000 notes and 50,000 items, generated as the fiscal-files
// form generates it, against one plain query reading the same rows and columns.
#include "bench/gerador.h"
#include "core/dialogos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The file of the month through the form, as job "9" makes it; its size in bytes, -1 when the form said
// anything else than that the file was made.
qint64 GeraArquivo() {
    static QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("contribuicoes.txt"));
    EscolheArquivoSpedFiscal() = [arquivo](const QString&) { return arquivo; };
    auto dialogos = std::make_shared<DialogosAnotados>();
    const auto anterior = InstalaProvedorDialogos(dialogos);
    {
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(InicioMesFiscal().year());
        form.updM->setPosition(InicioMesFiscal().month());
        GeraSpedContribuicoes(form);
    }
    InstalaProvedorDialogos(anterior);
    // The payroll-relief question is answered no; anything else is shown.
    dialogos->mensagens.removeIf(
        [](const QString& m) { return m.startsWith(QStringLiteral("Gerar Deson")); });
    if (dialogos->mensagens != QStringList{QStringLiteral("Arquivo gerado.")}) {
        std::fprintf(stderr, "EFD-Contribuições: %s\n",
                     qPrintable(dialogos->mensagens.join(QStringLiteral(" / "))));
        return -1;
    }
    return QFileInfo(arquivo).size();
}

void Arquivo(benchmark::State& estado) {
    qint64 bytes = 0;
    for (auto _ : estado)
        if ((bytes = GeraArquivo()) < 0) estado.SkipWithError("file not made");
    estado.counters["bytes"] = double(bytes);
}

void Consulta(benchmark::State& estado) {
    const QString sql = ConsultaNotasDoMes();
    for (auto _ : estado)
        benchmark::DoNotOptimize(LeConsulta(sql));
}

} // namespace

int main(int argc, char** argv) {
    return RodaMesFiscal(argc, argv,
                         "EFD-Contribuições file of a month, 10,000 notes / one plain query of the same rows",
                         "EFDContrib", Arquivo, Consulta, 1.3);
}
