#include "core/formularios.h"
#include "core/relogio_empresa.h"
#include "core/rotina_em_curso.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/caminhos.h"
#include "tests/support/armadilhas_na_pasta.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/fifo_na_pasta.h"
#include "tests/support/servidores_locais.h"
#include "tests/support/webvesko_apoio.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Interceptacao {
public:
    explicit Interceptacao(InterceptadorFormularios novo)
        : anterior_(InstalaInterceptadorFormularios(std::move(novo))) {}
    ~Interceptacao() { InstalaInterceptadorFormularios(std::move(anterior_)); }

private:
    InterceptadorFormularios anterior_;
};

class FimPedido {
public:
    FimPedido() : anterior_(PedeFimAplicacao) {
        PedeFimAplicacao = [this] { ++pedidos; };
    }
    ~FimPedido() { PedeFimAplicacao = anterior_; }
    int pedidos = 0;

private:
    std::function<void()> anterior_;
};

void Grava(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The maker's server of this installation, written where the program reads it.
class ServidorFabricanteNoIni {
public:
    explicit ServidorFabricanteNoIni(const QString& servidor)
        : arquivo_(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"))) {
        Grava(arquivo_, "[Fabricante]\nServidor=" + servidor.toUtf8() + "/\n");
    }
    ~ServidorFabricanteNoIni() { QFile::remove(arquivo_); }

private:
    QString arquivo_;
};

const QString PastaDoDia = QStringLiteral("/Versoes_Anteriores/Ver_") + HojeEmpresa().toString("yyyy_MM_dd");

class Web : public ::testing::Test {
protected:
    void SetUp() override { Roteiro().Limpa(); }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }
    QTemporaryDir pasta;
};

} // namespace

// Page text

TEST(TextoDaPagina, ComoONavegadorMostra) {
    struct Caso {
        const char* nome;
        QByteArray tipo;
        QByteArray corpo;
        QStringList linhas;
    } casos[] = {
        {"cabeçalho, scripts e estilos não aparecem; parágrafos deixam linha em branco",
         "text/html",
         "<html><head><title>T</title><style>p{}</style></head><body><script>var a=1;</script>"
         "<p>Olá   mundo\n de  novo</p><p>Segunda</p></body></html>",
         {"Olá mundo de novo", "", "Segunda"}},
        {"br e blocos quebram a linha",
         "text/html; charset=utf-8",
         "<div>um<br>dois</div><div>três</div>",
         {"um", "dois", "três"}},
        {"células separadas por tabulação",
         "text/html",
         "<table><tr><td>1</td> <td>2</td></tr><tr><th>3</th><td>4</td></tr></table>",
         {"1\t2", "3\t4"}},
        {"elementos de texto juntos com o espaço entre eles",
         "text/html",
         "<p><b>a</b> <i>b</i>c</p>",
         {"a bc"}},
        {"texto pré-formatado mantém linhas e espaços",
         "text/html",
         "<pre>INICIO\n1|  2\nFIM</pre>",
         {"INICIO", "1|  2", "FIM"}},
        {"entidades", "text/html", "<p>&lt;DADOS&gt; &amp; &aacute;&nbsp;x</p>", {"<DADOS> & á x"}},
        {"página sem tipo reconhecida pelo começo",
         "",
         "<!DOCTYPE html><html><body>Oi</body></html>",
         {"Oi"}},
        {"texto puro linha a linha, sem linha vazia no fim",
         "text/plain",
         "INICIO\r\n1|a\r\nFIM\r\n",
         {"INICIO", "1|a", "FIM"}},
        {"XML mantém as marcas mesmo servido como página",
         "text/html",
         "<?xml version=\"1.0\"?>\n<DADOS><CD_RETORNO>0</CD_RETORNO></DADOS>",
         {"<?xml version=\"1.0\"?>", "<DADOS><CD_RETORNO>0</CD_RETORNO></DADOS>"}},
        {"charset declarado Latin-1", "text/plain; charset=ISO-8859-1", "A\xe7\xe3o", {"Ação"}},
        {"sem charset e bytes que não são UTF-8: Windows-1252", "text/plain", "A\xe7\xe3o \x80", {"Ação €"}},
        {"página Latin-1 sem charset", "text/html", "<p>Pre\xe7o</p>", {"Preço"}},
        {"corpo vazio não dá linhas", "text/html", "", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LinhasDaPagina(c.corpo, c.tipo), c.linhas) << c.nome;
}

TEST_F(Web, PaginaInvisivelAcrescentaTextoSemAbrirJanela) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "text/html; charset=utf-8",
                             "<html><body><h1>Título</h1>Corpo</body></html>"};
    });
    Interceptacao semJanela([](QDialog&, const QString& nome) {
        ADD_FAILURE() << "Janela aberta: " << nome.toStdString();
        return 0;
    });
    QStringList linhas{"antes"};
    AbrePaginaWeb(servidor.Endereco() + "/pagina?x=1", false, linhas);
    EXPECT_EQ(linhas, QStringList({"antes", "Título", "Corpo"}));
    ASSERT_EQ(servidor.Pedidos().size(), 1u);
    const PedidoHttp pedido = servidor.Pedidos()[0];
    EXPECT_EQ(pedido.metodo, "GET");
    EXPECT_EQ(pedido.caminho, "/pagina?x=1");
    EXPECT_EQ(pedido.cabecalhos.value("cache-control"), "no-cache");
}

TEST_F(Web, PaginaMostradaDaOMesmoTextoQuandoOUsuarioFecha) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "text/html", "<p>Linha um</p><div>Linha dois</div>"};
    });
    QString vista;
    int aberturas = 0;
    Interceptacao usuario([&](QDialog& formulario, const QString& nome) {
        ++aberturas;
        EXPECT_EQ(nome, "TfrmWeb");
        vista = static_cast<TfrmWeb&>(formulario).web->toPlainText();
        return 0;
    });
    QStringList linhas;
    AbrePaginaWeb(servidor.Endereco(), true, linhas);
    EXPECT_EQ(aberturas, 1);
    EXPECT_TRUE(vista.contains("Linha dois")) << vista.toStdString();
    EXPECT_EQ(linhas, QStringList({"Linha um", "", "Linha dois"}));
}

TEST_F(Web, PaginaDeErroDoServidorChegaComoTextoEFalhaDeConexaoNaoAcrescentaNada) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{404, "text/html", "<h1>Não encontrado</h1>"};
    });
    QStringList linhas;
    AbrePaginaWeb(servidor.Endereco() + "/INICIO.txt", false, linhas);
    EXPECT_EQ(linhas, QStringList({"Não encontrado"}));

    linhas.clear();
    AbrePaginaWeb(QStringLiteral("http://127.0.0.1:%1/x").arg(PortaFechada()), false, linhas);
    EXPECT_TRUE(linhas.isEmpty());
}

TEST_F(Web, EnderecoComBrancosEAcentosChegaCodificado) {
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{200, "text/plain", "ok"}; });
    QStringList linhas;
    AbrePaginaWeb(servidor.Endereco() + "/s?num_documento=AB 12&nome=João", false, linhas);
    ASSERT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_EQ(servidor.Pedidos()[0].caminho, "/s?num_documento=AB%2012&nome=Jo%C3%A3o");
    EXPECT_EQ(linhas, QStringList({"ok"}));
}

TEST_F(Web, ArquivoLocalComConsultaLidoComoTexto) {
    const QString arquivo = pasta.filePath("pedido.xml");
    Grava(arquivo, "<DADOS>\n<CD_RETORNO>0</CD_RETORNO>\n</DADOS>\n");
    QStringList linhas;
    AbrePaginaWeb(arquivo + "?x=", false, linhas);
    EXPECT_EQ(linhas, QStringList({"<DADOS>", "<CD_RETORNO>0</CD_RETORNO>", "</DADOS>"}));
}

// Downloads

// A local address is read by the reader of regular files: only nothing at the name is "not found"; a pipe
// (never waited on), a link and a folder are told as what they are.
TEST_F(Web, ArquivoLocalQueNaoEComumDizACausa) {
    ArmadilhasNaPasta armadilhas(pasta.path(), "link.txt", "pipe.txt");
    ASSERT_TRUE(armadilhas.Criadas());
    const QString vazia = pasta.filePath("pasta.txt");
    ASSERT_TRUE(QDir().mkpath(vazia));
    const struct {
        QString caminho, erro;
    } casos[] = {{pasta.filePath("falta.txt"), "Arquivo não encontrado: " + pasta.filePath("falta.txt")},
                 {armadilhas.pipe, ArmadilhasNaPasta::CausaPipe},
                 {armadilhas.link, ArmadilhasNaPasta::CausaLink},
                 {vazia, QStringLiteral("Há uma pasta com o nome do arquivo.")}};
    for (const auto& c : casos) {
        const RespostaHttp r = LeEndereco(c.caminho);
        EXPECT_FALSE(r.transportou) << c.caminho.toStdString();
        EXPECT_EQ(r.erro, c.erro);
    }
    EXPECT_FALSE(armadilhas.EsperouPeloPipe());
}

TEST_F(Web, DownloadCompletoSubstituiEGuardaAPrimeiraCopiaDoDia) {
    QByteArray versao = QByteArray(150 * 1024, 'b');
    ServidorHttpLocal servidor([&versao](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", versao};
    });
    const QString destino = pasta.filePath("Atualizador.exe");
    const QString copia = plataforma::PastaExecutavel() + PastaDoDia + "/Atualizador.exe";
    QFile::remove(copia);
    Grava(destino, "versão antiga");
    QProgressBar barra;

    EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/zorb/Atualizador.exe", destino, 100, &barra));
    EXPECT_EQ(Le(destino), versao);
    EXPECT_EQ(Le(copia), "versão antiga");
    EXPECT_EQ(barra.value(), 100);

    const QByteArray segunda = versao;
    versao = QByteArray(160 * 1024, 'c');
    EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/zorb/Atualizador.exe", destino, 100, nullptr));
    EXPECT_EQ(Le(destino), versao);
    EXPECT_EQ(Le(copia), "versão antiga") << "a primeira cópia do dia fica";
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"Atualizador.exe"}));
}

// The download lets the screen's events run to move its bar: a timer that fires there (the backup alert,
// the clock) is told a routine is under way and leaves its work for its next tick.
TEST_F(Web, TimerDuranteODownloadSabeQueHaRotinaEmCurso) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(2 * 1024 * 1024, 'r')};
    });
    int disparos = 0, livres = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++disparos;
        if (!RotinaEmCurso()) ++livres;
    });
    timer.start(0);
    QProgressBar barra;
    const bool baixou = BaixaArquivo(servidor.Endereco() + "/zorb/Atualizador.exe",
                                     pasta.filePath("Atualizador.exe"), 2048, &barra);
    timer.stop();
    EXPECT_TRUE(baixou);
    EXPECT_GT(disparos, 0) << "o download não deixou os eventos rodarem";
    EXPECT_EQ(livres, 0) << "o timer agiu no meio do download";
    EXPECT_FALSE(RotinaEmCurso());
}

// Links planted beside the destination under every name its temporary could once be given: the download
// goes to the destination and the files they point at stay as they were.
TEST_F(Web, DownloadNaoSegueLinkPlantadoAoLado) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(2048, 'n')};
    });
    const QString destino = pasta.filePath("Atualizador.exe");
    const QString vitima = pasta.filePath("vitima.txt");
    Grava(vitima, "intocada");
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(QFile::link(
            vitima,
            destino + QStringLiteral(".%1_%2.parcial").arg(QCoreApplication::applicationPid()).arg(n)));
    EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/zorb/Atualizador.exe", destino, 100, nullptr));
    EXPECT_EQ(Le(destino), QByteArray(2048, 'n'));
    EXPECT_EQ(Le(vitima), "intocada");
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::System | QDir::Files).size(), 2 + 100);
}

TEST_F(Web, DownloadIncompletoMantemOArquivoAnterior) {
    const QByteArray kb400(400 * 1024, 'n');
    const QByteArray kb800(800 * 1024, 'n');
    struct Caso {
        const char* nome;
        RespostaTeste resposta;
        bool servidorFora = false;
        const char* causa; // the words the message ends with, never a bare transport code
    } casos[] = {
        // 800 KB pass the 500 KB margin: only the announced length shows the loss.
        {"conexão cai antes do tamanho anunciado",
         {200, "application/octet-stream", kb800, 1000 * 1024},
         false,
         "a transferência foi interrompida antes do fim"},
        {"completo, mas menor que o esperado menos 500 KB",
         {200, "application/octet-stream", kb400},
         false,
         "esperados ao menos"},
        {"arquivo não publicado",
         {404, "text/html", "<h1>404</h1>"},
         false,
         "o arquivo não está publicado no servidor (HTTP 404)."},
        {"erro do servidor",
         {503, "text/html", "<h1>503</h1>"},
         false,
         "o servidor está com falha ou fora de serviço (HTTP 503)."},
        {"servidor fora do ar", {}, true, "o servidor não aceitou a conexão"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        ServidorHttpLocal servidor([&c](const PedidoHttp&) { return c.resposta; });
        const QString url = c.servidorFora ? QStringLiteral("http://127.0.0.1:%1/a.exe").arg(PortaFechada())
                                           : servidor.Endereco() + "/a.exe";
        const QString destino = pasta.filePath("a.exe");
        Grava(destino, "anterior");
        QProgressBar barra;
        Roteiro().EsperaMensagem("Erro ao fazer Download. Tente novamente.\r" + url);
        EXPECT_FALSE(BaixaArquivo(url, destino, 1000, &barra));
        ASSERT_FALSE(Roteiro().Mensagens().isEmpty());
        const QString dito = Roteiro().Mensagens().back();
        EXPECT_TRUE(dito.contains(QString::fromUtf8(c.causa))) << dito.toStdString();
        EXPECT_FALSE(dito.contains("falha de comunicação")) << dito.toStdString();
        EXPECT_EQ(Le(destino), "anterior");
        EXPECT_LE(barra.value(), 0);
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"a.exe"})) << "sem restos";
    }
}

TEST_F(Web, DownloadIncompletoSemArquivoAnteriorNaoDeixaNada) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(1000, 'x'), 200 * 1024};
    });
    Roteiro().EsperaMensagem("Erro ao fazer Download");
    EXPECT_FALSE(BaixaArquivo(servidor.Endereco() + "/novo.exe", pasta.filePath("novo.exe"), 100, nullptr));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

// A folder that refuses the new file (read-only, full) is told with its cause; trying again would not
// help, so the message doesn't ask for it, and nothing is left there.
TEST_F(Web, PastaQueRecusaODownloadDizACausa) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(300 * 1024, 'x')};
    });
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString destino = PreparaRecusa(disco, caso, QStringLiteral("outro.txt"), "x") + "/novo.exe";
        Roteiro().Limpa();
        Roteiro().EsperaMensagem("Não foi possível gravar o arquivo " + destino + ".\r\r" +
                                 QString::fromUtf8(caso.causa));
        EXPECT_FALSE(BaixaArquivo(servidor.Endereco() + "/novo.exe", destino, 100, nullptr));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(Roteiro().Mensagens().join(u'|').contains("Tente novamente"));
        EXPECT_EQ(disco.Arquivos(), QStringList({"outro.txt"}));
    }
}

// A folder where the file should be is told as such: trying again would not help, so nothing asks to repeat
// or to end the program, and nothing is fetched.
TEST_F(Web, PastaNoLugarDoArquivoDizACausaSemPerguntar) {
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{200, "text/plain", "x"}; });
    const QString destino = pasta.filePath("em_uso.exe");
    QDir().mkpath(destino);
    FimPedido fim;
    Roteiro().EsperaMensagem("Não foi possível gravar o arquivo " + destino +
                             ".\r\rHá uma pasta no lugar do arquivo.");
    EXPECT_FALSE(BaixaArquivo(servidor.Endereco() + "/em_uso.exe", destino, 100, nullptr));
    EXPECT_EQ(fim.pedidos, 0);
    EXPECT_TRUE(servidor.Pedidos().empty());
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
}

// The copy of the day is what the reader of regular files read from the file being replaced: a link at the
// destination (to a file that must not be copied) or a named pipe there is never copied nor waited on, the
// user is told, and the download still takes the name; a link at the copy's own name is never written
// through.
TEST_F(Web, CopiaDoDiaNaoSegueLinkNemEsperaPipe) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(150 * 1024, 'n')};
    });
    const QString segredo = pasta.filePath("segredo.txt");
    Grava(segredo, "senha do banco");
    const QString copias = plataforma::PastaExecutavel() + PastaDoDia;
    {
        SCOPED_TRACE("link no destino");
        const QString destino = pasta.filePath("Tabelas.zip");
        const QString copia = copias + "/Tabelas.zip";
        QFile::remove(copia);
        ASSERT_TRUE(QFile::link(segredo, destino));
        Roteiro().EsperaMensagem("A cópia do dia de " + destino + " não foi guardada: Há um atalho (link)");
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/Tabelas.zip", destino, 100, nullptr));
        EXPECT_FALSE(QFileInfo(destino).isSymLink());
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        EXPECT_FALSE(QFileInfo::exists(copia));
        EXPECT_EQ(Le(segredo), "senha do banco");
    }
    {
        SCOPED_TRACE("pipe no destino");
        const QString destino = pasta.filePath("Pipe.zip");
        QFile::remove(copias + "/Pipe.zip");
        FifoNaPasta fifo(destino);
        ASSERT_TRUE(fifo.Criado());
        Roteiro().EsperaMensagem("A cópia do dia de " + destino +
                                 " não foi guardada: O arquivo não é um arquivo comum.");
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/Pipe.zip", destino, 100, nullptr));
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        EXPECT_FALSE(fifo.Liberou()) << "a cópia do dia esperou pelo pipe";
        EXPECT_FALSE(QFileInfo::exists(copias + "/Pipe.zip"));
    }
    {
        SCOPED_TRACE("link no nome da cópia");
        const QString destino = pasta.filePath("Nomes.zip");
        Grava(destino, "versão antiga");
        const QString copia = copias + "/Nomes.zip";
        QDir().mkpath(copias);
        QFile::remove(copia);
        ASSERT_TRUE(QFile::link(segredo, copia));
        Roteiro().EsperaMensagem("A cópia do dia não foi guardada: há outra coisa no lugar de " + copia);
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/Nomes.zip", destino, 100, nullptr));
        EXPECT_EQ(Le(segredo), "senha do banco");
        QFile::remove(copia);
    }
    {
        SCOPED_TRACE("pipe no nome da cópia");
        const QString destino = pasta.filePath("PipeCopia.zip");
        Grava(destino, "versão antiga");
        const QString copia = copias + "/PipeCopia.zip";
        QFile::remove(copia);
        FifoNaPasta fifo(copia);
        ASSERT_TRUE(fifo.Criado());
        Roteiro().EsperaMensagem("A cópia do dia não foi guardada: há outra coisa no lugar de " + copia);
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/PipeCopia.zip", destino, 100, nullptr));
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        EXPECT_FALSE(fifo.Liberou()) << "a cópia do dia esperou pelo pipe";
    }
    {
        SCOPED_TRACE("pasta no nome da cópia");
        const QString destino = pasta.filePath("PastaCopia.zip");
        Grava(destino, "versão antiga");
        const QString copia = copias + "/PastaCopia.zip";
        QDir().mkpath(copia);
        Roteiro().EsperaMensagem("A cópia do dia não foi guardada: há outra coisa no lugar de " + copia);
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/PastaCopia.zip", destino, 100, nullptr));
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        EXPECT_TRUE(QFileInfo(copia).isDir());
        QDir(copia).removeRecursively();
    }
    {
        SCOPED_TRACE("arquivo comum: a versão anterior copiada inteira");
        const QString destino = pasta.filePath("Comum.zip");
        const QByteArray antiga(3 * 1024 * 1024 + 7, 'v');
        Grava(destino, antiga);
        const QString copia = copias + "/Comum.zip";
        QFile::remove(copia);
        EXPECT_TRUE(BaixaArquivo(servidor.Endereco() + "/Comum.zip", destino, 100, nullptr));
        EXPECT_EQ(Le(copia), antiga);
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        QFile::remove(copia);
    }
}

// The copy of the day goes into the program's own folders: a link at Versoes_Anteriores or at the day's
// folder is refused with its cause and nothing is written where it points (the copy once followed it); the
// download still takes the name.
TEST_F(Web, CopiaDoDiaNaoEscrevePorLinkNasPastasDeVersoes) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "application/octet-stream", QByteArray(150 * 1024, 'n')};
    });
    const QByteArray anterior = qgetenv("ZORB_PASTA_EXE");
    const QString programa = pasta.filePath("programa");
    const QString alvo = pasta.filePath("alvo");
    for (const QString& nivel : {QStringLiteral("/Versoes_Anteriores"), PastaDoDia}) {
        SCOPED_TRACE(nivel.toStdString());
        QDir(programa).removeRecursively();
        QDir(alvo).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(programa + nivel).path()));
        ASSERT_TRUE(QDir().mkpath(alvo));
        ASSERT_TRUE(QFile::link(alvo, programa + nivel));
        const QString destino = pasta.filePath("Tabelas.zip");
        Grava(destino, "versão antiga");
        qputenv("ZORB_PASTA_EXE", QFile::encodeName(programa));
        Roteiro().EsperaMensagem(
            "A cópia do dia de " + destino +
            " não foi guardada: Há um atalho (link) no lugar do arquivo ou da pasta; ele "
            "não foi seguido.");
        const bool baixou = BaixaArquivo(servidor.Endereco() + "/Tabelas.zip", destino, 100, nullptr);
        if (anterior.isNull())
            qunsetenv("ZORB_PASTA_EXE");
        else
            qputenv("ZORB_PASTA_EXE", anterior);
        EXPECT_TRUE(baixou);
        EXPECT_EQ(Le(destino), QByteArray(150 * 1024, 'n'));
        QDirIterator escrito(alvo, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        EXPECT_FALSE(escrito.hasNext()) << "escreveu onde o link aponta: " << escrito.next().toStdString();
        EXPECT_TRUE(QFileInfo(programa + nivel).isSymLink());
        QFile::remove(programa + nivel);
    }
}

TEST_F(Web, ServidorMudoNaoPrendeOPrograma) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.mudo = true;
        return r;
    });
    OpcoesHttp opcoes;
    opcoes.prazoSilencio = 1;
    const RespostaHttp r = HttpGet(servidor.Endereco(), opcoes);
    EXPECT_FALSE(r.transportou);
    // Ended by the silence, not by the server.
    EXPECT_TRUE(r.erro.contains(QStringLiteral("o servidor não respondeu"))) << r.erro.toStdString();
    const ResultadoDownload d = HttpBaixaArquivo(servidor.Endereco(), pasta.filePath("d"), 0, {}, opcoes);
    EXPECT_EQ(d.situacao, SituacaoDownload::Falhou);
    EXPECT_FALSE(QFile::exists(pasta.filePath("d")));
}

// Uploads

TEST_F(Web, EnviarArquivosPoeOsDoisNoMesmoCampoEDevolveAResposta) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "text/plain", "Recebido"};
    });
    const QString danfe = pasta.filePath("danfe.pdf");
    const QString xml = pasta.filePath("nota.xml");
    Grava(danfe, "%PDF-1.4 danfe");
    Grava(xml, "<NFe/>");

    EXPECT_EQ(TfrmWeb::EnviarArquivos(servidor.Endereco() + "/envio", "arq", danfe, xml), "Recebido");
    EXPECT_EQ(TfrmWeb::EnviarArquivos(servidor.Endereco() + "/envio", "arq", danfe, ""), "Recebido");

    const std::vector<PedidoHttp> pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].metodo, "POST");
    EXPECT_FALSE(pedidos[0].cabecalhos.contains("user-agent"));
    ParteMime formulario;
    formulario.cabecalhos = pedidos[0].cabecalhos;
    formulario.corpo = pedidos[0].corpo;
    const std::vector<ParteMime> partes = PartesMultipart(formulario);
    ASSERT_EQ(partes.size(), 2u);
    EXPECT_EQ(ParametroCabecalho(partes[0].Cabecalho("content-disposition"), "name"), "arq");
    EXPECT_EQ(ParametroCabecalho(partes[0].Cabecalho("content-disposition"), "filename"), "danfe.pdf");
    EXPECT_EQ(partes[0].Conteudo(), "%PDF-1.4 danfe");
    EXPECT_EQ(ParametroCabecalho(partes[1].Cabecalho("content-disposition"), "name"), "arq");
    EXPECT_EQ(partes[1].Conteudo(), "<NFe/>");

    formulario.cabecalhos = pedidos[1].cabecalhos;
    formulario.corpo = pedidos[1].corpo;
    EXPECT_EQ(PartesMultipart(formulario).size(), 1u);
}

TEST_F(Web, EnviarArquivosQueFalhaAvisaEDevolveVazio) {
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{500, "text/plain", "pane"}; });
    const QString a1 = pasta.filePath("a.pdf");
    Grava(a1, "a");
    const QString url = servidor.Endereco() + "/envio";
    Roteiro().EsperaMensagem("Erro ao enviar arquivos.\r\r" + url + "\r" + a1 + "\r" + "/nao/existe.xml");
    Roteiro().EsperaMensagem("Erro ao enviar arquivos.\r\r" + url + "\r" + a1 + "\r");
    EXPECT_EQ(TfrmWeb::EnviarArquivos(url, "arq", a1, "/nao/existe.xml"), "");
    EXPECT_EQ(TfrmWeb::EnviarArquivos(url, "arq", a1, ""), "");
    EXPECT_EQ(servidor.Pedidos().size(), 1u) << "um arquivo que falta não chega a ser enviado";
}

// What is sent is what the reader of regular files read: a link planted at the name of the file to send (to
// a file the server must never get) and a named pipe are refused and told, nothing is sent, nothing waits.
TEST_F(Web, EnviarArquivosNaoSegueLinkNemEsperaPipe) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        return RespostaTeste{200, "text/plain", "Recebido"};
    });
    const QString url = servidor.Endereco() + "/envio";
    const QString danfe = pasta.filePath("danfe.pdf");
    Grava(danfe, "%PDF-1.4 danfe");
    const ArmadilhasNaPasta armadilhas(pasta.path(), "nota.xml", "pipe.xml");
    ASSERT_TRUE(armadilhas.Criadas());
    const struct {
        QString arquivo;
        const char* causa;
    } casos[] = {
        {armadilhas.link, ArmadilhasNaPasta::CausaLink},
        {armadilhas.pipe, ArmadilhasNaPasta::CausaPipe},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        Roteiro().EsperaMensagem("Não foi possível ler o arquivo " + c.arquivo + ": " +
                                 QString::fromUtf8(c.causa));
        EXPECT_EQ(TfrmWeb::EnviarArquivos(url, "arq", danfe, c.arquivo), "");
        EXPECT_FALSE(TfrmWeb::Upload_Zorb(url, c.arquivo));
    }
    EXPECT_EQ(servidor.Pedidos().size(), 0u);
    EXPECT_FALSE(armadilhas.EsperouPeloPipe()) << "o envio esperou pelo pipe";
}

TEST_F(Web, Upload_ZorbSoAceitaORespostaSExata) {
    struct Caso {
        int status;
        QByteArray resposta;
        bool aceito;
    } casos[] = {
        {200, "S", true},  {200, "S\n", false}, {200, "S ", false}, {200, "s", false},
        {200, "N", false}, {200, "", false},    {500, "S", false},
    };
    const QString arquivo = pasta.filePath("relatorio.xlsx");
    Grava(arquivo, "planilha");
    for (const Caso& c : casos) {
        ServidorHttpLocal servidor([&c](const PedidoHttp&) {
            return RespostaTeste{c.status, "text/html", c.resposta};
        });
        EXPECT_EQ(TfrmWeb::Upload_Zorb(servidor.Endereco() + "/upload/upload.php", arquivo), c.aceito)
            << c.status << " [" << c.resposta.toStdString() << "]";
        ASSERT_EQ(servidor.Pedidos().size(), 1u);
        const PedidoHttp pedido = servidor.Pedidos()[0];
        EXPECT_EQ(pedido.caminho, "/upload/upload.php");
        EXPECT_EQ(pedido.cabecalhos.value("user-agent"), AgenteNavegador);
        ParteMime formulario{pedido.cabecalhos, pedido.corpo};
        const std::vector<ParteMime> partes = PartesMultipart(formulario);
        ASSERT_EQ(partes.size(), 1u);
        EXPECT_EQ(ParametroCabecalho(partes[0].Cabecalho("content-disposition"), "name"), "userfile");
        EXPECT_EQ(partes[0].Conteudo(), "planilha");
    }
}

TEST_F(Web, Upload_ZorbSemArquivoOuSemServidorDaFalsoEmSilencio) {
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{200, "text/plain", "S"}; });
    EXPECT_FALSE(
        TfrmWeb::Upload_Zorb(servidor.Endereco() + "/upload/upload.php", pasta.filePath("nao_existe")));
    EXPECT_EQ(servidor.Pedidos().size(), 0u);

    const QString arquivo = pasta.filePath("r.txt");
    Grava(arquivo, "r");
    EXPECT_FALSE(TfrmWeb::Upload_Zorb(QStringLiteral("http://127.0.0.1:%1/u").arg(PortaFechada()), arquivo));
}

TEST_F(Web, Upload_XML_NFEVaiAUmDosDezScriptsDoFabricante) {
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{200, "text/html", "S"}; });
    ServidorFabricanteNoIni ini(servidor.Endereco());
    const QString xml = pasta.filePath("35240112345678000190550010000001231000001234-nfe.xml");
    Grava(xml, "<nfeProc/>");
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(TfrmWeb::Upload_XML_NFE(xml));

    static const QRegularExpression caminho("^/xml_nfe/upload([0-9])\\.php$");
    QSet<QString> scripts;
    for (const PedidoHttp& p : servidor.Pedidos()) {
        const QRegularExpressionMatch m = caminho.match(QString::fromUtf8(p.caminho));
        ASSERT_TRUE(m.hasMatch()) << p.caminho.toStdString();
        scripts.insert(m.captured(1));
        EXPECT_EQ(p.cabecalhos.value("user-agent"), AgenteNavegador);
        const std::vector<ParteMime> partes = PartesMultipart({p.cabecalhos, p.corpo});
        ASSERT_EQ(partes.size(), 1u);
        EXPECT_EQ(ParametroCabecalho(partes[0].Cabecalho("content-disposition"), "name"), "userfile");
    }
    EXPECT_GT(scripts.size(), 1) << "o script é sorteado a cada envio";
}

TEST_F(Web, Upload_XML_NFEPassaAFalhaAdiante) {
    ServidorFabricanteNoIni ini(QStringLiteral("http://127.0.0.1:%1").arg(PortaFechada()));
    const QString xml = pasta.filePath("nota.xml");
    Grava(xml, "<nfeProc/>");
    EXPECT_THROW(TfrmWeb::Upload_XML_NFE(xml), ErroWeb);
}

TEST_F(Web, JSonVaiEmUTF8AoServletDeCustosNaPorta8080) {
    QString falha;
    const auto servidor = ServidorNaPortaWebVesko(
        [](const PedidoHttp&) {
            return RespostaTeste{200, "text/plain", "Sucesso"};
        },
        falha);
    ASSERT_TRUE(servidor) << falha.toStdString();
    const QString json = QStringLiteral("{\"produto\":\"Pé de mesa\",\"custo\":12.5}");
    EXPECT_EQ(EnviaJSonPara(servidor->Host(), json), "Sucesso");
    EXPECT_EQ(EnviaJSonPara(QStringLiteral("http://") + servidor->Host(), json), "Sucesso");
    ASSERT_EQ(servidor->Pedidos().size(), 2u);
    const PedidoHttp p = servidor->Pedidos()[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.caminho, "/webvesko/servlet/ServletRecebeCustosProdutos");
    EXPECT_EQ(p.corpo, json.toUtf8());
    EXPECT_EQ(p.cabecalhos.value("content-type"), "application/json; charset=UTF-8");
    EXPECT_EQ(p.cabecalhos.value("user-agent"), AgenteNavegador);
}

TEST_F(Web, JSonPassaAFalhaAdiante) {
    EXPECT_THROW(EnviaJSonPara("", "{}"), ErroWeb);
    QString falha;
    const auto servidor = ServidorNaPortaWebVesko(
        [](const PedidoHttp&) {
            return RespostaTeste{500, "text/plain", "erro"};
        },
        falha);
    ASSERT_TRUE(servidor) << falha.toStdString();
    try {
        EnviaJSonPara(servidor->Host(), "{}");
        ADD_FAILURE() << "devia falhar";
    } catch (const ErroWeb& e) {
        EXPECT_TRUE(e.Mensagem().contains("500")) << e.Mensagem().toStdString();
    }
}
