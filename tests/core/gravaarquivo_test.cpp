// The one writer every file goes through: on a disk that fills up half way, each kind of file (text,
// report page, spreadsheet, PDF, copy) leaves the older file of its name as it was, or none, and no
// temporary behind, and says it failed; the desktop opener that opens nothing says where the file is.
#include "core/arquivostexto.h"
#include "core/gravaarquivo.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "platform/caminhos.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_cheio.h"
#include "tests/support/disco_pequeno.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every entry of a folder, hidden ones and folders too.
QStringList Entradas(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The same as one readable text, for the failures.
std::string ListaEntradas(const QString& pasta) {
    return Entradas(pasta).join(u'|').toStdString();
}

QByteArray LeBytes(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// The child's answers: the writer said it failed and told the user, or it claimed success.
constexpr int FalhouEAvisou = 0, DisseQueGravou = 1, FalhouCalado = 2;

int Resposta(bool gravou, const char* aviso) {
    if (gravou) return DisseQueGravou;
    if (!aviso) return FalhouEAvisou;
    return Roteiro().Mensagens().join(u'\n').contains(QString::fromUtf8(aviso)) ? FalhouEAvisou
                                                                                : FalhouCalado;
}

QByteArray Grande() {
    return QByteArray(8000, 'x');
}

bool EscrevePdf(QIODevice& destino) {
    QPdfWriter pdf(&destino);
    QPainter p;
    if (!p.begin(&pdf)) return false;
    for (int i = 0; i < 200; ++i)
        p.drawText(10, 10 + i * 40, QStringLiteral("Linha %1 de um PDF que não cabe no disco").arg(i));
    return p.end();
}

class DiscoCheio : public ::testing::Test {
protected:
    void SetUp() override {
        Roteiro().Limpa();
        anterior_ = pasta_.filePath(QStringLiteral("anterior.txt"));
        QFile f(anterior_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // Only the older file remains in the folder: nothing half written, no temporary.
    void ConfereIntacto() {
        EXPECT_EQ(LeBytes(anterior_), QByteArray("anterior"));
        EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"anterior.txt"});
    }
    QTemporaryDir pasta_;
    QString anterior_;
};

TEST_F(DiscoCheio, CadaTipoDeArquivoFicaComOAnteriorEDizQueFalhou) {
    const struct {
        const char* tipo;
        std::function<int(const QString& arquivo)> grava;
    } casos[] = {
        {"bytes", [](const QString& a) { return Resposta(GravaArquivo(a, Grande()), nullptr); }},
        {"texto",
         [](const QString& a) {
             return Resposta(SalvaListaArquivo(a, QStringList(400, QStringLiteral("linha de texto"))),
                             nullptr);
         }},
        {"planilha",
         [](const QString& a) {
             Roteiro().EsperaMensagem(QStringLiteral("Erro ao gerar planilha."));
             TPlanilha p(QStringLiteral("N"));
             for (int i = 0; i < 50; ++i)
                 p.AddRegistro({QStringLiteral("item %1").arg(i), QStringLiteral("descrição")});
             const QString semExtensao = a.chopped(5);
             return Resposta(!p.Gerar(semExtensao, false).isEmpty(), "Erro ao gerar planilha.");
         }},
        {"pdf",
         [](const QString& a) { return Resposta(GravaArquivoPorDispositivo(a, EscrevePdf), nullptr); }},
        // An append cut short is taken back: no half line at the end of the file.
        {"anexo",
         [](const QString& a) {
             return Resposta(AnexaListaArquivo(a, QStringList(400, QStringLiteral("linha anexada"))),
                             nullptr);
         }},
        {"copia",
         [](const QString& a) {
             const QString origem = QDir::tempPath() + QStringLiteral("/origem_grande.bin");
             return Resposta(CopiaArquivo(origem, a), nullptr);
         }},
    };
    {
        // The copy's source lies outside the folder checked, written before the disk fills.
        QFile origem(QDir::tempPath() + QStringLiteral("/origem_grande.bin"));
        ASSERT_TRUE(origem.open(QIODevice::WriteOnly));
        origem.write(Grande());
    }
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        const QString arquivo =
            c.tipo == std::string("planilha") ? pasta_.filePath("anterior.txt.xlsx") : anterior_;
        if (arquivo != anterior_) QFile::copy(anterior_, arquivo);
        EXPECT_EQ(GravaComDiscoCheio([&] { return c.grava(arquivo); }), FalhouEAvisou);
        EXPECT_EQ(LeBytes(arquivo), QByteArray("anterior"));
        if (arquivo != anterior_) QFile::remove(arquivo);
        ConfereIntacto();
    }
    QFile::remove(QDir::tempPath() + QStringLiteral("/origem_grande.bin"));
}

// The same writers with room on the disk put the whole file in place.
TEST_F(DiscoCheio, ComEspacoOArquivoInteiroSubstituiOAnterior) {
    ASSERT_TRUE(GravaArquivo(anterior_, Grande()));
    EXPECT_EQ(LeBytes(anterior_), Grande());
    ASSERT_TRUE(GravaArquivoPorDispositivo(anterior_, EscrevePdf));
    EXPECT_TRUE(LeBytes(anterior_).startsWith("%PDF-"));
    EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"anterior.txt"});
    // A library that says it succeeded but left nothing does not replace the file.
    EXPECT_FALSE(GravaArquivoPorCaminho(anterior_, [](const QString&) { return true; }));
    EXPECT_TRUE(LeBytes(anterior_).startsWith("%PDF-"));
}

class PaginaDiscoCheio : public ::testing::Test {
protected:
    void SetUp() override {
        Roteiro().Limpa();
        raiz_ = qEnvironmentVariable("ZORB_RAIZ");
        qputenv("ZORB_RAIZ", pasta_.path().toUtf8());
    }
    void TearDown() override { qputenv("ZORB_RAIZ", raiz_.toUtf8()); }
    QTemporaryDir pasta_;
    QString raiz_;
};

// A report page on a full disk: no page under its name, and the user is told.
TEST_F(PaginaDiscoCheio, PaginaQueNaoCabeNaoFicaEAvisa) {
    const QStringList pagina(300, QStringLiteral("linha do relatório"));
    EXPECT_EQ(GravaComDiscoCheio([&] {
                  Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo"));
                  return Resposta(!TdmoB::GravaPaginaRelatorio(pagina).isEmpty(),
                                  "Não foi possível gravar o arquivo");
              }),
              FalhouEAvisou);
    EXPECT_EQ(QDir(plataforma::PastaTemp()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A page of an earlier session of the last day is never replaced: the new one takes the next number.
TEST_F(PaginaDiscoCheio, PaginaDeSessaoAnteriorNaoESubstituida) {
    QFile velha(plataforma::PastaTemp() + QStringLiteral("/rel1.htm"));
    ASSERT_TRUE(velha.open(QIODevice::WriteOnly));
    velha.write("ontem");
    velha.close();
    ASSERT_TRUE(velha.open(QIODevice::ReadOnly));
    ASSERT_TRUE(velha.setFileTime(QDateTime::currentDateTime().addSecs(-20 * 3600),
                                  QFileDevice::FileModificationTime));
    velha.close();
    const QString nova = TdmoB::GravaPaginaRelatorio({QStringLiteral("hoje")});
    EXPECT_EQ(QFileInfo(nova).fileName(), QStringLiteral("rel2.htm"));
    EXPECT_EQ(LeBytes(velha.fileName()), QByteArray("ontem"));
}

// With a display but no program that opens the file, the user learns where it was written.
TEST(ArquivoGravado, SemProgramaQueAbraDizOndeFicou) {
    Roteiro().Limpa();
    const auto anterior = AbridorArquivos();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.xlsx"));
    AbridorArquivos() = [](const QString&) { return false; };
    Roteiro().EsperaMensagem(QStringLiteral("Ele foi gravado em \"") + arquivo + u'"');
    MostraArquivoGravado(arquivo);
    AbridorArquivos() = [](const QString&) { return true; };
    MostraArquivoGravado(arquivo);
    AbridorArquivos() = anterior;
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Each writer refused by its folder (full, read-only, missing) says it failed, the message gives the real
// cause, and the earlier file stays as it was with no temporary beside it.
TEST(CausaDaRecusa, CadaEscritorDizPorQueAPastaRecusou) {
    QTemporaryDir fora;
    const QString origem = fora.filePath(QStringLiteral("origem.txt"));
    ASSERT_TRUE(GravaArquivo(origem, QByteArray("copiado")));
    const struct {
        const char* escritor;
        std::function<bool(const QString& arquivo)> grava;
    } escritores[] = {
        {"bytes", [](const QString& a) { return GravaArquivo(a, Grande()); }},
        {"texto", [](const QString& a) { return SalvaListaArquivo(a, {QStringLiteral("linha")}); }},
        {"copia", [&](const QString& a) { return CopiaArquivo(origem, a); }},
        // More than the free end of the file's last page.
        {"anexo",
         [](const QString& a) { return AnexaListaArquivo(a, QStringList(2000, QStringLiteral("linha"))); }},
        {"por caminho",
         [](const QString& a) {
             return GravaArquivoPorCaminho(a, [](const QString& t) {
                 QFile f(t);
                 return f.open(QIODevice::WriteOnly) && f.write(Grande()) == Grande().size() && f.flush();
             });
         }},
    };
    for (const auto& e : escritores)
        for (const CasoRecusa& caso : CasosRecusa) {
            SCOPED_TRACE(std::string(e.escritor) + ", " + caso.nome);
            DiscoPequeno disco;
            if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
            const QString arquivo = PreparaRecusa(disco, caso, QStringLiteral("alvo.txt"), "anterior") +
                                    QStringLiteral("/alvo.txt");
            Roteiro().Limpa();
            EXPECT_FALSE(e.grava(arquivo));
            Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                                     QStringLiteral(".\r\r") + QString::fromUtf8(caso.causa));
            AvisaArquivoNaoGravado(arquivo);
            EXPECT_FALSE(Roteiro().Pendentes());
            if (caso.tipo == CasoRecusa::SemPasta) continue;
            EXPECT_EQ(LeBytes(arquivo), QByteArray("anterior"));
            EXPECT_EQ(disco.Arquivos(), QStringList{QStringLiteral("alvo.txt")});
        }
}

// Links planted beside the file under every name the temporary could once be given (the process number
// and a count): no writer goes through them, the files they point at stay as they were, and the file
// itself is written.
TEST(TemporarioAoLado, LinkPlantadoAoLadoNaoESeguido) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("alvo.txt"));
    const QString vitima = pasta.filePath(QStringLiteral("vitima.txt"));
    ASSERT_TRUE(GravaArquivo(vitima, QByteArray("intocada")));
    const QString origem = pasta.filePath(QStringLiteral("origem.txt"));
    ASSERT_TRUE(GravaArquivo(origem, QByteArray("copiado")));
    QStringList links;
    for (int n = 0; n < 200; ++n) {
        links << alvo + QStringLiteral(".%1_%2.parcial").arg(QCoreApplication::applicationPid()).arg(n);
        ASSERT_TRUE(QFile::link(vitima, links.last()));
    }
    const struct {
        const char* escritor;
        std::function<bool()> grava;
        QByteArray esperado;
    } escritores[] = {
        {"bytes", [&] { return GravaArquivo(alvo, "novo"); }, "novo"},
        {"texto", [&] { return SalvaListaArquivo(alvo, {QStringLiteral("novo")}); }, "novo\r\n"},
        {"copia", [&] { return CopiaArquivo(origem, alvo); }, "copiado"},
        {"por caminho",
         [&] {
             return GravaArquivoPorCaminho(alvo, [](const QString& t) {
                 QFile f(t);
                 return f.open(QIODevice::WriteOnly) && f.write("pelo caminho") == 12;
             });
         },
         "pelo caminho"},
    };
    for (const auto& e : escritores) {
        SCOPED_TRACE(e.escritor);
        EXPECT_TRUE(e.grava());
        EXPECT_EQ(LeBytes(alvo), e.esperado);
        EXPECT_FALSE(QFileInfo(alvo).isSymLink());
    }
    EXPECT_EQ(LeBytes(vitima), QByteArray("intocada"));
    for (const QString& link : links)
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), vitima);

    // The names of two temporaries share nothing a planter could count on.
    QString a, b;
    const int fa = CriaTemporarioAoLado(alvo, a), fb = CriaTemporarioAoLado(alvo, b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    ::close(fa);
    ::close(fb);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QString::number(QCoreApplication::applicationPid())));
    QFile::remove(a);
    QFile::remove(b);
}

// A file past the process's size limit: the program (whose start-up leaves SIGXFSZ ignored, as this test
// binary's does) is not killed, the writer fails with the cause in Portuguese and leaves no temporary.
TEST_F(DiscoCheio, ArquivoAlemDoLimiteDeTamanhoFalhaSemMatarOPrograma) {
    const pid_t filho = fork();
    if (filho == 0) {
        alarm(60);
        const rlimit r{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &r);
        const bool gravou = GravaArquivo(anterior_, Grande());
        _exit(gravou                                                                                   ? 1
              : CausaFalhaGravacao() == QStringLiteral("O arquivo excede o tamanho máximo permitido.") ? 0
                                                                                                       : 2);
    }
    ASSERT_GT(filho, 0);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado)) << "morto pelo sinal " << (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    ConfereIntacto();
}

// Every way a name refuses a file is told in Portuguese, never in the system's English: a name too long,
// a file where a folder should be, a link or a folder in the file's place.
TEST(CausaDaRecusa, NomeQueNaoServeDizPorQueEmPortugues) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("comum.txt"));
    ASSERT_TRUE(GravaArquivo(arquivo, "x"));
    QDir(pasta.path()).mkdir(QStringLiteral("pasta"));
    const QString linkPasta = pasta.filePath(QStringLiteral("atalho"));
    ASSERT_TRUE(QFile::link(pasta.filePath(QStringLiteral("pasta")), linkPasta));
    const struct {
        const char* caso;
        QString alvo;
        const char* causa;
    } casos[] = {
        {"nome longo demais", pasta.filePath(QString(300, u'n') + QStringLiteral(".txt")),
         "O nome do arquivo ou da pasta é longo demais."},
        {"arquivo no lugar da pasta", arquivo + QStringLiteral("/dentro.txt"),
         "Uma parte do caminho não é uma pasta."},
        {"pasta no lugar do arquivo", pasta.filePath(QStringLiteral("pasta")),
         "Há uma pasta com o nome do arquivo."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().Limpa();
        EXPECT_FALSE(SalvaListaArquivo(c.alvo, {QStringLiteral("linha")}));
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + c.alvo +
                                 QStringLiteral(".\r\r") + QString::fromUtf8(c.causa));
        AvisaArquivoNaoGravado(c.alvo);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // Appending to a link (to a folder): refused as a link.
    EXPECT_FALSE(AnexaListaArquivo(linkPasta, {QStringLiteral("linha")}));
    EXPECT_EQ(CausaFalhaGravacao(),
              QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido."));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"comum.txt"});
}

// A workbook as the spreadsheet library writes it: by the name it is given, opened anew.
bool EscrevePlanilha(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    lxw_workbook* livro = workbook_new(nome.constData());
    if (!livro) return false;
    worksheet_write_string(workbook_add_worksheet(livro, nullptr), 0, 0, "planilha", nullptr);
    return workbook_close(livro) == LXW_NO_ERROR;
}

// A link swapped in, while the library builds the workbook, under the temporary's name or under the final
// name: the file the link points at stays as it was, and what the writer says is true (the workbook in the
// link's place, or the link refused and not followed, the older file kept).
TEST(TemporarioAoLado, LinkTrocadoDuranteAPlanilhaNaoESeguido) {
    const struct {
        const char* caso;
        bool noTemporario; // else under the final name
        bool grava;
    } casos[] = {
        {"link no nome do temporario", true, false},
        {"link no nome final", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir pasta;
        const QString alvo = pasta.filePath(QStringLiteral("planilha.xlsx"));
        const QString vitima = pasta.filePath(QStringLiteral("vitima.txt"));
        ASSERT_TRUE(GravaArquivo(vitima, "intocada"));
        ASSERT_TRUE(GravaArquivo(alvo, "anterior"));
        QString trocado;
        const bool gravou = GravaArquivoPorCaminho(alvo, [&](const QString& caminho) {
            // Another program takes the name away and puts a link there.
            for (const QString& nome : Entradas(pasta.path()))
                if (c.noTemporario
                        ? nome.startsWith(QStringLiteral("planilha.xlsx.")) && nome.endsWith(".parcial")
                        : nome == QStringLiteral("planilha.xlsx"))
                    trocado = pasta.filePath(nome);
            if (trocado.isEmpty() || ::unlink(QFile::encodeName(trocado).constData()) != 0 ||
                !QFile::link(vitima, trocado))
                trocado.clear();
            return EscrevePlanilha(caminho);
        });
        ASSERT_FALSE(trocado.isEmpty());
        EXPECT_EQ(LeBytes(vitima), QByteArray("intocada"));
        EXPECT_EQ(gravou, c.grava);
        EXPECT_FALSE(QFileInfo(alvo).isSymLink());
        if (c.grava) {
            EXPECT_TRUE(LeBytes(alvo).startsWith("PK\x03\x04"));
        } else {
            EXPECT_EQ(LeBytes(alvo), QByteArray("anterior"));
            EXPECT_EQ(CausaFalhaGravacao(),
                      QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; "
                                     "ele não foi seguido."));
            // No temporary is left; the link is not this program's (it may stay or go).
            QStringList resto = Entradas(pasta.path());
            resto.removeAll(QFileInfo(trocado).fileName());
            EXPECT_EQ(resto.join(u'|').toStdString(), "planilha.xlsx|vitima.txt");
        }
    }
}

// A name the folder takes (up to 255 bytes, accents counting two) is written by every writer, however long
// the temporary's ending makes the temporary's name; one beyond it is refused up front, told as too long,
// and nothing is left in the folder.
TEST(CausaDaRecusa, NomeLongoGravadoOuRecusadoPeloSeuTamanho) {
    const QString longoDemais = QStringLiteral("O nome do arquivo ou da pasta é longo demais.");
    const struct {
        const char* caso;
        QString nome;
        bool cabe;
    } casos[] = {
        {"240 bytes", QString(236, u'n') + QStringLiteral(".txt"), true},
        {"240 bytes com acentos", QString(118, u'ç') + QStringLiteral(".txt"), true},
        {"255 bytes", QString(251, u'n') + QStringLiteral(".txt"), true},
        {"256 bytes", QString(252, u'n') + QStringLiteral(".txt"), false},
    };
    QTemporaryDir fora;
    const QString origem = fora.filePath(QStringLiteral("origem.txt"));
    ASSERT_TRUE(GravaArquivo(origem, QByteArray("copiado")));
    const struct {
        const char* escritor;
        std::function<bool(const QString& arquivo, const QString& causa)> grava;
    } escritores[] = {
        {"bytes", [](const QString& a, const QString&) { return GravaArquivo(a, "bytes"); }},
        {"texto",
         [](const QString& a, const QString&) { return SalvaListaArquivo(a, {QStringLiteral("x")}); }},
        {"copia", [&](const QString& a, const QString&) { return CopiaArquivo(origem, a); }},
        {"pdf", [](const QString& a, const QString&) { return GravaArquivoPorDispositivo(a, EscrevePdf); }},
        {"por caminho",
         [](const QString& a, const QString&) { return GravaArquivoPorCaminho(a, EscrevePlanilha); }},
        {"planilha",
         [](const QString& a, const QString& causa) {
             if (!causa.isEmpty())
                 Roteiro().EsperaMensagem(QStringLiteral("Erro ao gerar planilha.\r\r") + causa);
             TPlanilha p(QStringLiteral("N"));
             p.AddRegistro({QStringLiteral("item")});
             return !p.Gerar(a.chopped(5), false).isEmpty();
         }},
        {"pasta feita ao lado",
         [](const QString& a, const QString&) {
             const QString feita = CriaPastaAoLado(a);
             return !feita.isEmpty() && RenomeiaPastaFeita(feita, a);
         }},
    };
    for (const auto& e : escritores)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(e.escritor) + ", " + c.caso);
            QTemporaryDir pasta;
            // the spreadsheet writer adds its own extension
            const QString nome =
                e.escritor == std::string("planilha") ? c.nome.chopped(5) + QStringLiteral(".xlsx") : c.nome;
            Roteiro().Limpa();
            EXPECT_EQ(e.grava(pasta.filePath(nome), c.cabe ? QString() : longoDemais), c.cabe);
            EXPECT_FALSE(Roteiro().Pendentes());
            if (c.cabe) {
                EXPECT_EQ(ListaEntradas(pasta.path()), nome.toStdString());
            } else {
                EXPECT_EQ(CausaFalhaGravacao().toStdString(), longoDemais.toStdString());
                EXPECT_EQ(ListaEntradas(pasta.path()), "");
            }
        }
}

} // namespace
