// From starting the program to the logon window on an installed database, against opening that database
// and running one query: what every user waits for each morning. The deliberate one-second pause of the
// start-up is left out, so that what remains is the work.
#include "app/registro_telas.h"
#include "bench/gerador.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "shell/mdmo.h"
#include "stock/dmob_estoque.h"
#include "stock/mdmob.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString caminhoBanco;

// Nothing is shown: a message on the way to the logon would be a fault of the measure, so it is printed.
class SemDialogos : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        std::fprintf(stderr, "dialog during start-up: %s\n", qPrintable(pedido.texto));
        RespostaDialogo r;
        r.opcao = pedido.padrao + 1;
        r.confirmado = pedido.padrao == 0;
        return r;
    }
};

// The program's end: the main window's loop is the application's own.
void FechaJanelas() {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// In a process of its own, as the program starts: the start-up up to the logon window, which prints
// "pronto" and ends the program.
int UmaPartida() {
    InstalaInterceptadorFormularios([](QDialog& formulario, const QString& nome) {
        if (nome.compare(QStringLiteral("TfrmLogon"), Qt::CaseInsensitive) == 0) {
            std::puts("pronto");
            std::fflush(stdout);
            return int(QDialog::Rejected);
        }
        return formulario.exec();
    });
    PedeFimAplicacao = FechaJanelas;
    Tdmo modulo;
    dmo = &modulo;
    modulo.Pausa = [](Moeda) {};
    if (modulo.DataModuleCreate().Continua() && TdmoB::DataModuleCreate())
        AbreFormModal(QStringLiteral("TfrmPrincipal"), QCoreApplication::applicationName());
    dmo = nullptr;
    return 0;
}

// The same kind of process opening the database and running one query.
int UmaConsulta() {
    QString erro;
    QSqlDatabase c =
        AbreConexaoFirebird(caminhoBanco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), erro);
    QSqlQuery q(c);
    q.exec(QStringLiteral("select count(*) from usuario"));
    if (q.next()) std::puts("pronto");
    std::fflush(stdout);
    q = QSqlQuery();
    FechaConexaoFirebird(c);
    return 0;
}

// Starts this program again in `modo` and times it until it prints "pronto".
void Processo(benchmark::State& estado, const char* modo) {
    for (auto _ : estado) {
        QProcess filho;
        QElapsedTimer relogio;
        relogio.start();
        filho.start(QCoreApplication::applicationFilePath(), {QLatin1String(modo), caminhoBanco});
        qint64 pronto = 0;
        while (pronto == 0 && filho.waitForReadyRead(120000))
            if (filho.readAllStandardOutput().contains("pronto")) pronto = relogio.nsecsElapsed();
        filho.waitForFinished(120000);
        if (pronto == 0) {
            estado.SkipWithError(
                (QStringLiteral("never ready: ") + filho.readAllStandardError()).toUtf8().constData());
            break;
        }
        estado.SetIterationTime(double(pronto) / 1e9);
    }
}

} // namespace

int main(int argc, char** argv) {
    SemTela();
    QApplication app(argc, argv);
    InstalaProvedorDialogos(std::make_shared<SemDialogos>());
    if (argc == 3 && (qstrcmp(argv[1], "--partida") == 0 || qstrcmp(argv[1], "--consulta") == 0)) {
        caminhoBanco = QString::fromLocal8Bit(argv[2]);
        ParametrosPrograma = QStringList{app.arguments().value(0)};
        app.setApplicationName(QStringLiteral("ZorbBench"));
        RegistraTelas();
        InstalaServicosEstoque();
        return qstrcmp(argv[1], "--partida") == 0 ? UmaPartida() : UmaConsulta();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // An installed database and the configuration beside an executable folder of its own.
    QTemporaryDir pasta;
    caminhoBanco = pasta.filePath(QStringLiteral("ZORB.FDB"));
    QProcess criabase; // finds the reference tables beside itself
    criabase.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zorb-criabase"), {caminhoBanco});
    if (!criabase.waitForFinished(600000) || criabase.exitCode() != 0) {
        std::fprintf(stderr, "zorb-criabase failed: %s\n", criabase.readAllStandardError().constData());
        return 1;
    }
    {
        // A company already registered, as every morning but the first.
        QString erro;
        QSqlDatabase c =
            AbreConexaoFirebird(caminhoBanco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), erro);
        QSqlQuery q(c);
        if (!q.exec(
                QStringLiteral("update config set pro_cnpj='11222333000181',pro_uf='RJ',pro_ie='81473021',"
                               "pro_nome='EMPRESA BENCH LTDA'")) ||
            q.numRowsAffected() != 1) {
            std::fprintf(stderr, "company not registered\n");
            return 1;
        }
        q = QSqlQuery();
        FechaConexaoFirebird(c);
    }
    QFile cs(pasta.filePath(QStringLiteral("ZORB.CS")));
    if (!cs.open(QIODevice::WriteOnly)) return 1;
    cs.write(caminhoBanco.toUtf8() + "\n");
    cs.close();
    qputenv("ZORB_PASTA_EXE", pasta.path().toUtf8());

    Repetido(benchmark::RegisterBenchmark("StartUp", Processo, "--partida")->UseManualTime(), 2.0);
    Repetido(benchmark::RegisterBenchmark("OneQuery", Processo, "--consulta")->UseManualTime(), 2.0);
    RodaBenchmarks();
    const int r = ImprimeRazao("Start-up to the logon window / opening the database and one query", "StartUp",
                               "OneQuery", 1.5);
    benchmark::Shutdown();
    return r;
}
