#include "core/provedor_dialogos_qt.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Zorb"));
    InstalaProvedorDialogos(std::make_shared<ProvedorDialogosQt>());
    return 0;
}
