#include "platform/configuracoes.h"

#include "platform/sistema.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace plataforma {

namespace {

// The organisation "ZORB" is the key \Software\ZORB; deeper keys become groups.
QString GrupoDaChave(const QString& chave) {
    QString grupo = chave;
    grupo.replace('\\', '/');
    const QStringList partes = grupo.split('/', Qt::SkipEmptyParts);
    QStringList resto;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        if (i == 0 && partes[i].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) continue;
        if (i <= 1 && resto.isEmpty() && partes[i].compare(QLatin1String("ZORB"), Qt::CaseInsensitive) == 0)
            continue;
        resto << partes[i];
    }
    return resto.join('/');
}

QSettings& Configuracoes() {
    static QSettings configuracoes(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZORB"),
                                   QStringLiteral("ZORB"));
    return configuracoes;
}

} // namespace

QString LeConfiguracao(const QString& chave, const QString& nome) {
    QSettings& s = Configuracoes();
    s.sync();
    const QString grupo = GrupoDaChave(chave);
    const QString caminho = grupo.isEmpty() ? nome : grupo + '/' + nome;
    return s.value(caminho).toString();
}

void GravaConfiguracao(const QString& chave, const QString& nome, const QString& valor) {
    QSettings& s = Configuracoes();
    // The settings keep the logon and certificate passwords: owner-only before anything is written.
    QDir().mkpath(QFileInfo(s.fileName()).absolutePath());
    ArquivoSoDoDono(s.fileName());
    const QString grupo = GrupoDaChave(chave);
    s.setValue(grupo.isEmpty() ? nome : grupo + '/' + nome, valor);
    s.sync();
}

} // namespace plataforma
