#include "core/fabricante.h"

#include "platform/caminhos.h"

#include <QSettings>
#include <QStringList>

namespace {

// QSettings splits a value at its commas; a password may hold one.
QString Texto(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',').trimmed();
    return v.toString().trimmed();
}

QString Valor(const QSettings& ini, const QString& nome) {
    return Texto(ini.value(QStringLiteral("Fabricante/") + nome));
}

} // namespace

QString LeValorInstalacao(const QString& chave) {
    const QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                        QSettings::IniFormat);
    return Texto(ini.value(chave));
}

DadosFabricante LeDadosFabricante() {
    const QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                        QSettings::IniFormat);
    DadosFabricante d;
    d.Servidor = Valor(ini, QStringLiteral("Servidor"));
    if (d.Servidor.isEmpty()) d.Servidor = PastaServidorLocal();
    while (d.Servidor.endsWith(u'/'))
        d.Servidor.chop(1);
    d.ServidorEmail = Valor(ini, QStringLiteral("ServidorEmail"));
    d.DominioEmail = Valor(ini, QStringLiteral("DominioEmail"));
    d.SenhaEmail = Valor(ini, QStringLiteral("SenhaEmail"));
    return d;
}

QString PastaServidorLocal() {
    return plataforma::ArquivoPastaExecutavel(QStringLiteral("servidor"));
}

QString EnderecoFabricante(const QString& caminho) {
    return LeDadosFabricante().Servidor + caminho;
}
