#pragma once
// Turns one per-company switch on for the life of the object, in the installation file beside the
// executable, and off again afterwards.
#include "platform/caminhos.h"

#include <QRegularExpression>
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

// Sets one per-company value ([secao] <the tax id's digits>=valor) for the life of the object, in the same
// file, and takes it out again afterwards.
class ValorEmpresaTeste {
public:
    ValorEmpresaTeste(const QString& secao, const QString& cnpj, const QString& valor)
        : chave_(secao + u'/' + QString(cnpj).remove(QRegularExpression(QStringLiteral("\\D")))) {
        QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                      QSettings::IniFormat);
        ini.setValue(chave_, valor);
    }
    ~ValorEmpresaTeste() {
        QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                      QSettings::IniFormat);
        ini.remove(chave_);
    }
    ValorEmpresaTeste(const ValorEmpresaTeste&) = delete;
    ValorEmpresaTeste& operator=(const ValorEmpresaTeste&) = delete;

private:
    QString chave_;
};
