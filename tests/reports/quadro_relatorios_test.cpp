// The frame every report shares: the prompts and their messages, single values, and the files written.
#include "reports/quadro_relatorios.h"

#include "core/aborta.h"
#include "core/planilha.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RespostaDialogo Periodo(QDate inicio, QDate fim) {
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(inicio, QTime(0, 0));
    r.data2 = QDateTime(fim, QTime(0, 0));
    return r;
}

QByteArray LeBytes(const QString& arquivo) {
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

class QuadroRelatorios : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }
    QTemporaryDir pasta;
};

TEST_F(QuadroRelatorios, PeriodoComFimAntesDoInicioRecusadoEPerguntadoDeNovo) {
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, Periodo(QDate(2024, 3, 10), QDate(2024, 3, 9)));
    Roteiro().EsperaMensagem(QStringLiteral("Intervalo inválido."));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QDateTime inicio(QDate(2024, 3, 5), QTime(8, 0)), fim = inicio;
    ASSERT_TRUE(PedePeriodoRelatorio(2, inicio, fim));
    EXPECT_EQ(inicio.date(), QDate(2024, 3, 1));
    EXPECT_EQ(fim.date(), QDate(2024, 3, 31));
    const auto& mostrados = Roteiro().Mostrados();
    ASSERT_EQ(mostrados.size(), 3u);
    EXPECT_EQ(mostrados[0].texto, QStringLiteral("\r\rDetermine o período:"));
    EXPECT_EQ(mostrados[0].data1, QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
}

TEST_F(QuadroRelatorios, PeriodoCanceladoEncerraSemMensagem) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    QDateTime inicio = DataHoraServidor, fim = DataHoraServidor;
    EXPECT_FALSE(PedePeriodoRelatorio(1, inicio, fim));
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto, QStringLiteral("\rDetermine o período:"));
}

TEST_F(QuadroRelatorios, MesPropostoEOAnteriorEOFimEOUltimoDia) {
    DataHoraServidor = QDateTime(QDate(2024, 3, 31), QTime(15, 0));
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeMesAno, r, QStringLiteral("Determine o mês:"));
    QDateTime inicio, fim;
    const bool confirmado = PedeMesRelatorio(inicio, fim);
    ASSERT_TRUE(confirmado);
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), QDate(2024, 2, 28));
    EXPECT_EQ(inicio.date(), QDate(2024, 2, 1));
    EXPECT_EQ(fim.date(), QDate(2024, 2, 29));

    Roteiro().Cancela(TipoDialogo::PedeMesAno);
    EXPECT_FALSE(PedeMesRelatorio(inicio, fim, QStringLiteral("Informe o mês e ano:")));
}

// A cell's stored text shows as typed: its "<MÃE>" used to go as a tag, the spreadsheet program hiding it.
TEST_F(QuadroRelatorios, TabelaHtmlGravadaComAsCelulasComoTextoEAvisada) {
    TabelaHtmlRelatorio t(QStringLiteral("Relatório de Custos"));
    t.Cabecalho({QStringLiteral("Código"), QStringLiteral("Valor")});
    t.Registro({QStringLiteral("PLACA <MÃE> & CIA"), QStringLiteral("12,50")});
    t.LinhaVazia(2);
    t.Fecha();
    const QString arquivo = pasta.filePath(QStringLiteral("Relatorio_Custos.xls"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso."));
    ASSERT_TRUE(GravaArquivoRelatorioAvisa(arquivo, t.Linhas()));

    const QByteArray bytes = LeBytes(arquivo);
    EXPECT_EQ(plataforma::DeWin1252(bytes),
              QStringLiteral("<html><head><title>Relatório de Custos</title></head><body><table border=1>\r\n"
                             "<tr bgcolor=\"FF0000\"><td><b>Código</td><td><b>Valor</td></tr>\r\n"
                             "<tr><td>PLACA &lt;MÃE&gt; &amp; CIA</td><td>12,50</td></tr>\r\n"
                             "<tr><td></td><td></td></tr>\r\n"
                             "</table></body></html>\r\n"));
    // The workstation's code page: one byte per accented letter.
    EXPECT_TRUE(bytes.contains("Relat\xF3rio"));
}

TEST_F(QuadroRelatorios, ArquivoQueNaoSeGravaNaoAnunciaSucesso) {
    const QString arquivo = pasta.filePath(QStringLiteral("nao_existe/relatorio.csv"));
    // The cause in Portuguese, not the system's English text.
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                             QStringLiteral(".\r\rA pasta não existe."));
    EXPECT_FALSE(GravaArquivoRelatorioAvisa(arquivo, {QStringLiteral("a;b")}));
    EXPECT_FALSE(QFile::exists(arquivo));
    for (const QString& m : Roteiro().Mensagens())
        EXPECT_FALSE(m.contains(QStringLiteral("sucesso"))) << m.toStdString();
}

TEST_F(QuadroRelatorios, GravacaoQueFalhaNoMeioDeixaOArquivoAnterior) {
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.xls"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // A disk that fills up half way: a child process whose files can't grow past 1 KB.
    const QStringList linhas(200, QStringLiteral("<tr><td>linha do relatório</td></tr>"));
    const pid_t filho = fork();
    ASSERT_NE(filho, -1);
    if (filho == 0) {
        alarm(20);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limite);
        _exit(GravaArquivoRelatorioSemAviso(arquivo, linhas).isEmpty() ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 1) << "a failed write answered as written";
    EXPECT_EQ(LeBytes(arquivo), QByteArray("anterior"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("relatorio.xls")});
}

TEST_F(QuadroRelatorios, CsvTiraPontoEVirgulaDosTextosLivres) {
    CsvRelatorio csv({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor")});
    csv.Registro({QStringLiteral("P1"), CsvRelatorio::Texto(QStringLiteral("CABO; HDMI;2M")),
                  QStringLiteral("10,00")});
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.csv"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso."));
    ASSERT_TRUE(GravaArquivoRelatorioAvisa(arquivo, csv.Linhas()));
    EXPECT_EQ(plataforma::DeWin1252(LeBytes(arquivo)),
              QStringLiteral("Código;Descrição;Valor\r\nP1;CABO HDMI2M;10,00\r\n"));
}

TEST_F(QuadroRelatorios, ValorUnicoVazioOuSemLinhaContaZero) {
    RecriaTabelaTeste(QStringLiteral("REL_VALORES"), QStringLiteral("v numeric(15,4)"));
    EXPECT_EQ(ValorRelatorio(QStringLiteral("select sum(v) from rel_valores")), Moeda());
    ExecutaTeste(QStringLiteral("insert into rel_valores values(1234.5)"));
    ExecutaTeste(QStringLiteral("insert into rel_valores values(0.0001)"));
    EXPECT_EQ(ValorRelatorio(QStringLiteral("select sum(v) from rel_valores")), Moeda::DeBruto(12345001));
    EXPECT_EQ(ValorRelatorio(QStringLiteral("select v from rel_valores where v>5000")), Moeda());
}

TEST(ColunaValor, NumeroMaisLargoQueAColunaSaiInteiro) {
    const struct {
        qint64 centavos;
        int largura;
        const char* esperado;
    } casos[] = {
        {150, 8, "    1,50"},
        {1234567890, 10, "12345678,90"},
        {123456789, 10, "1234567,89"},
        {-1234567890, 10, "-12345678,90"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(ColunaValor(Moeda::DeBruto(c.centavos * 100), c.largura), QString::fromUtf8(c.esperado));
    }
}

TEST_F(QuadroRelatorios, ValorUnicoQueFalhaInterrompeORelatorio) {
    RecriaTabelaTeste(QStringLiteral("REL_VALORES"), QStringLiteral("v numeric(15,4)"));
    const char* falhas[] = {
        "select sum(x_inexistente) from rel_valores",
        "select sum(v) from tabela_inexistente",
    };
    for (const char* select : falhas) {
        SCOPED_TRACE(select);
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível ler um valor do relatório. O relatório foi "
                                                "interrompido."));
        EXPECT_THROW(ValorRelatorio(QString::fromUtf8(select)), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(QuadroRelatorios, TabelaDeOrigens) {
    EXPECT_EQ(TextoOrigemProduto(0), QStringLiteral("0 - Nacional, exceto 3 a 5"));
    EXPECT_EQ(TextoOrigemProduto(4), QStringLiteral("4 - Nacional PPB"));
    EXPECT_EQ(TextoOrigemProduto(7),
              QStringLiteral("7 - Estrangeira - Adquirida no mercado interno, sem similar nacional"));
    EXPECT_EQ(TextoOrigemProduto(8), QString());
    EXPECT_EQ(TextoOrigemProduto(-1), QString());
}

TEST_F(QuadroRelatorios, PlanilhaComTitulosCabecalhoRegistrosETotais) {
    auto p = CriaPlanilhaRelatorio();
    ASSERT_TRUE(p);
    p->AddLinha(QStringLiteral("Vendas 01/03/2024 a 31/03/2024"));
    p->AddLinha();
    p->Cabecario({QStringLiteral("Produto"), QStringLiteral("Valor")});
    p->Tipos({QStringLiteral("S"), QStringLiteral("C")});
    p->AddRegistro({QStringLiteral("A"), QStringLiteral("10,50")});
    p->AddRegistro({QStringLiteral("B"), QStringLiteral("1.000,25")});
    const int ultima = p->NumeroLinhas();
    p->AddLinha();
    QStringList totais{QStringLiteral("Totais:")};
    TPlanilha::insereSomatorio(totais, 4, ultima);
    p->AddRegistro(totais, {QStringLiteral("S"), QStringLiteral("F")});
    const QString arquivo = p->Gerar(pasta.filePath(QStringLiteral("vendas")), false);
    ASSERT_FALSE(arquivo.isEmpty());

    const PlanilhaLida lida = LePlanilha(arquivo);
    EXPECT_EQ(lida["A1"].valor, QStringLiteral("Vendas 01/03/2024 a 31/03/2024"));
    EXPECT_EQ(lida["B3"].valor, QStringLiteral("Valor"));
    EXPECT_DOUBLE_EQ(lida["B5"].Numero(), 1000.25);
    EXPECT_EQ(lida["A7"].valor, QStringLiteral("Totais:"));
    EXPECT_EQ(lida["B7"].formula, QStringLiteral("SUM(B4:B5)"));
}

} // namespace
