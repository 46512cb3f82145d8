#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Zorb"));
    return 0;
}
