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

// Why the file's text is not an INI file, empty when it is. QSettings would take what it can and lose the
// rest without a word.
QString DefeitoDoTexto(const QByteArray& bytes) {
    if (bytes.contains('\0')) return QStringLiteral("não é um arquivo de texto");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    if (utf8.hasError()) return QStringLiteral("não é um arquivo de texto");
    const QStringList linhas = LinhasDoTexto(texto);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas.at(i).trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) continue;
        const bool secao = linha.startsWith(u'[') && linha.endsWith(u']') && linha.size() > 2;
        const bool chave = !linha.startsWith(u'[') && linha.indexOf(u'=') > 0;
        if (!secao && !chave) return QStringLiteral("a linha %1 está malformada").arg(i + 1);
    }
    return {};
}

} // namespace

QString ProblemaArquivoInstalacao() {
    const QString arquivo = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
    const QFileInfo info(arquivo);
    if (!info.exists() && !info.isSymLink()) return {};
    QString causa;
    QFile f(arquivo);
    if (info.isDir())
        causa = QStringLiteral("há uma pasta com esse nome");
    else if (!f.open(QIODevice::ReadOnly))
        causa = QStringLiteral("sem permissão de leitura (") + f.errorString() + u')';
    else
        causa = DefeitoDoTexto(f.readAll());
    if (causa.isEmpty()) {
        const QSettings ini(arquivo, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            causa = QStringLiteral("o conteúdo não pôde ser interpretado");
    }
    if (causa.isEmpty()) return {};
    return QStringLiteral("O arquivo de instalação \"") + arquivo + QStringLiteral("\" não pôde ser lido: ") +
           causa +
           QStringLiteral(".\r\rA senha do banco de dados e os interruptores das empresas que ele guarda não "
                          "foram aplicados. Corrija o arquivo.");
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
    QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    const auto le = [&ini](const char* chave) {
        return ini.value(QLatin1String(chave)).toString().trimmed();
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
    QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    // QSettings splits a comma list into a string list; a single entry comes back as text
    QStringList lista = ini.value(QStringLiteral("Interruptores/") + nome).toStringList();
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
