// A file about to hold a password is made its owner's only, never through a link.
#include "platform/configuracoes.h"
#include "platform/sistema.h"
#include "tests/support/arquivos_teste.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The settings file's own writing (owner-only, never through a link, told on failure) is core's
// GravaRegistro: tests/core/configuracoes_usuario_test.cpp.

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
