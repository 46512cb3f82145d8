// Shared main of every test binary: a headless application, isolated settings and data folders,
// and the scripted dialogs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

void InstalaRoteiroDialogos();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir isolamento;
    isolamento.setAutoRemove(qEnvironmentVariable("ZORB_TESTES_MANTEM") != QLatin1String("1"));
    qputenv("XDG_CONFIG_HOME", (isolamento.path() + "/config").toLocal8Bit());
    qputenv("ZORB_RAIZ", (isolamento.path() + "/raiz").toLocal8Bit());
    qputenv("ZORB_PASTA_EXE", (isolamento.path() + "/exe").toLocal8Bit());
    QDir().mkpath(isolamento.path() + "/raiz");
    QDir().mkpath(isolamento.path() + "/exe");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstalaRoteiroDialogos();
    return RUN_ALL_TESTS();
}
