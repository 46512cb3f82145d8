// [Banco] Senha read by scripts/servidor-firebird (through zorb-instalacao) exactly as the program reads
// it, for values a person may type: quotes, ";", ",", tab, "\", "&". And stored by the script the same way.
#include "core/fabricante.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/caminhos_teste.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString texto;
    QString erro;
};

Saida Ferramenta(const QString& opcao, const QByteArray& entrada = {}) {
    QProcess p;
    p.start(CaminhoPrograma(QStringLiteral("zorb-instalacao")), {opcao});
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1)) return {};
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    if (texto.endsWith(u'\n')) texto.chop(1);
    return {p.exitCode(), texto, QString::fromUtf8(p.readAllStandardError())};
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

QByteArray Conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The tool rewrote the whole file through the settings writer: a file the program refuses came out as one
// it accepts (the unreadable line dropped, the rest in force), and the installer's comments were lost.
// Now only the password's line changes, and a refused file is left as it is, the cause told.
TEST(SenhaDaInstalacao, SoALinhaDaSenhaMudaEUmArquivoRecusadoFicaComoEsta) {
    const struct {
        const char* nome;
        QByteArray antes;
        QByteArray depois; // empty: refused
        const char* causa;
    } casos[] = {
        {"linha da senha trocada, comentários e fim de linha mantidos",
         "; instalação da loja\r\n[Empresas]\r\n; o grupo\r\nGrupo=12345678\r\n[Banco]\r\nUsuario=SYSDBA\r\n"
         "; trocada pelo script\r\nSenha=antiga\r\n\r\n[Outra]\r\nSenha=x\r\n",
         "; instalação da loja\r\n[Empresas]\r\n; o grupo\r\nGrupo=12345678\r\n[Banco]\r\nUsuario=SYSDBA\r\n"
         "; trocada pelo script\r\nSenha=Nova2025x\r\n\r\n[Outra]\r\nSenha=x\r\n",
         nullptr},
        {"senha acrescentada à seção", "[Banco]\nUsuario=SYSDBA\n; fim do banco\n\n[Empresas]\nGrupo=1\n",
         "[Banco]\nUsuario=SYSDBA\nSenha=Nova2025x\n; fim do banco\n\n[Empresas]\nGrupo=1\n", nullptr},
        {"seção acrescentada", "; só comentário\n[Empresas]\nGrupo=1",
         "; só comentário\n[Empresas]\nGrupo=1\n[Banco]\nSenha=Nova2025x\n", nullptr},
        {"linha malformada",
         "; comentário\n[Empresas]\nGrupo\n[Banco]\nSenha=antiga\n",
         {},
         "a linha 3 está malformada"},
        {"valor cortado no ponto e vírgula",
         "[Banco]\nSenha=abc;def\n",
         {},
         "a linha 2 ([Banco] Senha) não pode ser lida como está escrita"},
        {"gravado em Windows-1252",
         "[Empresas]\nIntegrador=Integra\xe7\xe3o\n",
         {},
         "está gravado em Windows-1252 (ANSI), não em UTF-8"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(Arquivo());
        Grava(c.antes);
        const Saida gravada = Ferramenta(QStringLiteral("--grava-senha-banco"), "Nova2025x\n");
        if (c.causa) {
            EXPECT_EQ(gravada.codigo, 1);
            EXPECT_TRUE(gravada.erro.contains(QString::fromUtf8(c.causa))) << gravada.erro.toStdString();
            EXPECT_EQ(Conteudo(Arquivo()), c.antes);
        } else {
            EXPECT_EQ(gravada.codigo, 0) << gravada.erro.toStdString();
            EXPECT_EQ(Conteudo(Arquivo()), c.depois);
            EXPECT_EQ(ModoArquivo(Arquivo()), 0600);
            EXPECT_EQ(LeAcessoBanco().senha, QStringLiteral("Nova2025x"));
        }
    }
    // A link at the file's name: neither followed nor replaced.
    QFile::remove(Arquivo());
    const QString alheio = Arquivo() + QStringLiteral(".alheio");
    {
        QFile f(alheio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Banco]\nSenha=deoutro\n");
    }
    ASSERT_TRUE(QFile::link(alheio, Arquivo()));
    const Saida gravada = Ferramenta(QStringLiteral("--grava-senha-banco"), "Nova2025x\n");
    EXPECT_EQ(gravada.codigo, 1);
    EXPECT_TRUE(gravada.erro.contains(QStringLiteral("Há um atalho (link)"))) << gravada.erro.toStdString();
    EXPECT_EQ(QFileInfo(Arquivo()).symLinkTarget(), alheio);
    EXPECT_EQ(Conteudo(alheio), "[Banco]\nSenha=deoutro\n");
    QFile::remove(Arquivo());
    QFile::remove(alheio);
}

} // namespace
