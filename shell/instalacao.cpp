#include "shell/instalacao.h"

#include "core/fabricante.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

namespace {

bool Igual(const QString& configurado, const QString& cnpj) {
    const QString digitos = SoNumeros(configurado);
    return !digitos.isEmpty() && digitos == SoNumeros(cnpj);
}

} // namespace

QString ProblemaArquivoInstalacao() {
    const QString causa = DefeitoArquivoInstalacao();
    if (causa.isEmpty()) return {};
    return ArquivoInstalacaoNaoLido(causa) +
           QStringLiteral("\r\rNada dele foi aplicado: nem a senha do banco de dados (sem ela o programa não "
                          "entra num servidor que a use), nem os interruptores das empresas, nem os dados da "
                          "empresa e do contabilista. Corrija o arquivo.");
}

bool DadosInstalacao::EhDoGrupo(const QString& cnpj) const {
    const QString raiz = SoNumeros(Grupo);
    return !raiz.isEmpty() && SoNumeros(cnpj).left(8) == raiz.left(8);
}

bool DadosInstalacao::EhEmpresa(const QString& cnpj) const {
    return Igual(Empresa, cnpj);
}

bool DadosInstalacao::EhFilial1(const QString& cnpj) const {
    return Igual(Filial1, cnpj);
}

bool DadosInstalacao::EhFilial2(const QString& cnpj) const {
    return Igual(Filial2, cnpj);
}

DadosInstalacao LeDadosInstalacao() {
    const std::unique_ptr<QSettings> ini = AbreArquivoInstalacao();
    const auto le = [&ini](const char* chave) {
        return ini->value(QLatin1String(chave)).toString().trimmed();
    };
    DadosInstalacao dados;
    dados.Grupo = le("Empresas/Grupo");
    dados.Empresa = le("Empresas/Empresa");
    dados.Filial1 = le("Empresas/Filial1");
    dados.Filial2 = le("Empresas/Filial2");
    dados.Integrador = le("Empresas/Integrador");
    dados.ComputadorDesenvolvedor = le("Desenvolvimento/Computador");
    return dados;
}

QString SenhaBancoConfigurada() {
    return LeValorInstalacao(QStringLiteral("Banco/Senha"));
}

bool GravaSenhaBanco(const QString& senha) {
    const QString arquivo = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
    if (!plataforma::ArquivoSoDoDono(arquivo)) return false;
    {
        QSettings ini(arquivo, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Banco/Senha"), senha);
        ini.sync();
        if (ini.status() != QSettings::NoError) return false;
    }
    return plataforma::ArquivoSoDoDono(arquivo) && SenhaBancoConfigurada() == senha;
}

AcessoBanco LeAcessoBanco() {
    AcessoBanco acesso{LeValorInstalacao(QStringLiteral("Banco/Usuario")), SenhaBancoConfigurada()};
    if (acesso.usuario.isEmpty()) acesso.usuario = QStringLiteral("SYSDBA");
    if (acesso.senha.isEmpty()) acesso.senha = QStringLiteral("lumo47");
    return acesso;
}

bool InterruptorEmpresa(const QString& nome, const QString& cnpj) {
    const QString digitos = SoNumeros(cnpj);
    if (digitos.isEmpty()) return false;
    // QSettings splits a comma list into a string list; a single entry comes back as text
    QStringList lista =
        AbreArquivoInstalacao()->value(QStringLiteral("Interruptores/") + nome).toStringList();
    for (const QString& entrada : lista) {
        const QString item = SoNumeros(entrada);
        if (item.isEmpty()) continue;
        if (item.size() == 8 ? digitos.left(8) == item : digitos == item) return true;
    }
    return false;
}

bool InterruptorDaEmpresa(const QString& nome) {
    return InterruptorEmpresa(nome, CNPJEmpresa);
}
