// The workstation settings keep the logon and certificate passwords: only their owner may read them.
#include "platform/configuracoes.h"
#include "platform/sistema.h"
#include "tests/support/arquivos_teste.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ArquivoConfiguracoes() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZORB"),
                     QStringLiteral("ZORB"))
        .fileName();
}

} // namespace

TEST(Configuracoes, SenhasGravadasNumArquivoSoDoDono) {
    const QString arquivo = ArquivoConfiguracoes();
    // No file yet, a file left open to the group and to everyone.
    for (int antes : {-1, 0644, 0666}) {
        SCOPED_TRACE(antes);
        QFile::remove(arquivo);
        if (antes > 0) {
            QDir().mkpath(QFileInfo(arquivo).absolutePath());
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[General]\nUSU=ANA\n");
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), antes), 0);
        }
        plataforma::GravaConfiguracao(QStringLiteral("\\Software\\ZORB"), QStringLiteral("SENHA"),
                                      QStringLiteral("SEGREDO"));
        plataforma::GravaConfiguracao(QStringLiteral("\\Software\\ZORB\\Certificados"),
                                      QStringLiteral("empresa"), QStringLiteral("s3nh@ do pfx"));
        EXPECT_EQ(ModoArquivo(arquivo), 0600);
        EXPECT_EQ(plataforma::LeConfiguracao(QStringLiteral("\\Software\\ZORB"), QStringLiteral("SENHA")),
                  "SEGREDO");
        EXPECT_EQ(plataforma::LeConfiguracao(QStringLiteral("\\Software\\ZORB\\Certificados"),
                                             QStringLiteral("empresa")),
                  "s3nh@ do pfx");
    }
}

TEST(Configuracoes, ArquivoSoDoDonoGuardaOConteudoOuCriaVazio) {
    QTemporaryDir pasta;
    const QString existente = pasta.filePath(QStringLiteral("log.txt"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("linha\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(existente).constData(), 0444), 0);
    EXPECT_TRUE(plataforma::ArquivoSoDoDono(existente));
    EXPECT_EQ(ModoArquivo(existente), 0600);
    QFile lido(existente);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), "linha\r\n");

    const QString novo = pasta.filePath(QStringLiteral("novo.txt"));
    EXPECT_TRUE(plataforma::ArquivoSoDoDono(novo));
    EXPECT_EQ(ModoArquivo(novo), 0600);
    EXPECT_EQ(QFileInfo(novo).size(), 0);

    EXPECT_FALSE(plataforma::ArquivoSoDoDono(pasta.filePath(QStringLiteral("sem/pasta.txt"))));
}

// A link planted at the name (to a file of someone else, a folder or nothing) is never followed: the
// call fails saying why, its target keeps its permissions, and nothing is created where it points.
TEST(Configuracoes, ArquivoSoDoDonoNaoSegueLinkPlantado) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("alheio.txt"));
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), 0644), 0);
    const QString semAlvo = pasta.filePath(QStringLiteral("criado_pelo_link.txt"));
    for (const QString& destino : {alvo, pasta.path(), semAlvo}) {
        SCOPED_TRACE(destino.toStdString());
        const QString link = pasta.filePath(QStringLiteral("log.txt"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(destino, link));
        errno = 0;
        EXPECT_FALSE(plataforma::ArquivoSoDoDono(link));
        EXPECT_EQ(
            plataforma::CausaErroArquivo(errno),
            QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido."));
    }
    EXPECT_EQ(ModoArquivo(alvo), 0644);
    EXPECT_FALSE(QFileInfo::exists(semAlvo));
}
