#include "core/arquivostexto.h"
#include "core/gravaarquivo.h"
#include "platform/caminhos.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/gravacao_sped.h"
#include "tests/support/disco_cheio.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

// The file written and read back, split at its line ends and bars.
QStringList GravaELe(const QString& nome, const QStringList& linhas) {
    const QString arquivo = QStringLiteral("c:\\tempzorb\\Sped_teste\\") + nome;
    QDir().mkpath(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\Sped_teste")));
    EXPECT_TRUE(SalvaListaArquivo(arquivo, linhas));
    QStringList lidas;
    CarregaArquivoLista(arquivo, lidas);
    return lidas;
}

TEST(Bloco9, ArquivoSoComAberturaEEncerramentoDoBloco0) {
    QStringList arquivo{QStringLiteral("|0000|017|0|01012023|31012023|EMPRESA|"), QStringLiteral("|0001|0|"),
                        QStringLiteral("|0990|3|")};
    GeraBloco9(arquivo);
    const QStringList lidas = GravaELe(QStringLiteral("so_bloco0.txt"), arquivo);
    EXPECT_EQ(lidas.mid(3), QStringList({
                                QStringLiteral("|9001|0|"),
                                QStringLiteral("|9900|0000|1|"),
                                QStringLiteral("|9900|0001|1|"),
                                QStringLiteral("|9900|0990|1|"),
                                QStringLiteral("|9900|9001|1|"),
                                QStringLiteral("|9900|9900|7|"),
                                QStringLiteral("|9900|9990|1|"),
                                QStringLiteral("|9900|9999|1|"),
                                QStringLiteral("|9990|10|"),
                                QStringLiteral("|9999|13|"),
                            }));
    EXPECT_EQ(lidas.size(), 13);
}

// Counts checked from the file itself: each 9900 names a code and how many lines carry it, 9990 the
// lines of block 9 and 9999 every line of the file.
TEST(Bloco9, ContagensBatemComAsLinhasDoArquivoGravado) {
    QStringList arquivo{QStringLiteral("|0000|018|0|01022024|29022024|Indústria Ação|"),
                        QStringLiteral("|0001|0|")};
    for (int i = 0; i < 3; ++i)
        arquivo << LinhaSped(QStringLiteral("0150"), {QString::number(i), QStringLiteral("Participante")});
    arquivo << QStringLiteral("|0990|6|") << QStringLiteral("|C001|0|");
    for (int i = 0; i < 5; ++i)
        arquivo << LinhaSped(QStringLiteral("C100"), {QString::number(i), SpedValor(1234.567)})
                << LinhaSped(QStringLiteral("C170"), {QStringLiteral("1"), SpedValor(0.5)});
    arquivo << QStringLiteral("|C990|12|");
    GeraBloco9(arquivo);
    const QStringList lidas = GravaELe(QStringLiteral("contagens.txt"), arquivo);
    ASSERT_EQ(lidas, arquivo);

    QHash<QString, int> contagem;
    int linhasBloco9 = 0;
    for (const QString& linha : lidas) {
        ++contagem[linha.split(u'|')[1]];
        if (linha.startsWith(u"|9")) ++linhasBloco9;
    }
    int linhas9900 = 0;
    for (const QString& linha : lidas) {
        const QStringList campos = linha.split(u'|');
        if (campos[1] != u"9900") continue;
        ++linhas9900;
        EXPECT_EQ(campos[3].toInt(), contagem.value(campos[2])) << linha.toStdString();
    }
    EXPECT_EQ(linhas9900, contagem.value(QStringLiteral("9900")));
    EXPECT_EQ(linhas9900, 9 + 3); // nine codes, 9001 included
    EXPECT_EQ(lidas[lidas.size() - 2], QStringLiteral("|9990|%1|").arg(linhasBloco9));
    EXPECT_EQ(lidas.last(), QStringLiteral("|9999|%1|").arg(lidas.size()));
    EXPECT_TRUE(lidas.contains(QStringLiteral("|C100|0|1234,57|")));
}

TEST(GravacaoArquivoSped, Windows1252ComCrLfSubstituindoOAnterior) {
    const QString arquivo = QStringLiteral("c:\\tempzorb\\Sped_teste\\bytes.txt");
    QDir().mkpath(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\Sped_teste")));
    SalvaListaArquivo(arquivo, {QStringLiteral("um arquivo anterior bem mais comprido que o novo")});
    ASSERT_TRUE(SalvaListaArquivo(arquivo, {QStringLiteral("|0000|Ação|"), QStringLiteral("|9999|2|")}));
    QFile f(plataforma::MapeiaCaminho(arquivo));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("|0000|A\xe7\xe3o|\r\n|9999|2|\r\n"));
}

TEST(GravacaoArquivoSped, FalhaDeGravacaoNaoPassaPorSucesso) {
    EXPECT_FALSE(SalvaListaArquivo(QStringLiteral("c:\\tempzorb\\Pasta_que_nao_existe\\x\\Sped.txt"),
                                   {QStringLiteral("|0000|")}));
}

} // namespace

// The file regenerated over an older one of the same size on a full disk: not reported as written, and
// the older file stays as it was (not taken for the new one by its size).
TEST(GravaArquivoSpedDiscoCheio, MesmoTamanhoDoAnteriorNaoPassaPorGravado) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    const QStringList anterior(200, QStringLiteral("|0200|ANTES|"));
    const QStringList novo(200, QStringLiteral("|0200|NOVO!|"));
    ASSERT_TRUE(SalvaListaArquivo(arquivo, anterior));
    EXPECT_EQ(GravaComDiscoCheio([&] { return SalvaListaArquivo(arquivo, novo) ? 1 : 0; }), 0);
    QStringList lidas;
    CarregaArquivoLista(arquivo, lidas);
    EXPECT_EQ(lidas, anterior);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sped.txt"});
    ASSERT_TRUE(SalvaListaArquivo(arquivo, novo));
    lidas.clear();
    CarregaArquivoLista(arquivo, lidas);
    EXPECT_EQ(lidas, novo);
}

namespace {

// A month's file in three parts: the opening registers (many participants), block C of which most was put
// aside (in two parts, larger together than a block of the writer) and an empty block D.
struct PartesArquivo {
    QStringList abertura{QStringLiteral("|0000|018|0|01022024|29022024|Indústria Ação|"),
                         QStringLiteral("|0001|0|"), QStringLiteral("|0150|1|Participante|"),
                         QStringLiteral("|0990|4|")};
    QStringList guardadas1, guardadas2, blocoC;
    PartesArquivo() {
        for (int i = 0; i < 2000; ++i)
            abertura.insert(2,
                            LinhaSped(QStringLiteral("0150"), {QString::number(i), QStringLiteral("Nome")}));
        for (int i = 0; i < 2500; ++i)
            guardadas1 << LinhaSped(QStringLiteral("C100"), {QString::number(i), QStringLiteral("Ação")})
                       << LinhaSped(QStringLiteral("C190"), {QStringLiteral("000"), SpedValor(i * 1.5)});
        for (int i = 0; i < 700; ++i)
            guardadas2 << LinhaSped(QStringLiteral("C100"), {QString::number(i), QStringLiteral("x")})
                       << LinhaSped(QStringLiteral("C170"), {QStringLiteral("1"), SpedValor(0.5)});
        blocoC << QStringLiteral("|C400|2D|ECF|") << QStringLiteral("|C405|01022024|");
    }
    // The same file as one list, as SalvaListaArquivo writes it.
    QStringList Inteiro() const {
        QStringList arquivo = abertura;
        const QStringList c = guardadas1 + guardadas2 + blocoC;
        arquivo << QStringLiteral("|C001|0|") << c << QStringLiteral("|C990|%1|").arg(c.size() + 2)
                << QStringLiteral("|D001|1|") << QStringLiteral("|D990|2|");
        GeraBloco9(arquivo);
        return arquivo;
    }
    bool Grava(const QString& arquivo) const {
        LinhasGuardadas guardadas(arquivo);
        QStringList g1 = guardadas1, g2 = guardadas2;
        guardadas.Guarda(g1);
        guardadas.Guarda(g2);
        if (!g1.isEmpty() || !g2.isEmpty()) return false;
        GravacaoSped gravacao(arquivo);
        gravacao.Escreve(abertura);
        gravacao.EscreveBloco(QStringLiteral("C"), &guardadas, blocoC);
        gravacao.EscreveBloco(QStringLiteral("D"), nullptr, {});
        return gravacao.Conclui();
    }
};

QByteArray Bytes(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Written as it is made, the file is byte for byte the one written whole, block 9 counting the lines
// put aside too.
TEST(GravacaoArquivoSped, EmPartesIgualAoArquivoInteiro) {
    QTemporaryDir pasta;
    const PartesArquivo partes;
    const QString emPartes = pasta.filePath(QStringLiteral("partes.txt"));
    const QString inteiro = pasta.filePath(QStringLiteral("inteiro.txt"));
    ASSERT_TRUE(partes.Grava(emPartes));
    ASSERT_TRUE(SalvaListaArquivo(inteiro, partes.Inteiro()));
    EXPECT_GT(Bytes(inteiro).size(), 1 << 17);
    EXPECT_EQ(Bytes(emPartes), Bytes(inteiro));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("inteiro.txt"), QStringLiteral("partes.txt")}));
}

// A disk that fills while the lines are put aside or the file is written: not reported as written, the
// cause told, the older file as it was and nothing left beside it.
TEST(GravacaoArquivoSped, DiscoCheioEmPartesNaoPassaPorGravado) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    const QStringList anterior(20, QStringLiteral("|0200|ANTES|"));
    ASSERT_TRUE(SalvaListaArquivo(arquivo, anterior));
    const PartesArquivo partes;
    // Full while putting aside, then only when the file itself is written.
    const rlim_t cheioNoArquivo = 1 << 17;
    ASSERT_LT(BytesListaArquivo(partes.guardadas1 + partes.guardadas2).size(), qsizetype(cheioNoArquivo));
    for (const rlim_t limite : {rlim_t(4096), cheioNoArquivo}) {
        EXPECT_EQ(GravaComDiscoCheio(
                      [&] {
                          if (partes.Grava(arquivo)) return 1;
                          return CausaFalhaGravacao().contains(QStringLiteral("excede o tamanho")) ? 0 : 2;
                      },
                      limite),
                  0)
            << limite;
        QStringList lidas;
        CarregaArquivoLista(arquivo, lidas);
        EXPECT_EQ(lidas, anterior);
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sped.txt"});
    }
}

// A run that ends before its file is whole leaves the older file and no temporary.
TEST(GravacaoArquivoSped, GravacaoNaoConcluidaNaoDeixaNada) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    ASSERT_TRUE(SalvaListaArquivo(arquivo, {QStringLiteral("|0000|ANTES|")}));
    {
        LinhasGuardadas guardadas(arquivo);
        QStringList linhas(5000, QStringLiteral("|C100|x|"));
        guardadas.Guarda(linhas);
        GravacaoSped gravacao(arquivo);
        gravacao.Escreve(QStringList(5000, QStringLiteral("|0000|NOVO|")));
    }
    QStringList lidas;
    CarregaArquivoLista(arquivo, lidas);
    EXPECT_EQ(lidas, QStringList{QStringLiteral("|0000|ANTES|")});
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sped.txt"});
}

} // namespace
