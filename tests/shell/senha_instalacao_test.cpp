// [Banco] Senha read by scripts/servidor-firebird (through zorb-instalacao) exactly as the program reads
// it, for values a person may type: quotes, ";", ",", tab, "\", "&". And stored by the script the same way.
#include "core/fabricante.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/caminhos_teste.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString texto;
};

Saida Ferramenta(const QString& opcao, const QByteArray& entrada = {}) {
    QProcess p;
    p.start(CaminhoPrograma(QStringLiteral("zorb-instalacao")), {opcao});
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return {};
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    if (texto.endsWith(u'\n')) texto.chop(1);
    return {p.exitCode(), texto};
}

const QString Arquivo() {
    return plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
}

void Grava(const QByteArray& conteudo) {
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

const char* const Hostis[] = {"a\"b", "'entre aspas'", "\"entre aspas\"", "a;b", "a,b,c",
                              "a\tb", "a\\b\\",        "a&b&&c",          "a=b", "#x;y",
                              "a b",  "Ação&\\;,\"'"};

TEST(SenhaDaInstalacao, LidaPeloScriptComoPeloPrograma) {
    for (const char* valor : Hostis) {
        SCOPED_TRACE(valor);
        Grava("[Empresas]\nGrupo=1\n[Banco]\nUsuario=SYSDBA\nSenha=" + QByteArray(valor) +
              "\n[Outra]\nSenha=x\n");
        const Saida lida = Ferramenta(QStringLiteral("--senha-banco"));
        // Written bare, a quote, a semicolon or a backslash would be read otherwise than written: the
        // file is refused whole, by the script as by the program, which then uses nothing of it.
        const QByteArray escrito(valor);
        const bool todoEntreAspas =
            escrito.startsWith('"') && escrito.endsWith('"') && escrito.count('"') == 2;
        const bool recusado =
            escrito.contains(';') || escrito.contains('\\') || (escrito.contains('"') && !todoEntreAspas);
        EXPECT_EQ(lida.codigo, recusado ? 4 : 0);
        if (recusado)
            EXPECT_FALSE(DefeitoArquivoInstalacao().isEmpty());
        else
            EXPECT_EQ(lida.texto, LeAcessoBanco().senha);
    }
    Grava("[Banco]\nUsuario=SYSDBA\n");
    EXPECT_EQ(Ferramenta(QStringLiteral("--senha-banco")).codigo, 3) << "not set: the script makes one";
    QFile::remove(Arquivo());
    EXPECT_EQ(Ferramenta(QStringLiteral("--senha-banco")).codigo, 3);
}

TEST(SenhaDaInstalacao, GravadaPeloScriptVoltaIgualAoProgramaEArquivoSoDoDono) {
    Grava("[Empresas]\nGrupo=12345678\n");
    for (const char* valor : Hostis) {
        SCOPED_TRACE(valor);
        const Saida gravada = Ferramenta(QStringLiteral("--grava-senha-banco"), QByteArray(valor) + "\n");
        ASSERT_EQ(gravada.codigo, 0);
        EXPECT_EQ(LeAcessoBanco().senha, QString::fromUtf8(valor));
        EXPECT_EQ(Ferramenta(QStringLiteral("--senha-banco")).texto, QString::fromUtf8(valor));
        EXPECT_EQ(ModoArquivo(Arquivo()), 0600);
    }
    EXPECT_EQ(LeDadosInstalacao().Grupo, QStringLiteral("12345678")) << "the rest of the file stays";
    EXPECT_NE(Ferramenta(QStringLiteral("--grava-senha-banco"), " \n").codigo, 0);
    QFile::remove(Arquivo());
}

} // namespace
