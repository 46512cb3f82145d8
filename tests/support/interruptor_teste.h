#pragma once
// Turns one per-company switch on for the life of the object, in the installation file beside the
// executable, and off again afterwards.
#include "platform/caminhos.h"

#include <QSettings>
#include <QString>

class InterruptorTeste {
public:
    InterruptorTeste(const QString& nome, const QString& lista)
        : chave_(QStringLiteral("Interruptores/") + nome) {
        QSettings ini(Arquivo(), QSettings::IniFormat);
        ini.setValue(chave_, lista.split(u','));
    }
    ~InterruptorTeste() {
        QSettings ini(Arquivo(), QSettings::IniFormat);
        ini.remove(chave_);
    }
    InterruptorTeste(const InterruptorTeste&) = delete;
    InterruptorTeste& operator=(const InterruptorTeste&) = delete;

private:
    static QString Arquivo() {
        return plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
    }
    QString chave_;
};
