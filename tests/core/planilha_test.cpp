// The spreadsheet writer: .xlsx files written and read back from their XML.
#include "core/planilha.h"
#include "platform/caminhos.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/planilha_lida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace {

const QString Moeda2 = QStringLiteral(R"(_-* #,##0.00_-;-* #,##0.00_-;_-* "-"??_-;_-@_-)");
const QString Moeda4 = QStringLiteral(R"(_-* #,##0.0000_-;-* #,##0.0000_-;_-* "-"??_-;_-@_-)");

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

// Writes the sheet into a folder of its own and reads it back.
class PlanilhaGravada : public ::testing::Test {
protected:
    PlanilhaLida Grava(TPlanilha& p) {
        const QString arquivo = p.Gerar(pasta.filePath("teste"), false);
        EXPECT_EQ(arquivo, pasta.filePath("teste.xlsx"));
        return LePlanilha(arquivo);
    }
    QTemporaryDir pasta;
};

} // namespace

TEST(TPlanilha, NomeDaColunaEmLetras) {
    const std::pair<int, const char*> casos[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [coluna, letras] : casos)
        EXPECT_EQ(TPlanilha::nomeColuna(coluna), letras) << coluna;
}

TEST(TPlanilha, SomatorioEContagemNaColunaDaProximaEntrada) {
    QStringList linha{"a", "b", "c"};
    TPlanilha::insereSomatorio(linha, 4, 10);
    EXPECT_EQ(linha.last(), "=SUM(D4:D10)");
    TPlanilha::insereContagem(linha, 4, 10);
    EXPECT_EQ(linha.last(), "=COUNT(E4:E10)");
    QStringList vazia;
    TPlanilha::insereSomatorio(vazia, 2, 3);
    EXPECT_EQ(vazia, QStringList{"=SUM(A2:A3)"});
}

TEST(TPlanilha, NumerosLidosDoJeitoBrasileiro) {
    const struct {
        const char* texto;
        bool le;
        double valor;
    } casos[] = {
        {"1234,5", true, 1234.5}, {"-1.234,56", true, -1234.56},
        {" 7 ", true, 7},         {"+3", true, 3},
        {"1,5E-5", true, 1.5e-5}, {"1.234.567", true, 1234567},
        {",5", true, 0.5},        {"1.5", false, 0},
        {"12.34,5", false, 0},    {"1,2,3", false, 0},
        {"abc", false, 0},        {"", false, 0},
        {",", false, 0},          {"-", false, 0},
        {"E5", false, 0},
    };
    for (const auto& caso : casos) {
        double valor = 0;
        EXPECT_EQ(LeNumeroRegional(caso.texto, valor), caso.le) << caso.texto;
        if (caso.le) {
            EXPECT_DOUBLE_EQ(valor, caso.valor) << caso.texto;
        }
    }
}

TEST(TPlanilha, QualquerPreferenciaDeProgramaGeraPlanilha) {
    for (const char* padrao : {"S", "N", ""}) {
        TPlanilha p(padrao);
        EXPECT_TRUE(p.Excel_ou_Calc_Instalado()) << padrao;
        EXPECT_EQ(p.Excel_ou_Libre, QChar(QLatin1String(padrao) == "S" ? 'L' : 'E')) << padrao;
    }
}

TEST_F(PlanilhaGravada, RelatorioComTitulosCabecarioColunasTipadasESomas) {
    TPlanilha p("N");
    p.AddLinha(Q("Relatório de vendas de março de 2024, todas as lojas"));
    p.AddLinha();
    p.Cabecario({Q("Código"), "Data", "Valor", "Quantidade", "Margem", "", "Obs"});
    EXPECT_EQ(p.NumeroLinhaCabecario(), 3);
    p.Tipos({"S", "D", "C", "I", "P", "S"});
    p.AddRegistro({"0012", "05/03/2024", "1.234,5", "7", "0,25", "", "x"});
    p.AddRegistro({"0013", "31/12/2023 14:30:15", "-10,25", "3", "0,1", "", "y"});
    const int primeira = p.NumeroLinhaCabecario() + 1;
    QStringList total{"Total", ""};
    TPlanilha::insereSomatorio(total, primeira, p.NumeroLinhas());
    TPlanilha::insereContagem(total, primeira, p.NumeroLinhas());
    p.Tipos({"S", "S", "F", "F_INT"});
    p.AddRegistro(total);
    EXPECT_EQ(p.NumeroLinhas(), 6);
    const PlanilhaLida f = Grava(p);

    EXPECT_EQ(f["A1"].valor, Q("Relatório de vendas de março de 2024, todas as lojas"));
    EXPECT_FALSE(f.Tem("A2"));
    // The title is written after the widths are fitted, so column A stays narrow.
    EXPECT_LT(f.larguras.at(1), 12);
    EXPECT_GT(f.larguras.at(3), 8);

    EXPECT_EQ(f["A3"].valor, Q("Código"));
    EXPECT_TRUE(f["A3"].negrito);
    EXPECT_EQ(f["A3"].fundo, "9CCFFF");
    EXPECT_TRUE(f["A3"].borda);
    EXPECT_TRUE(f["F3"].negrito);
    EXPECT_EQ(f["F3"].fundo, "");
    EXPECT_FALSE(f["F3"].borda);

    EXPECT_TRUE(f["A4"].Texto());
    EXPECT_EQ(f["A4"].valor, "0012");
    EXPECT_EQ(f["A4"].formato, "@");
    EXPECT_EQ(f["B4"].formato, "dd/mm/yyyy");
    EXPECT_DOUBLE_EQ(f["B4"].Numero(), 45356); // 05/03/2024
    EXPECT_NEAR(f["B5"].Numero(), 45291 + (14 * 3600 + 30 * 60 + 15) / 86400.0, 1e-9);
    EXPECT_EQ(f["C4"].formato, Moeda2);
    EXPECT_DOUBLE_EQ(f["C4"].Numero(), 1234.5);
    EXPECT_DOUBLE_EQ(f["C5"].Numero(), -10.25);
    EXPECT_EQ(f["D4"].formato, "0");
    EXPECT_EQ(f["D4"].valor, "7");
    EXPECT_EQ(f["E4"].formato, "0.00%");
    EXPECT_DOUBLE_EQ(f["E4"].Numero(), 0.25);
    // An empty text leaves its cell alone; a column past the codes is text.
    EXPECT_FALSE(f.Tem("F4"));
    EXPECT_TRUE(f["G4"].Texto());
    EXPECT_EQ(f["G4"].valor, "x");

    EXPECT_EQ(f["C6"].formula, "SUM(C4:C5)");
    EXPECT_EQ(f["C6"].formato, Moeda2);
    EXPECT_DOUBLE_EQ(f["C6"].Numero(), 1224.25);
    EXPECT_EQ(f["D6"].formula, "COUNT(D4:D5)");
    EXPECT_EQ(f["D6"].formato, "0");
    EXPECT_EQ(f["D6"].valor, "2");
    EXPECT_EQ(f.formatosColuna.at(3), Moeda2);
}

TEST_F(PlanilhaGravada, TextosQueNaoSeLemDaoZeroOuCelulaVazia) {
    TPlanilha p("");
    p.Tipos({"C", "D", "I", "C4", "F4", "F_P"});
    p.AddRegistro({"abc", "32/01/2024", "1,5", "0012", "0,5", "=B1"});
    p.AddRegistro({"1", "hoje", "", "", "", ""});
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f["A1"].valor, "0");
    // Never today's date in place of one that doesn't read.
    EXPECT_TRUE(f["B1"].valor.isEmpty());
    EXPECT_EQ(f["B1"].formato, "dd/mm/yyyy");
    EXPECT_TRUE(f["B2"].valor.isEmpty());
    EXPECT_EQ(f["C1"].valor, "0");
    EXPECT_FALSE(f.Tem("C2"));
    // Four-decimal columns are text unless the row brings its own codes.
    EXPECT_TRUE(f["D1"].Texto());
    EXPECT_EQ(f["D1"].valor, "0012");
    EXPECT_EQ(f["D1"].formato, "@");
    EXPECT_TRUE(f["E1"].Texto());
    EXPECT_EQ(f["F1"].formula, "B1");
    EXPECT_EQ(f["F1"].formato, "0.00%");
}

TEST_F(PlanilhaGravada, LinhaComTiposPropriosFormataCadaCelula) {
    TPlanilha p("S");
    p.Tipos({"S", "S", "S", "S", "S", "S", "S"});
    p.AddRegistro({"1,23456", "=A1*2", "0,15", "", "", "", "abc", "fora"},
                  {"C4", "F4", "P", "D", "I", "C", "F"});
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f["A1"].formato, Moeda4);
    EXPECT_DOUBLE_EQ(f["A1"].Numero(), 1.23456);
    EXPECT_EQ(f["B1"].formato, Moeda4);
    EXPECT_EQ(f["B1"].formula, "A1*2");
    EXPECT_EQ(f["C1"].formato, "@");
    EXPECT_EQ(f["C1"].valor, "0,15");
    // Empty texts are written too: an empty date stays empty, numbers become 0.
    EXPECT_TRUE(f.Tem("D1"));
    EXPECT_TRUE(f["D1"].valor.isEmpty());
    EXPECT_EQ(f["D1"].formato, "dd/mm/yyyy");
    EXPECT_EQ(f["E1"].valor, "0");
    EXPECT_EQ(f["E1"].formato, "0");
    EXPECT_EQ(f["F1"].valor, "0");
    EXPECT_EQ(f["F1"].formato, Moeda2);
    // Not a formula: kept as the text it is.
    EXPECT_EQ(f["G1"].valor, "abc");
    EXPECT_EQ(f["H1"].formato, "@");
    EXPECT_EQ(f["H1"].valor, "fora");
}

TEST_F(PlanilhaGravada, ListasVaziasNaoAvancamALinha) {
    TPlanilha p("N");
    p.Cabecario({});
    p.AddRegistro({});
    p.AddRegistro({}, {"C"});
    p.AddLinhas({});
    EXPECT_EQ(p.NumeroLinhas(), 0);
    EXPECT_EQ(p.NumeroLinhaCabecario(), 0);
    p.AddLinhas({"um", "dois"});
    p.AddRegistro({"a"});
    EXPECT_EQ(p.NumeroLinhas(), 3);
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f["A1"].valor, "um");
    EXPECT_EQ(f["A2"].valor, "dois");
    EXPECT_EQ(f["A3"].valor, "a");
}

TEST_F(PlanilhaGravada, MarcaCaiNaCelulaQueOProximoRegistroEscreve) {
    TPlanilha p("N");
    p.Cabecario({"Nome", "Valor"});
    p.Tipos({"S", "C"});
    QStringList linha{"Ana"};
    p.MarcaCelula(p.NumeroLinhas(), linha.size());
    linha << "10,5";
    p.AddRegistro(linha);
    linha = QStringList{"Bia"};
    p.MarcaCelula(p.NumeroLinhas(), linha.size(), 255); // red, as the system stores it
    linha << "-3";
    p.AddRegistro(linha);
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f["B2"].fundo, "FFFF80");
    EXPECT_TRUE(f["B2"].borda);
    EXPECT_DOUBLE_EQ(f["B2"].Numero(), 10.5);
    EXPECT_EQ(f["B2"].formato, Moeda2);
    EXPECT_EQ(f["B3"].fundo, "FF0000");
    EXPECT_EQ(f["A2"].fundo, "");
}

TEST_F(PlanilhaGravada, MesclaGuardaACelulaDoCanto) {
    TPlanilha p("N");
    p.AddRegistro({"a"});
    p.AddRegistro({"", "", "Total do grupo", "perdido"});
    p.Mesclar(2, 3, 1, 4);
    p.Mesclar(2, 3, 1, 4);
    p.Mesclar(5, 1, 2, 2);
    p.Mesclar(1, 1, 1, 1);
    p.Mesclar(0, 1, 1, 2);
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f.mesclas, (QStringList{"C2:F2", "A5:B6"}));
    EXPECT_EQ(f["C2"].valor, "Total do grupo");
    EXPECT_NE(f["D2"].valor, "perdido");
}

TEST_F(PlanilhaGravada, TiposNovosValemSoParaAsLinhasSeguintes) {
    TPlanilha p("N");
    p.Cabecario({"Quando"});
    p.Tipos({"D"});
    p.AddRegistro({"05/03/2024"});
    p.Tipos({"C"});
    p.AddRegistro({"2,5"});
    const PlanilhaLida f = Grava(p);
    EXPECT_EQ(f["A1"].formato, "General");
    EXPECT_EQ(f["A2"].formato, "dd/mm/yyyy");
    EXPECT_EQ(f["A3"].formato, Moeda2);
    EXPECT_EQ(f.formatosColuna.at(1), Moeda2);
}

TEST(TPlanilha, ArquivoComCaminhoDadoSubstituiOAnterior) {
    const QString base = plataforma::MapeiaCaminho(Q("c:\\relatórios_teste\\rel"));
    QDir().mkpath(QFileInfo(base).absolutePath());
    QFile velho(base + ".xlsx");
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("antigo");
    velho.close();
    TPlanilha p("N");
    p.AddRegistro({Q("ação")});
    EXPECT_EQ(p.Gerar(Q("c:\\relatórios_teste\\rel"), false), base + ".xlsx");
    EXPECT_EQ(LePlanilha(base + ".xlsx")["A1"].valor, Q("ação"));
}

TEST(TPlanilha, SemCaminhoVaiParaAPastaDeTrabalhoComDataEHora) {
    TPlanilha p("N");
    p.Agora = [] { return QDateTime(QDate(2024, 3, 5), QTime(4, 7, 9)); };
    p.AddRegistro({"x"});
    const QString arquivo = p.Gerar(QString(), false);
    EXPECT_EQ(arquivo, plataforma::PastaTemp() + "/planilha_2024_03_05_04_07_09.xlsx");
    EXPECT_TRUE(QFile::exists(arquivo));
    // Without a display Mostrar only saves the file.
    TPlanilha q("N");
    q.Agora = [] { return QDateTime(QDate(2024, 3, 5), QTime(4, 7, 10)); };
    q.Mostrar();
    EXPECT_TRUE(QFile::exists(plataforma::PastaTemp() + "/planilha_2024_03_05_04_07_10.xlsx"));
}

TEST(TPlanilha, DuasPlanilhasNoMesmoSegundoNaoSeSubstituem) {
    const auto mesmoSegundo = [] { return QDateTime(QDate(2024, 7, 1), QTime(9, 30, 15)); };
    const QString base = plataforma::PastaTemp() + "/planilha_2024_07_01_09_30_15";
    for (const QString& sufixo : {QString(), Q("_2"), Q("_3")})
        QFile::remove(base + sufixo + ".xlsx");
    QStringList arquivos;
    for (const QString& valor : {Q("primeira"), Q("segunda"), Q("terceira")}) {
        TPlanilha p("N");
        p.Agora = mesmoSegundo;
        p.AddRegistro({valor});
        arquivos << p.Gerar(QString(), false);
    }
    EXPECT_EQ(arquivos, QStringList({base + ".xlsx", base + "_2.xlsx", base + "_3.xlsx"}));
    EXPECT_EQ(LePlanilha(arquivos[0])["A1"].valor, Q("primeira"));
    EXPECT_EQ(LePlanilha(arquivos[1])["A1"].valor, Q("segunda"));
    EXPECT_EQ(LePlanilha(arquivos[2])["A1"].valor, Q("terceira"));
}

TEST(TPlanilha, FalhaAoGravarNaoDeixaArquivoParcial) {
    QTemporaryDir pasta;
    // A folder in the way of the file.
    QDir().mkpath(pasta.filePath("ocupado.xlsx"));
    TPlanilha p("N");
    p.AddRegistro({"x"});
    // The cause named: a folder stands where the workbook goes.
    Roteiro().EsperaMensagem(Q("Erro ao gerar planilha.\r\rHá uma pasta com o nome do arquivo."));
    EXPECT_EQ(p.Gerar(pasta.filePath("ocupado"), false), QString());
    EXPECT_TRUE(QFileInfo(pasta.filePath("ocupado.xlsx")).isDir());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

TEST(TPlanilha, FalhaAoGravarAvisaENaoDevolveArquivo) {
    QTemporaryDir pasta;
    // A folder in the way of the file.
    QDir().mkpath(pasta.filePath("ocupado.xlsx"));
    TPlanilha p("N");
    p.AddRegistro({"x"});
    Roteiro().EsperaMensagem(Q("Erro ao gerar planilha."));
    EXPECT_EQ(p.Gerar(pasta.filePath("ocupado"), true), QString());
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The work folder read-only: the workbook is refused with the folder's cause, nothing left there.
TEST(TPlanilha, PastaSomenteLeituraDizACausa) {
    DiscoPequeno disco(plataforma::PastaTemp());
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    TPlanilha p("N");
    p.AddRegistro({"x"});
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(Q("Erro ao gerar planilha.\r\rA pasta não permite gravação."));
    p.Mostrar();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(disco.Arquivos().isEmpty());
}
