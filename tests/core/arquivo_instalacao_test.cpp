// The installation file rewritten while the program runs into one the exact check refuses: what was in
// force stays (switches, password, the maker's server), and the refusal is told once, when the file is
// read, in the words the start-up uses.
#include "core/fabricante.h"
#include "platform/caminhos.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/fifo_na_pasta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString Arquivo() {
    return plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
}

void Grava(const QByteArray& conteudo) {
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

TEST(ArquivoInstalacao, TrocadoPorUmRecusadoMantemOQueValiaEAvisaUmaVez) {
    const struct {
        const char* nome;
        QByteArray conteudo;
        const char* causa;
    } casos[] = {
        {"ponto e vírgula no valor", "[Interruptores]\nGrupoVesko=12345678;98765432\n",
         "a linha 2 ([Interruptores] GrupoVesko) não pode ser lida como está escrita"},
        {"linha sem igual", "[Interruptores]\nGrupoVesko\n", "a linha 2 está malformada"},
        {"gravado em Windows-1252", "[Empresas]\nIntegrador=Integra\xe7\xe3o\n",
         "está gravado em Windows-1252 (ANSI), não em UTF-8"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava("[Interruptores]\nGrupoVesko=12345678, 98765432000110\n[Banco]\nSenha=Segredo9\n"
              "[Fabricante]\nServidor=https://servidor.exemplo\n");
        ASSERT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")),
                  QStringLiteral("12345678,98765432000110"));
        Grava(c.conteudo);
        Roteiro().EsperaMensagem(QStringLiteral("O arquivo de instalação \"") + Arquivo() +
                                 QStringLiteral("\" não pôde ser lido: ") + QString::fromUtf8(c.causa));
        EXPECT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")),
                  QStringLiteral("12345678,98765432000110"));
        // Told when the reading's operation returns to the event loop.
        QCoreApplication::processEvents();
        EXPECT_FALSE(Roteiro().Pendentes()) << "a recusa não foi dita ao ler o arquivo";
        // Told once: the next readings take what was in force without a word.
        EXPECT_EQ(LeValorInstalacao(QStringLiteral("Banco/Senha")), QStringLiteral("Segredo9"));
        EXPECT_EQ(LeDadosFabricante().Servidor, QStringLiteral("https://servidor.exemplo"));
        EXPECT_FALSE(DefeitoArquivoInstalacao().isEmpty());
    }
    // Mended, the file is taken as it is now.
    Grava("[Interruptores]\nGrupoVesko=11111111\n");
    EXPECT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")), QStringLiteral("11111111"));
    EXPECT_EQ(LeValorInstalacao(QStringLiteral("Banco/Senha")), QString());
    QFile::remove(Arquivo());
}

// The version in force was kept in a temporary file: with the temporary folder full or read-only none was
// kept, and a later refused file turned every switch off without a word. It is kept in memory now.
TEST(ArquivoInstalacao, PastaTemporariaRecusadaNaoApagaOQueValia) {
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        PreparaRecusa(disco, caso, QStringLiteral("outro"), "de outro");
        const bool tinha = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray temporaria = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(disco.Pasta()));
        PartidaArquivoInstalacao();
        Grava("[Interruptores]\nGrupoVesko=12345678\n[Banco]\nSenha=Segredo9\n");
        EXPECT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")), QStringLiteral("12345678"));
        Grava("[Interruptores]\nGrupoVesko\n");
        Roteiro().EsperaMensagem(QStringLiteral("O arquivo de instalação \"") + Arquivo() +
                                 QStringLiteral("\" não pôde ser lido: a linha 2 está malformada"));
        EXPECT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")), QStringLiteral("12345678"));
        EXPECT_EQ(LeValorInstalacao(QStringLiteral("Banco/Senha")), QStringLiteral("Segredo9"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Roteiro().Pendentes()) << "a recusa não foi dita";
        if (tinha)
            qputenv("TMPDIR", temporaria);
        else
            qunsetenv("TMPDIR");
        Roteiro().Limpa();
    }
    QFile::remove(Arquivo());
    PartidaArquivoInstalacao();
}

// A named pipe at the installation file's name, no writer coming: the program's start used to wait for
// good, showing nothing. It is refused at once, in words, and reads empty.
TEST(ArquivoInstalacao, PipeNoLugarDoArquivoRecusadoSemEsperar) {
    QFile::remove(Arquivo());
    PartidaArquivoInstalacao();
    FifoNaPasta fifo(Arquivo());
    ASSERT_TRUE(fifo.Criado());
    const QString defeito = DefeitoArquivoInstalacao();
    EXPECT_FALSE(defeito.isEmpty());
    EXPECT_EQ(LeValorInstalacao(QStringLiteral("Banco/Senha")), QString());
    EXPECT_FALSE(fifo.Liberou());
    EXPECT_TRUE(ArquivoInstalacaoNaoLido(defeito).startsWith(QStringLiteral("O arquivo de instalação")));
    PartidaArquivoInstalacao();
}

// The file flipped between a version taken and one refused while it is read: a reading used to check one
// version and then open the file again by its name, applying the refused one's values. What is read now is
// always a version that was checked. A race: it runs a bounded number of readings and says how many.
TEST(ArquivoInstalacao, TrocadoDuranteALeituraSoAplicaOQueFoiConferido) {
    const QByteArray aceita = "[Interruptores]\nGrupoVesko=12345678\n";
    const QByteArray recusada = "[Interruptores]\nGrupoVesko=99999999;1\n";
    QFile::remove(Arquivo());
    Grava(aceita);
    PartidaArquivoInstalacao();
    ASSERT_EQ(LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko")), QStringLiteral("12345678"));
    std::atomic<bool> fim{false};
    std::thread troca([&] {
        const QString temporario = Arquivo() + QStringLiteral(".troca");
        for (int i = 0; !fim; ++i) {
            QFile f(temporario);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
            f.write(i % 2 ? aceita : recusada);
            f.close();
            ::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(Arquivo()).constData());
        }
    });
    int rodadas = 0, recusadasAplicadas = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (; rodadas < 3000 && relogio.elapsed() < 5000; ++rodadas) {
        const QString lido = LeValorInstalacao(QStringLiteral("Interruptores/GrupoVesko"));
        if (lido != QStringLiteral("12345678")) ++recusadasAplicadas;
    }
    fim = true;
    troca.join();
    std::cout << "[ leituras ] " << rodadas << " leituras com o arquivo trocando\n";
    EXPECT_EQ(recusadasAplicadas, 0) << "de " << rodadas << " leituras";
    // The refusals told meanwhile are waiting for the event loop: none is for this test to answer.
    QCoreApplication::removePostedEvents(QCoreApplication::instance());
    Roteiro().Limpa();
    QFile::remove(Arquivo());
    PartidaArquivoInstalacao();
}

} // namespace
