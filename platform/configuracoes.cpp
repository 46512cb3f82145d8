#include "platform/configuracoes.h"

#include "platform/sistema.h"

#include <QMap>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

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

// A key or section name as the settings reader takes it back: letters, digits and "_-." as they are, "/"
// as "\\", any other character by its code (%XX, %UXXXX).
QByteArray NomeEscrito(const QString& nome) {
    QByteArray escrito;
    for (const QChar c : nome) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-' || u == '.')
            escrito += char(u);
        else if (u == '/')
            escrito += '\\';
        else if (u <= 0xFF)
            escrito += '%' + QByteArray::number(uint(u), 16).toUpper().rightJustified(2, '0');
        else
            escrito += "%U" + QByteArray::number(uint(u), 16).toUpper().rightJustified(4, '0');
    }
    return escrito;
}

// A text value between double quotes, with the reader's escapes; one that starts with "@" doubles it (the
// reader's mark of its own encodings).
QByteArray ValorEscrito(const QString& valor) {
    QByteArray escrito = "\"";
    if (valor.startsWith(u'@')) escrito += '@';
    for (const char c : valor.toUtf8()) {
        switch (c) {
        case '\\':
            escrito += "\\\\";
            break;
        case '"':
            escrito += "\\\"";
            break;
        case '\n':
            escrito += "\\n";
            break;
        case '\r':
            escrito += "\\r";
            break;
        case '\t':
            escrito += "\\t";
            break;
        default:
            escrito += c;
        }
    }
    return escrito + '"';
}

} // namespace

bool ConfiguracoesComValor(const QByteArray& atual, const QString& nome, const QString& valor,
                           QByteArray& novo) {
    // Section by section, as the reader groups them: a key without a group belongs to [General].
    QMap<QString, QMap<QString, QString>> secoes;
    const auto poe = [&secoes](const QString& chave, const QString& texto) {
        const qsizetype barra = chave.indexOf(u'/');
        if (barra < 0)
            secoes[QStringLiteral("General")][chave] = texto;
        else
            secoes[chave.left(barra)][chave.mid(barra + 1)] = texto;
    };
    if (!atual.isEmpty()) {
        const ArquivoEmMemoria copia(atual);
        if (!copia.Valida()) {
            errno = ENOMEM;
            return false;
        }
        const QSettings lido(copia.Caminho(), QSettings::IniFormat);
        for (const QString& chave : lido.allKeys())
            poe(chave, lido.value(chave).toString());
    }
    poe(nome, valor);
    novo.clear();
    for (auto s = secoes.cbegin(); s != secoes.cend(); ++s) {
        if (!novo.isEmpty()) novo += '\n';
        novo += '[' + NomeEscrito(s.key()) + "]\n";
        for (auto v = s->cbegin(); v != s->cend(); ++v)
            novo += NomeEscrito(v.key()) + '=' + ValorEscrito(v.value()) + '\n';
    }
    return true;
}

QString ArquivoConfiguracoes() {
    // The name the settings reader would use, without making one: it reads the file by name at once, and a
    // named pipe there would hold every setting's read and write for a writer that never comes.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ZORB/ZORB.conf");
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
