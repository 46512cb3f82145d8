#include "shell/instalacao.h"

#include "core/conexao.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/gravaarquivo.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Igual(const QString& configurado, const QString& cnpj) {
    const QString digitos = NormalizaCPFCNPJ(configurado);
    return !digitos.isEmpty() && digitos == NormalizaCPFCNPJ(cnpj);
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
    const QString raiz = NormalizaCPFCNPJ(Grupo);
    return !raiz.isEmpty() && NormalizaCPFCNPJ(cnpj).left(8) == raiz.left(8);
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

namespace {

// `bytes` with [Banco] Senha written as `escrito`: its line changed where there is one, else added to the
// section (made at the end when missing); every other line, comments included, as it was.
QByteArray ComSenha(const QByteArray& bytes, const QByteArray& escrito) {
    const QByteArray fim = bytes.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QList<QByteArray> linhas = bytes.split('\n');
    const bool terminaEmLinha = bytes.isEmpty() || bytes.endsWith('\n');
    if (terminaEmLinha) linhas.removeLast();
    for (QByteArray& l : linhas)
        if (l.endsWith('\r')) l.chop(1);
    const QByteArray nova = QByteArrayLiteral("Senha=") + escrito;
    bool naSecao = false, trocou = false;
    qsizetype fimSecao = -1;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray t = linhas.at(i).trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            naSecao = t.mid(1, t.size() - 2).trimmed() == "Banco";
            if (naSecao) fimSecao = i + 1;
            continue;
        }
        if (!naSecao) continue;
        if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#')) fimSecao = i + 1;
        const qsizetype igual = t.indexOf('=');
        if (igual > 0 && t.left(igual).trimmed() == "Senha") {
            linhas[i] = nova;
            trocou = true;
        }
    }
    if (!trocou) {
        if (fimSecao >= 0)
            linhas.insert(fimSecao, nova);
        else
            linhas << QByteArrayLiteral("[Banco]") << nova;
    }
    return linhas.join(fim) + fim;
}

// The password as the reader takes it: bare when it reads back the same, else between double quotes with
// the reader's escapes.
QByteArray EntreAspas(const QString& senha) {
    QByteArray escrito = senha.toUtf8();
    escrito.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escrito + '"';
}

} // namespace

QString GravaSenhaBanco(const QString& senha) {
    const QString arquivo = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
    QByteArray antes;
    if (!plataforma::LeArquivoSemLink(arquivo, antes)) return plataforma::CausaErroArquivo(errno);
    QString lida;
    // A file the program refuses stays refused: the person mends it, it is not rewritten into another.
    if (const QString defeito = DefeitoConteudoInstalacao(antes, QStringLiteral("Banco/Senha"), lida);
        !defeito.isEmpty())
        return QStringLiteral("o arquivo não pode ser lido como está escrito: ") + defeito +
               QStringLiteral("; nada foi alterado");
    // Checked before anything is written: the file kept is one the program takes, with this password.
    QByteArray depois;
    bool aceito = false;
    for (const QByteArray& escrito : {senha.toUtf8(), EntreAspas(senha)}) {
        depois = ComSenha(antes, escrito);
        aceito =
            DefeitoConteudoInstalacao(depois, QStringLiteral("Banco/Senha"), lida).isEmpty() && lida == senha;
        if (aceito) break;
    }
    if (!aceito) return QStringLiteral("a senha não pode ser escrita de modo que o programa a leia igual");
    // Owner-only from the start: it holds the database password.
    QString temporario;
    const int fd = CriaTemporarioAoLado(arquivo, temporario);
    if (fd < 0) return CausaFalhaGravacao();
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !EscreveTudo(fd, depois.constData(), depois.size())) {
        GuardaCausaFalhaGravacao(errno);
        ::close(fd);
        ::unlink(QFile::encodeName(temporario).constData());
        return CausaFalhaGravacao();
    }
    if (!ColocaDescritorNoLugar(fd, temporario, arquivo)) return CausaFalhaGravacao();
    return {};
}

AcessoBanco LeAcessoBanco() {
    AcessoBanco acesso{LeValorInstalacao(QStringLiteral("Banco/Usuario")), SenhaBancoConfigurada()};
    if (acesso.usuario.isEmpty()) acesso.usuario = QStringLiteral("SYSDBA");
    return acesso;
}

QString FaltaSenhaBanco(const QString& banco) {
    QString servidor, caminho;
    SeparaServidorCaminho(banco, servidor, caminho);
    // The embedded engine checks no password: a local file opens without one.
    if (servidor.isEmpty() || !SenhaBancoConfigurada().isEmpty()) return {};
    return QStringLiteral("O arquivo de instalação \"") +
           plataforma::ArquivoPastaExecutavel(ArquivoInstalacao) +
           QStringLiteral("\" não tem a senha do banco de dados ([Banco] Senha), e um banco no servidor \"") +
           servidor +
           QStringLiteral(
               "\" não se abre sem ela. Rode scripts/servidor-firebird no servidor: ele grava a senha "
               "no arquivo de instalação de lá; copie o [Banco] Senha desse arquivo para o desta "
               "estação.");
}

bool InterruptorEmpresa(const QString& nome, const QString& cnpj) {
    const QString digitos = NormalizaCPFCNPJ(cnpj);
    if (digitos.isEmpty()) return false;
    // QSettings splits a comma list into a string list; a single entry comes back as text
    QStringList lista =
        AbreArquivoInstalacao()->value(QStringLiteral("Interruptores/") + nome).toStringList();
    for (const QString& entrada : lista) {
        const QString item = NormalizaCPFCNPJ(entrada);
        if (item.isEmpty()) continue;
        if (item.size() == 8 ? digitos.left(8) == item : digitos == item) return true;
    }
    return false;
}

bool InterruptorDaEmpresa(const QString& nome) {
    return InterruptorEmpresa(nome, CNPJEmpresa);
}

QString ValorDaEmpresa(const QString& secao, const QString& cnpj) {
    const QString digitos = NormalizaCPFCNPJ(cnpj);
    if (digitos.isEmpty()) return {};
    const std::unique_ptr<QSettings> ini = AbreArquivoInstalacao();
    for (const QString& chave : {digitos, digitos.left(8)}) {
        const QString valor = ini->value(secao + u'/' + chave).toString().trimmed();
        if (!valor.isEmpty()) return valor;
    }
    return {};
}
