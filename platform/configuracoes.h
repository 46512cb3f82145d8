#pragma once
// Per-user settings in place of HKEY_CURRENT_USER\Software\ZORB.
#include <QByteArray>
#include <QString>

namespace plataforma {

// `chave` is a registry key such as "\Software\ZORB" or "\Software\ZORB\Impressoras". A value never
// written reads as empty; so does every value while a link (or anything but a file) holds the file's name:
// it is never followed.
QString LeConfiguracao(const QString& chave, const QString& nome);

// The settings file of this user (written by GravaRegistro of core, through the safe writers).
QString ArquivoConfiguracoes();
// The settings reader's name of the value `nome` of `chave` ("Grupo/nome").
QString NomeConfiguracao(const QString& chave, const QString& nome);
// `novo` gets the settings file `atual` with the value `nome` (NomeConfiguracao) set to `valor`, every
// other value kept, in the format the settings reader takes back as written. False (errno) without memory.
bool ConfiguracoesComValor(const QByteArray& atual, const QString& nome, const QString& valor,
                           QByteArray& novo);

} // namespace plataforma
