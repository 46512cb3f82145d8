#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace plataforma {

QString RaizDados() {
    const QString raiz = qEnvironmentVariable("ZORB_RAIZ");
    if (!raiz.isEmpty()) return QDir::cleanPath(raiz);
    const QString padrao = QDir::cleanPath(QDir::homePath() + "/zorb");
    return PastaEhCheckout(padrao) ? padrao + QStringLiteral("-dados") : padrao;
}

bool PastaEhCheckout(const QString& pasta) {
    const QDir d(pasta);
    return d.exists(QStringLiteral("scripts/instala-e-compila")) || d.exists(QStringLiteral(".git"));
}

QString MapeiaCaminho(const QString& caminho) {
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:[\\\\/]?"));
    QString resto = caminho;
    const bool windows = unidade.match(caminho).hasMatch();
    if (windows) resto = caminho.mid(unidade.match(caminho).capturedLength());
    resto.replace('\\', '/');
    if (!windows) return resto;
    while (resto.startsWith('/'))
        resto.remove(0, 1);
    const bool barraFinal = resto.endsWith('/');
    QString mapeado = RaizDados();
    if (!resto.isEmpty()) mapeado += '/' + QDir::cleanPath(resto);
    if (barraFinal && !mapeado.endsWith('/')) mapeado += '/';
    return mapeado;
}

QString PastaExecutavel() {
    const QString pasta = qEnvironmentVariable("ZORB_PASTA_EXE");
    if (!pasta.isEmpty()) return QDir::cleanPath(pasta);
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

QString ArquivoPastaExecutavel(const QString& nome) {
    return PastaExecutavel() + '/' + nome;
}

QString PastaTemp() {
    const QString pasta = MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
    QDir().mkpath(pasta);
    return pasta;
}

} // namespace plataforma
