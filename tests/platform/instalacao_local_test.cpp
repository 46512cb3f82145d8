// What a fresh machine needs of the platform layer: a data root that is never the source checkout, a
// test run that writes only under its own folder, and a clean-up that can't take the current folder.
#include "platform/caminhos.h"
#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class Ambiente {
public:
    Ambiente(const char* nome, const QByteArray& valor) : nome_(nome), antigo_(qgetenv(nome)) {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor);
    }
    ~Ambiente() { qputenv(nome_, antigo_); }

private:
    const char* nome_;
    QByteArray antigo_;
};

TEST(RaizDeDados, CheckoutEmZorbNaoViraRaiz) {
    QTemporaryDir casa;
    Ambiente home("HOME", casa.path().toLocal8Bit());
    Ambiente raiz("ZORB_RAIZ", QByteArray());
    EXPECT_EQ(plataforma::RaizDados(), casa.filePath("zorb"));
    QDir().mkpath(casa.filePath("zorb/dados"));
    EXPECT_EQ(plataforma::RaizDados(), casa.filePath("zorb")) << "a data root of its own stays";
    QDir().mkpath(casa.filePath("zorb/scripts"));
    QFile(casa.filePath("zorb/scripts/instala-e-compila")).open(QIODevice::WriteOnly);
    EXPECT_EQ(plataforma::RaizDados(), casa.filePath("zorb-dados"));
    QFile::remove(casa.filePath("zorb/scripts/instala-e-compila"));
    QDir().mkpath(casa.filePath("zorb/.git"));
    EXPECT_EQ(plataforma::RaizDados(), casa.filePath("zorb-dados"));
}

TEST(PastasDosTestes, TemporariaEDoProprioBinario) {
    EXPECT_NE(QDir::cleanPath(QDir::tempPath()), QStringLiteral("/tmp"));
    EXPECT_TRUE(QDir::tempPath().endsWith(QStringLiteral("/tmp")));
    EXPECT_TRUE(QDir(QDir::tempPath()).exists());
}

TEST(PastasDosTestes, LimpezaRecusaCaminhoVazioOuRelativo) {
    QTemporaryDir pasta;
    const QString atual = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    QFile(pasta.filePath("fica.txt")).open(QIODevice::WriteOnly);
    QDir().mkpath(pasta.filePath("sub/dentro"));
    for (const QString& caminho : {QString(), QStringLiteral(" "), QStringLiteral("."), QStringLiteral("sub"),
                                   QStringLiteral("/"), QStringLiteral("//")}) {
        bool apagou = true;
        EXPECT_NONFATAL_FAILURE(apagou = ApagaPastaTeste(caminho), "Limpeza recusada");
        EXPECT_FALSE(apagou) << caminho.toStdString();
        EXPECT_NONFATAL_FAILURE(apagou = ApagaPastaVaziaTeste(caminho), "Limpeza recusada");
        EXPECT_FALSE(apagou) << caminho.toStdString();
    }
    EXPECT_TRUE(QFile::exists(pasta.filePath("fica.txt")));
    EXPECT_TRUE(QDir(pasta.filePath("sub/dentro")).exists());
    QDir::setCurrent(atual);

    EXPECT_TRUE(ApagaPastaVaziaTeste(pasta.filePath("sub/dentro")));
    EXPECT_TRUE(ApagaPastaTeste(pasta.filePath("sub")));
    EXPECT_FALSE(QDir(pasta.filePath("sub")).exists());
    EXPECT_TRUE(ApagaPastaTeste(pasta.filePath("nunca_existiu")));
}

} // namespace
