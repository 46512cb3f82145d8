// The ./run script on a copy of the checkout whose build step and programs are stand-ins that note how
// they were called: it builds only the program and zorb-criabase, creates the database of the data root
// in force for the state in ZORB_UF (BA when unset), and points ZORB.CS at that root's database.
#include "tests/support/caminhos_teste.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Grava(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    arquivo.close();
    arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);
}

QString Le(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(raiz("copia/scripts")));
        ASSERT_TRUE(QDir().mkpath(raiz("copia/build/bin")));
        ASSERT_TRUE(QFile::copy(CaminhoFontes(QStringLiteral("run")), raiz("copia/run")));
        QFile(raiz("copia/run"))
            .setPermissions(QFile(raiz("copia/run")).permissions() | QFileDevice::ExeOwner);
        Grava(raiz("copia/scripts/instala-e-compila"), "#!/usr/bin/env bash\necho \"$*\" >> compilou.txt\n");
        Grava(raiz("copia/build/bin/zorb-criabase"),
              "#!/usr/bin/env bash\necho \"$*\" >> criou.txt\ntouch \"${@: -2:1}\"\n");
        // The program opens the client line when there is one.
        Grava(raiz("copia/build/bin/zorb"),
              "#!/usr/bin/env bash\n{ cat build/bin/ZORB_CLIENTE.CS 2>/dev/null || "
              "cat build/bin/ZORB.CS; } >> abriu.txt\n");
        // The real reader: the data root is the program's own rule.
        ASSERT_TRUE(QFile::copy(CaminhoPrograma(QStringLiteral("zorb-instalacao")),
                                raiz("copia/build/bin/zorb-instalacao")));
    }
    QString raiz(const QString& caminho) const { return pasta_.filePath(caminho); }
    int Roda(const QString& dados, const QString& uf = {}, const QString& casa = {}) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (dados.isEmpty())
            ambiente.remove(QStringLiteral("ZORB_RAIZ"));
        else
            ambiente.insert(QStringLiteral("ZORB_RAIZ"), dados);
        if (!casa.isEmpty()) ambiente.insert(QStringLiteral("HOME"), casa);
        if (uf.isEmpty())
            ambiente.remove(QStringLiteral("ZORB_UF"));
        else
            ambiente.insert(QStringLiteral("ZORB_UF"), uf);
        p.setProcessEnvironment(ambiente);
        p.setWorkingDirectory(raiz("copia"));
        p.start(QStringLiteral("bash"), {raiz("copia/run")});
        p.waitForFinished(-1);
        saida_ = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }
    QTemporaryDir pasta_;
    QString saida_;
};

} // namespace

TEST_F(ScriptRun, CompilaSoOProgramaECriaEAbreOBancoDaRaizEmVigor) {
    ASSERT_EQ(Roda(raiz("um")), 0);
    ASSERT_EQ(Roda(raiz("dois"), QStringLiteral("SE")), 0);
    ASSERT_EQ(Roda(raiz("um")), 0);
    EXPECT_EQ(Le(raiz("copia/compilou.txt")), QString("zorb zorb-criabase zorb-instalacao\n").repeated(3));
    // Each root's database once, for the state asked (BA when none is).
    EXPECT_EQ(Le(raiz("copia/criou.txt")),
              raiz("um/dados/ZORB.FDB") + " BA\n" + raiz("dois/dados/ZORB.FDB") + " SE\n");
    EXPECT_EQ(Le(raiz("copia/abriu.txt")), raiz("um/dados/ZORB.FDB") + "\n" + raiz("dois/dados/ZORB.FDB") +
                                               "\n" + raiz("um/dados/ZORB.FDB") + "\n");
}

TEST_F(ScriptRun, CheckoutEmZorbNaoRecebeOsDados) {
    // The repository cloned to ~/zorb: the default data root would be the checkout itself.
    ASSERT_TRUE(QDir().mkpath(raiz("casa/zorb/.git")));
    ASSERT_EQ(Roda({}, {}, raiz("casa")), 0);
    EXPECT_EQ(Le(raiz("copia/criou.txt")), raiz("casa/zorb-dados/dados/ZORB.FDB") + " BA\n");
    EXPECT_FALSE(QFile::exists(raiz("casa/zorb/dados")));
    EXPECT_TRUE(saida_.contains(raiz("casa/zorb-dados"))) << saida_.toStdString();
}

TEST_F(ScriptRun, CopiaClienteAbreOServidorSemCriarBancoLocal) {
    Grava(raiz("copia/build/bin/ZORB_CLIENTE.CS"), "servidor.empresa.lan/3050:/var/lib/firebird/ZORB.FDB\n");
    ASSERT_EQ(Roda(raiz("um")), 0);
    EXPECT_FALSE(QFile::exists(raiz("copia/criou.txt")));
    EXPECT_FALSE(QFile::exists(raiz("um/dados")));
    EXPECT_FALSE(QFile::exists(raiz("copia/build/bin/ZORB.CS")));
    EXPECT_EQ(Le(raiz("copia/abriu.txt")),
              QStringLiteral("servidor.empresa.lan/3050:/var/lib/firebird/ZORB.FDB\n"));
}

TEST_F(ScriptRun, ServidorComBancoMovidoGuardaOZorbCsQueNomeiaOAlvoDoLink) {
    // As scripts/servidor-firebird leaves it: the database in the server's folder, which this user can't
    // enter (here: missing), reached through a link and localhost.
    const QString alvo = raiz("servidor/data/ZORB.FDB");
    ASSERT_TRUE(QDir().mkpath(raiz("um/dados")));
    ASSERT_TRUE(QFile::link(alvo, raiz("um/dados/ZORB.FDB")));
    for (const QString& linha : {"localhost:" + alvo, "localhost/3051:" + alvo}) {
        Grava(raiz("copia/build/bin/ZORB.CS"), linha.toUtf8() + "\n");
        ASSERT_EQ(Roda(raiz("um")), 0);
        EXPECT_EQ(Le(raiz("copia/build/bin/ZORB.CS")), linha + "\n");
    }
    EXPECT_FALSE(QFile::exists(raiz("copia/criou.txt")));
}
