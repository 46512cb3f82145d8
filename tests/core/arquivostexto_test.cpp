#include "core/arquivostexto.h"
#include "core/gravaarquivo.h"

#include "platform/caminhos.h"
#include "tests/support/fifo_na_pasta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fresh folder under c:\tempzorb, reachable by its Windows path as the callers write it.
class ArquivosTexto : public ::testing::Test {
protected:
    QTemporaryDir pasta{plataforma::PastaTemp() + "/arquivos-XXXXXX"};

    QString Windows(const QString& nome) const {
        return "c:\\tempzorb\\" + QFileInfo(pasta.path()).fileName() + "\\" + nome;
    }
    QString Local(const QString& nome) const { return pasta.path() + '/' + nome; }

    QByteArray Bytes(const QString& nome) const {
        QFile f(Local(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    void Cria(const QString& nome, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(Local(nome)).path());
        QFile f(Local(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(ArquivosTexto, SalvaEmWindows1252ComCrLfByteAByte) {
    SalvaListaArquivo(Windows("lista.txt"), {"Ação", "", "€ 1,00"});
    EXPECT_EQ(Bytes("lista.txt"), QByteArray("A\xE7\xE3o\r\n\r\n\x80 1,00\r\n"));

    SalvaListaArquivo(Windows("lista.txt"), {});
    EXPECT_EQ(Bytes("lista.txt"), QByteArray()) << "sobrescreve; lista vazia dá arquivo vazio";

    Cria("texto.txt", "conteúdo antigo bem mais comprido\r\n");
    SalvaTextoArquivo(Windows("texto.txt"), "Não");
    EXPECT_EQ(Bytes("texto.txt"), QByteArray("N\xE3o\r\n"));
    SalvaTextoArquivo(Windows("texto.txt"), "");
    EXPECT_EQ(Bytes("texto.txt"), QByteArray("\r\n")) << "texto vazio dá uma linha vazia";
}

TEST_F(ArquivosTexto, SalvarEmPastaInexistenteNaoFalhaNemCriaAPasta) {
    EXPECT_FALSE(SalvaListaArquivo(Windows("nao_existe\\a.txt"), {"x"}));
    EXPECT_FALSE(SalvaTextoArquivo(Windows("nao_existe\\b.txt"), "x"));
    EXPECT_FALSE(QFileInfo::exists(Local("nao_existe")));
}

// A reader that opened the file before (another program, a later upload) reads the old file whole, never
// a truncated or half-written one; the folder holds only the file afterwards.
TEST_F(ArquivosTexto, SalvarTrocaOArquivoInteiroSemDeixarTemporario) {
    Cria("troca.txt", "antigo completo\r\n");
    QFile leitor(Local("troca.txt"));
    ASSERT_TRUE(leitor.open(QIODevice::ReadOnly));
    EXPECT_TRUE(SalvaListaArquivo(Windows("troca.txt"), {"novo"}));
    EXPECT_EQ(leitor.readAll(), QByteArray("antigo completo\r\n"));
    EXPECT_EQ(Bytes("troca.txt"), QByteArray("novo\r\n"));
    EXPECT_TRUE(SalvaTextoArquivo(Windows("troca.txt"), "outro"));
    EXPECT_EQ(Bytes("troca.txt"), QByteArray("outro\r\n"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"troca.txt"});

    // A name that is a folder can't be written: false, and the folder stays.
    QDir().mkpath(Local("pasta"));
    EXPECT_FALSE(SalvaListaArquivo(Windows("pasta"), {"x"}));
    EXPECT_TRUE(QFileInfo(Local("pasta")).isDir());
}

TEST_F(ArquivosTexto, AnexaAoFimDoArquivoExistente) {
    Cria("log.txt", "um\r\n");
    EXPECT_TRUE(AnexaListaArquivo(Windows("log.txt"), {"dois", "três"}));
    EXPECT_EQ(Bytes("log.txt"), QByteArray("um\r\ndois\r\ntr\xEAs\r\n"));
    EXPECT_TRUE(AnexaListaArquivo(Windows("log.txt"), {}));
    EXPECT_EQ(Bytes("log.txt"), QByteArray("um\r\ndois\r\ntr\xEAs\r\n"));
}

TEST_F(ArquivosTexto, AnexaEmArquivoSomenteLeituraTornandoOGravavel) {
    Cria("ro.txt", "a\r\n");
    QFile::setPermissions(Local("ro.txt"), QFile::ReadOwner);
    EXPECT_TRUE(AnexaListaArquivo(Windows("ro.txt"), {"b"}));
    EXPECT_EQ(Bytes("ro.txt"), QByteArray("a\r\nb\r\n"));
    EXPECT_TRUE(QFile::permissions(Local("ro.txt")) & QFile::WriteOwner) << "fica gravável";
}

// The SQL log's name taken by a link to another file (read-only or not): nothing is appended through it,
// its target keeps its bytes and permissions, and the failure names the link as its cause.
TEST_F(ArquivosTexto, AnexaNaoSegueLinkPlantadoNoNome) {
    Cria("alheio.txt", "de outro\r\n");
    for (const QFile::Permissions modo :
         {QFile::Permissions(QFile::ReadOwner), QFile::ReadOwner | QFile::WriteOwner}) {
        SCOPED_TRACE(int(modo.toInt()));
        QFile::setPermissions(Local("alheio.txt"), modo);
        QFile::remove(Local("log.txt"));
        ASSERT_TRUE(QFile::link(Local("alheio.txt"), Local("log.txt")));
        EXPECT_FALSE(AnexaListaArquivo(Windows("log.txt"), {"segredo"}));
        EXPECT_EQ(
            CausaFalhaGravacao(),
            QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido."));
        EXPECT_EQ(Bytes("alheio.txt"), QByteArray("de outro\r\n"));
        EXPECT_EQ(QFile::permissions(Local("alheio.txt")) & (QFile::ReadOwner | QFile::WriteOwner), modo);
    }
}

// The monthly run's log: made when missing, appended to after, never written through a link at its name.
TEST_F(ArquivosTexto, AnexaCriandoFazOArquivoMasNaoSegueLink) {
    EXPECT_TRUE(AnexaBytesCriando(Windows("mensal.log"), "um\n"));
    EXPECT_TRUE(AnexaBytesCriando(Windows("mensal.log"), "dois\n"));
    EXPECT_EQ(Bytes("mensal.log"), QByteArray("um\ndois\n"));
    ASSERT_TRUE(QFile::link(Local("criado_pelo_link.log"), Local("plantado.log")));
    EXPECT_FALSE(AnexaBytesCriando(Windows("plantado.log"), "segredo\n"));
    EXPECT_FALSE(QFileInfo::exists(Local("criado_pelo_link.log")));
}

TEST_F(ArquivosTexto, AnexaSemArquivoFalhaSemCriarNada) {
    EXPECT_FALSE(AnexaListaArquivo(Windows("ausente.txt"), {"x"}));
    EXPECT_FALSE(QFileInfo::exists(Local("ausente.txt")));

    QDir().mkpath(Local("pasta"));
    EXPECT_FALSE(AnexaListaArquivo(Windows("pasta"), {"x"})) << "uma pasta não é arquivo";
}

TEST_F(ArquivosTexto, CarregaAcrescentandoAsLinhasALista) {
    Cria("ler.txt", "A\xE7\xE3o\r\nunix\nmac\r\r\n\x80 fim sem quebra");
    QStringList lista = {"já estava"};
    CarregaArquivoLista(Windows("ler.txt"), lista);
    EXPECT_EQ(lista, QStringList({"já estava", "Ação", "unix", "mac", "", "€ fim sem quebra"}));

    Cria("final.txt", "a\r\nb\r\n");
    QStringList semLinhaExtra;
    CarregaArquivoLista(Windows("final.txt"), semLinhaExtra);
    EXPECT_EQ(semLinhaExtra, QStringList({"a", "b"}));

    CarregaArquivoLista(Windows("ausente.txt"), lista);
    EXPECT_EQ(lista.size(), 6) << "arquivo ausente não mexe na lista";
}

// A list saved again by an editor: its encoding is read from the file, so the first line after a
// byte-order mark and every accent come as they were typed.
TEST_F(ArquivosTexto, ListaLidaNaCodificacaoQueOArquivoMostra) {
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"windows-1252", "A\xE7\xE3o\r\nP\xC7\r\n"},
        {"utf-8 com marca", "\xEF\xBB\xBF"
                            "A\xC3\xA7\xC3\xA3o\r\nP\xC3\x87\r\n"},
        {"utf-8 sem marca", "A\xC3\xA7\xC3\xA3o\nP\xC3\x87\n"},
        {"utf-16 com marca",
         QByteArray("\xFF\xFE", 2) + QByteArray("A\0\xE7\0\xE3\0o\0\r\0\n\0P\0\xC7\0", 16)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cria("lista.txt", c.bytes);
        QStringList lista;
        CarregaArquivoLista(Windows("lista.txt"), lista);
        EXPECT_EQ(lista, QStringList({"Ação", "PÇ"}));
        EXPECT_EQ(LeLinhaArquivo(Windows("lista.txt"), 1), "Ação");
    }
}

TEST_F(ArquivosTexto, LeLinhaContandoDeUmEAparando) {
    Cria("linhas.txt", "  primeira \t\r\n\tsegunda\x01\r\n\r\n\xA0quarta");
    struct Caso {
        QString arquivo;
        int n;
        QString esperado;
    } casos[] = {
        {"linhas.txt", 1, "primeira"}, {"linhas.txt", 2, "segunda"},
        {"linhas.txt", 3, ""},         {"linhas.txt", 4, "\u00A0quarta"}, // not a blank for the system's trim
        {"linhas.txt", 5, ""},         {"linhas.txt", 0, ""},
        {"linhas.txt", -1, ""},        {"ausente.txt", 1, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LeLinhaArquivo(Windows(c.arquivo), c.n), c.esperado)
            << c.arquivo.toStdString() << " " << c.n;
}

TEST_F(ArquivosTexto, ListaArquivosComOuSemSubpastas) {
    for (const char* nome :
         {"b.txt", "A.txt", ".oculto", "sub/x.txt", "sub/mais/y.txt", "vazia/.keep", "z.txt"})
        Cria(QString("raiz/") + nome, "x");
    QDir().mkpath(Local("raiz/sem_arquivos"));
    const QString raiz = Local("raiz");

    QStringList lista = {"antes"};
    ListaArquivos(Windows("raiz"), lista, false);
    EXPECT_EQ(lista,
              QStringList({"antes", raiz + "/.oculto", raiz + "/A.txt", raiz + "/b.txt", raiz + "/z.txt"}));

    QStringList recursiva;
    ListaArquivos(Windows("raiz\\"), recursiva, true);
    EXPECT_EQ(recursiva,
              QStringList({raiz + "/.oculto", raiz + "/A.txt", raiz + "/b.txt", raiz + "/sub/mais/y.txt",
                           raiz + "/sub/x.txt", raiz + "/vazia/.keep", raiz + "/z.txt"}));

    QStringList nada;
    ListaArquivos(Windows("ausente"), nada, true);
    EXPECT_TRUE(nada.isEmpty());
}

TEST_F(ArquivosTexto, ListaArquivosNaoEntraEmLacoDeLinks) {
    Cria("laco/a.txt", "x");
    ASSERT_TRUE(QFile::link(Local("laco"), Local("laco/volta")));
    QStringList lista;
    ListaArquivos(Local("laco"), lista, true);
    EXPECT_EQ(lista, QStringList({Local("laco/a.txt")}));
}

// A named pipe, a link or a device in a folder is never waited on nor read: the listing names it apart,
// and every reader refuses it, even one that was a regular file when the folder was listed.
TEST_F(ArquivosTexto, PipeNaPastaNaoTravaENaoEhLido) {
    Cria("fifo/a.txt", "linha\r\n");
    FifoNaPasta fifo(Local("fifo/pipe.txt"));
    ASSERT_TRUE(fifo.Criado());
    ASSERT_TRUE(QFile::link(Local("fifo/a.txt"), Local("fifo/link.txt")));
    QStringList lista, outros;
    ListaArquivos(Local("fifo"), lista, false, &outros);
    EXPECT_EQ(lista, QStringList({Local("fifo/a.txt")}));
    EXPECT_EQ(outros, QStringList({Local("fifo/link.txt"), Local("fifo/pipe.txt")}));
    EXPECT_EQ(NomeiaIgnorados(outros).value(1),
              "Ignorado, não é um arquivo comum: " + Local("fifo/pipe.txt"));

    QByteArray conteudo;
    QString causa;
    EXPECT_TRUE(LeArquivoComum(Local("fifo/a.txt"), conteudo, &causa));
    EXPECT_EQ(conteudo, QByteArray("linha\r\n"));
    const struct {
        const char* nome;
        const char* causa;
    } recusados[] = {
        {"fifo/pipe.txt", "O arquivo não é um arquivo comum."},
        {"fifo/link.txt", "Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido."},
        {"fifo", "Há uma pasta com o nome do arquivo."}};
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.nome);
        EXPECT_FALSE(LeArquivoComum(Local(r.nome), conteudo, &causa));
        EXPECT_TRUE(conteudo.isEmpty());
        EXPECT_EQ(causa, QString::fromUtf8(r.causa));
    }
    // The line readers take the same way.
    EXPECT_EQ(LeLinhaArquivo(Local("fifo/pipe.txt"), 1), "");
    QStringList linhas;
    CarregaArquivoLista(Local("fifo/pipe.txt"), linhas);
    EXPECT_TRUE(linhas.isEmpty());
    // Swapped for a pipe after the listing: the check is on what was opened.
    ASSERT_TRUE(QFile::remove(Local("fifo/a.txt")));
    FifoNaPasta trocado(Local("fifo/a.txt"));
    ASSERT_TRUE(trocado.Criado());
    EXPECT_FALSE(LeArquivoComum(lista.first(), conteudo, &causa));
    EXPECT_EQ(causa, "O arquivo não é um arquivo comum.");
    EXPECT_FALSE(fifo.Liberou() || trocado.Liberou()) << "um leitor esperou pelo pipe";
}

// A file over the reading's limit is refused from its size, before a byte is read: a 2 GB file (sparse, so
// the disk holds none of it) is told in words, and one at the limit is read whole.
TEST_F(ArquivosTexto, ArquivoAcimaDoLimiteRecusadoPeloTamanho) {
    Cria("grande.xml", "");
    {
        QFile f(Local("grande.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(2) << 30));
    }
    QByteArray conteudo;
    QString causa;
    EXPECT_FALSE(LeArquivoComum(Local("grande.xml"), conteudo, &causa));
    EXPECT_TRUE(conteudo.isEmpty());
    EXPECT_EQ(causa, "O arquivo tem 2048 MB; esta leitura aceita até 64 MB.");
    EXPECT_TRUE(LeLinhaArquivo(Local("grande.xml"), 1).isEmpty());

    Cria("limite.txt", QByteArray(1000, 'a'));
    EXPECT_TRUE(LeArquivoComum(Local("limite.txt"), conteudo, &causa, 1000));
    EXPECT_EQ(conteudo.size(), 1000);
    EXPECT_FALSE(LeArquivoComum(Local("limite.txt"), conteudo, &causa, 999));
    EXPECT_EQ(causa, "O arquivo tem 1000 bytes; esta leitura aceita até 999 bytes.");
}

TEST(ContemBits, VerdadeiroSoComTodosOsBitsDaMascara) {
    struct Caso {
        int valor, mascara;
        bool esperado;
    } casos[] = {
        {0x10, 0x10, true},  {0x31, 0x10, true}, {0x01, 0x10, false}, {0x13, 0x03, true},
        {0x12, 0x03, false}, {0x00, 0x00, true}, {-1, 0x7FFF, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ContemBits(c.valor, c.mascara), c.esperado) << c.valor << " & " << c.mascara;
}
