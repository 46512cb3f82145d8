#include "platform/configuracoes.h"

#include "platform/sistema.h"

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

} // namespace

QString ArquivoConfiguracoes() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZORB"),
                     QStringLiteral("ZORB"))
        .fileName();
}

QString NomeConfiguracao(const QString& chave, const QString& nome) {
    const QString grupo = GrupoDaChave(chave);
    return grupo.isEmpty() ? nome : grupo + '/' + nome;
}

QString LeConfiguracao(const QString& chave, const QString& nome) {
    // Read as it is now (another window may have written it), from bytes read without following a link.
    QByteArray bytes;
    if (!LeArquivoSemLink(ArquivoConfiguracoes(), bytes) || bytes.isEmpty()) return {};
    const ArquivoEmMemoria copia(bytes);
    if (!copia.Valida()) return {};
    return QSettings(copia.Caminho(), QSettings::IniFormat).value(NomeConfiguracao(chave, nome)).toString();
}

} // namespace plataforma
