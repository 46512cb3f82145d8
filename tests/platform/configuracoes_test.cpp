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
