#pragma once
// Per-user settings in place of HKEY_CURRENT_USER\Software\ZORB.
#include <QString>

namespace plataforma {

// `chave` is a registry key such as "\Software\ZORB" or "\Software\ZORB\Impressoras".
QString LeConfiguracao(const QString& chave, const QString& nome);
void GravaConfiguracao(const QString& chave, const QString& nome, const QString& valor);

} // namespace plataforma
