#include "tests/support/motor_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Instalado = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

bool Grava(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(conteudo) == conteudo.size();
}

bool CopiaPasta(const QString& de, const QString& para) {
    if (!QDir().mkpath(para)) return false;
    for (const QFileInfo& f : QDir(de).entryInfoList(QDir::Files))
        if (!QFile::copy(f.absoluteFilePath(), para + u'/' + f.fileName())) return false;
    return true;
}

} // namespace

void PreparaMotorTeste(const QString& pasta) {
    // A workstation of a race, or a program a test starts, runs on the root of the binary that started it.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return;
    QFile conf(Instalado + QStringLiteral("/firebird.conf"));
    if (!QFileInfo::exists(Instalado + QStringLiteral("/plugins")) || !conf.open(QIODevice::ReadOnly)) return;
    const QString raiz = pasta + QStringLiteral("/firebird");
    if (!QDir().mkpath(raiz)) return;
    for (const char* nome : {"UDF", "lib", "plugins", "firebird.msg", "plugins.conf"})
        if (!QFile::link(Instalado + u'/' + QLatin1String(nome), raiz + u'/' + QLatin1String(nome))) return;
    // The engine refuses character-set modules that resolve outside its root: a copy, not a link.
    if (!CopiaPasta(Instalado + QStringLiteral("/intl"), raiz + QStringLiteral("/intl"))) return;
    if (!Grava(raiz + QStringLiteral("/databases.conf"), {}) ||
        !Grava(raiz + QStringLiteral("/firebird.conf"), conf.readAll() + "\nGCPolicy = cooperative\n"))
        return;
    qputenv("FIREBIRD", QFile::encodeName(raiz));
}
