// The person's settings file keeps the logon user, the cash box and the certificate passwords: written whole
// for its owner only, never through a link at its name, and a write the disk refuses is told, the value read
// before still in force.
#include "core/servicossistema.h"
#include "platform/configuracoes.h"
#include "platform/sistema.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/fifo_na_pasta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString Arquivo() {
    return plataforma::ArquivoConfiguracoes();
}

void GravaDireto(const QString& caminho, const QByteArray& conteudo, int modo = 0644) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), modo), 0);
}

} // namespace

TEST(ConfiguracoesUsuario, SenhasGravadasNumArquivoSoDoDono) {
    // No file yet, a file left open to the group and to everyone.
    for (int antes : {-1, 0644, 0666}) {
        SCOPED_TRACE(antes);
        QFile::remove(Arquivo());
        if (antes > 0) GravaDireto(Arquivo(), "[General]\nUSU=ANA\n", antes);
        EXPECT_TRUE(GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), QStringLiteral("SEGREDO")));
        EXPECT_TRUE(GravaRegistro(ChaveRegistroZorb + QStringLiteral("\\Certificados"),
                                  QStringLiteral("empresa"), QStringLiteral("s3nh@ do pfx")));
        EXPECT_EQ(ModoArquivo(Arquivo()), 0600);
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("SENHA")), "SEGREDO");
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb + QStringLiteral("\\Certificados"), QStringLiteral("empresa")),
                  "s3nh@ do pfx");
        if (antes > 0) EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("USU")), "ANA");
    }
    QFile::remove(Arquivo());
}

// Values a person may choose (a printer's name, a password) come back as they were written, and the file
// stays one the settings reader of any earlier version takes the same.
TEST(ConfiguracoesUsuario, ValoresVoltamComoForamGravados) {
    QFile::remove(Arquivo());
    const QStringList valores{
        QStringLiteral("a,b"),      QStringLiteral("\"aspas\""),   QStringLiteral("a;b"),
        QStringLiteral(" pontas "), QStringLiteral("@Invalid()"),  QStringLiteral("Ação €"),
        QStringLiteral("a\\b"),     QStringLiteral("linha\nnova"), QString()};
    for (qsizetype i = 0; i < valores.size(); ++i)
        ASSERT_TRUE(GravaRegistro(ChaveRegistroZorb, QStringLiteral("V%1").arg(i), valores[i]));
    // Names as a certificate's may be, in a group and deeper.
    const QString certificados = ChaveRegistroZorb + QStringLiteral("\\Certificados");
    const QStringList nomes{QStringLiteral("LOJA AÇÃO LTDA:12345678000190"), QStringLiteral("a=b;c"),
                            QStringLiteral("Filial/2"), QStringLiteral("General")};
    for (const QString& nome : nomes)
        ASSERT_TRUE(GravaRegistro(certificados, nome, QStringLiteral("senha de ") + nome));
    const QSettings lido(Arquivo(), QSettings::IniFormat);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("V%1").arg(i)), valores[i]);
        EXPECT_EQ(lido.value(QStringLiteral("V%1").arg(i)).toString(), valores[i]);
    }
    for (const QString& nome : nomes) {
        EXPECT_EQ(LeRegistro(certificados, nome), QStringLiteral("senha de ") + nome);
        EXPECT_EQ(lido.value(QStringLiteral("Certificados/") + nome).toString(),
                  QStringLiteral("senha de ") + nome);
    }
    QFile::remove(Arquivo());
}

// A link planted at the file's name (to another's file, or to nothing): the settings writer followed it
// (into a 0644 file) and the refusal of the owner-only check was ignored. Now nothing is written through
// it, the person is told why, and the link is not read either.
TEST(ConfiguracoesUsuario, LinkNoLugarDoArquivoNaoEhSeguido) {
    const QString alheio = QFileInfo(Arquivo()).absolutePath() + QStringLiteral("/alheio.conf");
    const QString semAlvo = QFileInfo(Arquivo()).absolutePath() + QStringLiteral("/criado_pelo_link.conf");
    for (const QString& destino : {alheio, semAlvo}) {
        SCOPED_TRACE(destino.toStdString());
        QFile::remove(Arquivo());
        QFile::remove(semAlvo);
        GravaDireto(alheio, "[General]\nUSU=OUTRO\n");
        ASSERT_TRUE(QFile::link(destino, Arquivo()));
        Roteiro().EsperaMensagem(
            QStringLiteral("Não foi possível gravar o arquivo ") + Arquivo() +
            QStringLiteral(
                ".\r\rHá um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido.\r\r"
                "A configuração \"USU\" não foi guardada."));
        EXPECT_FALSE(GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), QStringLiteral("ANA")));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("USU")), "");
        EXPECT_EQ(QFileInfo(Arquivo()).symLinkTarget(), destino);
        QFile f(alheio);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "[General]\nUSU=OUTRO\n");
        EXPECT_EQ(ModoArquivo(alheio), 0644);
        EXPECT_FALSE(QFileInfo::exists(semAlvo));
        Roteiro().Limpa();
    }
    QFile::remove(Arquivo());
    QFile::remove(alheio);
}

// A named pipe at the settings file's name, no writer ever coming: every read and write of a setting
// answers at once (the name used to be found by a settings object that read the file first and waited on
// the pipe for good), the write told in words, the pipe left as it is.
TEST(ConfiguracoesUsuario, PipeNoLugarDoArquivoNaoPrendeOPrograma) {
    QFile::remove(Arquivo());
    QDir().mkpath(QFileInfo(Arquivo()).absolutePath());
    FifoNaPasta fifo(Arquivo());
    ASSERT_TRUE(fifo.Criado());
    EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("USU")), "");
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + Arquivo());
    EXPECT_FALSE(GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), QStringLiteral("ANA")));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("USU")), "");
    EXPECT_FALSE(fifo.Liberou());
    EXPECT_FALSE(QFileInfo(Arquivo()).isFile());
    Roteiro().Limpa();
}

// A full or read-only disk: the settings writer failed without a word and the value was gone at the next
// start. Now the person is told the cause, and what was kept before stays whole.
TEST(ConfiguracoesUsuario, DiscoQueRecusaEDitoEOValorAnteriorFica) {
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        QFile::remove(Arquivo());
        DiscoPequeno disco(QFileInfo(Arquivo()).absolutePath());
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        PreparaRecusa(disco, caso, QFileInfo(Arquivo()).fileName(), "[General]\nCAIXA=3\n");
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + Arquivo() +
                                 QStringLiteral(".\r\r") + QString::fromUtf8(caso.causa) +
                                 QStringLiteral("\r\rA configuração \"CAIXA\" não foi guardada."));
        EXPECT_FALSE(GravaRegistro(ChaveRegistroZorb, QStringLiteral("CAIXA"), QStringLiteral("7")));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb, QStringLiteral("CAIXA")), "3");
        EXPECT_EQ(disco.Arquivos(), QStringList{QFileInfo(Arquivo()).fileName()});
        Roteiro().Limpa();
    }
}
