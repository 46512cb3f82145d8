#include "core/fabricante.h"

#include "platform/caminhos.h"

#include <QSettings>
#include <QStringList>

namespace {

// QSettings splits a value at its commas; a password may hold one.
QString Valor(const QSettings& ini, const QString& nome) {
    const QVariant v = ini.value(QStringLiteral("Fabricante/") + nome);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',').trimmed();
    return v.toString().trimmed();
}

} // namespace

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
