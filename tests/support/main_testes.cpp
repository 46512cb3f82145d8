// Shared main of every test binary: a headless application, isolated settings and data folders,
// and the scripted dialogs.
#include "platform/sistema.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/motor_teste.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

void InstalaRoteiroDialogos();

namespace {

// A modal window that no test answers would wait forever offscreen: after a while it fails the test
// that opened it and is closed, so the run goes on.
void VigiaJanelasModais(QApplication& app) {
    static QPointer<QWidget> vista;
    static QElapsedTimer desde;
    auto* vigia = new QTimer(&app);
    QObject::connect(vigia, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != vista) {
            vista = modal;
            desde.start();
            return;
        }
        if (!modal || desde.elapsed() < 20000) return;
        ADD_FAILURE() << "Janela modal sem resposta no teste: " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
        vista = nullptr;
    });
    vigia->start(500);
}

} // namespace

int main(int argc, char** argv) {
    // As the program does: a file past the size limit fails its write instead of ending the run.
    plataforma::IgnoraLimiteTamanhoArquivo();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir isolamento;
    isolamento.setAutoRemove(qEnvironmentVariable("ZORB_TESTES_MANTEM") != QLatin1String("1"));
    qputenv("XDG_CONFIG_HOME", (isolamento.path() + "/config").toLocal8Bit());
    qputenv("ZORB_RAIZ", (isolamento.path() + "/raiz").toLocal8Bit());
    qputenv("ZORB_PASTA_EXE", (isolamento.path() + "/exe").toLocal8Bit());
    QDir().mkpath(isolamento.path() + "/raiz");
    QDir().mkpath(isolamento.path() + "/exe");
    // Pictures and scratch files of the tests go under this binary's own folder, never fixed names in
    // /tmp that another user's run could not replace.
    QDir().mkpath(isolamento.path() + "/tmp");
    qputenv("TMPDIR", (isolamento.path() + "/tmp").toLocal8Bit());
    PreparaMotorTeste(isolamento.path());
    plataforma::PreparaTravasFirebird();

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A workstation of a race runs its action, not the tests.
    if (EhEstacaoCorrida()) return EstacaoCorrida();
    InstalaRoteiroDialogos();
    VigiaJanelasModais(app);
    return RUN_ALL_TESTS();
}
