// The ICMS apportionment listing: a small month of exit notes split into categories, with the credit
// of every line, the group totals and the grand total, read back from the listing page.
#include "reports/rel_apuracao_icms.h"

#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace {

class ApuracaoIcms : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(6000, 6099);
        Material("RLACPU", "8471.50.10");
        Material("RLAPECA", "8473.30.49");
        // The company of the computer sector's incentive, unless a test says otherwise.
        incentivo_ = std::make_unique<InterruptorTeste>(InterruptorIncentivoInformatica, CNPJEmpresa);
        anterior_ = MostraListagem;
        // The real listing window, remembering the page it wrote.
        MostraListagem = [this](const QStringList& linhas) {
            ++mostradas;
            pagina = TdmoB::TelaRelatorioWeb(linhas);
        };
    }
    void TearDown() override {
        incentivo_.reset();
        MostraListagem = anterior_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    // The listing's lines between the page's <pre> and its footer, after the company header.
    QStringList LinhasDaPagina() const {
        QFile f(pagina);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pagina.toStdString();
        QStringList todas =
            QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
        const qsizetype inicio = todas.indexOf(QStringLiteral("<hr>"));
        qsizetype fim = inicio;
        while (fim < todas.size() && !todas[fim].contains(QStringLiteral("FIM LISTAGEM")))
            ++fim;
        return todas.mid(inicio, fim - inicio);
    }

    int mostradas = 0;
    QString pagina;
    std::unique_ptr<InterruptorTeste> incentivo_;

private:
    std::function<void(const QStringList&)> anterior_;
};

const QString Cabecalho = QStringLiteral("Numero Data     CFOP  CST UF Val.Produtos  Fre+Seg+Des      "
                                         "BC.ICMS AL.ICMS       V.ICMS      CREDITO    "
                                         "  A PAGAR          IPI     TOTAL NF");

// Line by line, so that a difference shows as text.
void ComparaLinhas(const QStringList& obtidas, const QStringList& esperadas) {
    for (qsizetype i = 0; i < qMax(obtidas.size(), esperadas.size()); ++i)
        EXPECT_EQ(obtidas.value(i).toStdString(), esperadas.value(i).toStdString()) << "linha " << i;
}

QStringList GruposVazios(const QStringList& titulos) {
    QStringList l;
    for (const QString& t : titulos)
        l << t << QString()
          << QStringLiteral(
                 "TOTAIS                               0,00         0,00         0,00                 0,00"
                 "         0,00         0,00         0,00         0,00")
          << QStringLiteral("<hr>");
    return l;
}

TEST_F(ApuracaoIcms, ListagemDoMes) {
    // Three lines of one note in three groups, with freight shared by the products' value.
    Nota({.id = 6001,
          .num = 1001,
          .dh = QDateTime(QDate(2024, 3, 3), QTime(10, 0)),
          .vp = 3000,
          .frete = 30,
          .vicms = 1});
    Item(6001, {.mat = "RLACPU", .prven = 1000, .cfop = 5101, .icms = 12, .bcIcms = 1010, .vicms = 121.2});
    Item(6001, {.mat = "RLAPECA",
                .prven = 1000,
                .cst = "100",
                .cfop = 5102,
                .icms = 4,
                .bcIcms = 1010,
                .vicms = 40.4});
    Item(6001, {.mat = "RLAPECA",
                .quant = 2,
                .prven = 500,
                .cfop = 5102,
                .icms = 18,
                .bcIcms = 1010,
                .vicms = 181.8});
    // A recipient without registration, a seven-digit number and IPI in the base.
    Nota({.id = 6002,
          .num = 1234567,
          .dh = QDateTime(QDate(2024, 3, 10), QTime(9, 0)),
          .ie = "ISENTO",
          .uf = "BA",
          .vp = 1000,
          .vicms = 132,
          .vipi = 100,
          .bcIcms = 1100});
    Item(6002, {.mat = "RLAPECA",
                .prven = 1000,
                .cst = "100",
                .cfop = 6102,
                .icms = 12,
                .vipi = 100,
                .bcIcms = 1100,
                .vicms = 132});
    // An import at 12 % and a remittance of own production credited at its rate.
    Nota({.id = 6003, .num = 1003, .dh = QDateTime(QDate(2024, 3, 12), QTime(9, 0)), .vp = 1200, .vicms = 1});
    Item(6003, {.mat = "RLAPECA",
                .prven = 1000,
                .cst = "100",
                .cfop = 5102,
                .icms = 12,
                .bcIcms = 1000,
                .vicms = 120});
    Item(6003, {.mat = "RLAPECA",
                .quant = 2,
                .prven = 100,
                .cfop = 5949,
                .icms = 12,
                .pm = "S",
                .bcIcms = 200,
                .vicms = 24});
    // The last evening of the period counts.
    Nota({.id = 6009,
          .num = 1009,
          .dh = QDateTime(QDate(2024, 3, 31), QTime(23, 30)),
          .vp = 500,
          .vicms = 60,
          .bcIcms = 500});
    Item(6009, {.mat = "RLACPU", .prven = 500, .cfop = 5101, .icms = 12, .bcIcms = 500, .vicms = 60});
    // A Bahia note at 20,5 % whose ICMS the note states as 28,30: the listing recomputed 27,90 from the
    // products where the month's apportionment takes 28,30.
    Nota({.id = 6011,
          .num = 1011,
          .dh = QDateTime(QDate(2024, 3, 15), QTime(9, 0)),
          .uf = "BA",
          .vp = 136.1,
          .vicms = 28.3,
          .bcIcms = 138.05});
    Item(6011,
         {.mat = "RLAPECA", .prven = 136.1, .cfop = 5102, .icms = 20.5, .bcIcms = 138.05, .vicms = 28.3});
    // Left out: in transit, cancelled, a quote, after the period, an entry.
    const struct {
        int id;
        NotaRelatorio nota;
    } fora[] = {
        {6004, {.id = 6004, .num = 1004, .dh = QDateTime(QDate(2024, 3, 5), QTime(9, 0)), .posicao = "T"}},
        {6005, {.id = 6005, .num = 1005, .dh = QDateTime(QDate(2024, 3, 5), QTime(9, 0)), .cancelada = true}},
        {6006, {.id = 6006, .num = 1006, .dh = QDateTime(QDate(2024, 3, 5), QTime(9, 0)), .situacao = "O"}},
        {6007, {.id = 6007, .num = 1007, .dh = QDateTime(QDate(2024, 4, 1), QTime(0, 0))}},
        {6008, {.id = 6008, .num = 1008, .dh = QDateTime(QDate(2024, 3, 5), QTime(9, 0)), .es = "E"}},
    };
    for (const auto& f : fora) {
        NotaRelatorio n = f.nota;
        n.vp = 100;
        n.vicms = 1;
        Nota(n);
        Item(f.id, {.mat = "RLAPECA", .prven = 100, .cfop = f.nota.es == "E" ? 1102 : 5102, .icms = 18});
    }

    RespondePeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31), "\rDetermine o período:");
    RelApuracaoIcms();
    ASSERT_EQ(mostradas, 1);

    QStringList esperadas = {
        "<hr>",
        "Apuracao ICMS no Intervalo de 01/03/2024 a 31/03/2024",
        "<hr>",
        Cabecalho,
        "",
        "COMPUTADORES - NCM 8471.50.10",
        "001001 03/03/24 5101  000 SP      1000,00        10,00      1010,00      12       121,20       "
        "121,20"
        "         0,00         0,00      1010,00 A ",
        "001009 31/03/24 5101  000 SP       500,00         0,00       500,00      12        60,00        "
        "60,00"
        "         0,00         0,00       500,00 A ",
        "",
        "TOTAIS                            1500,00        10,00      1510,00               181,20       "
        "181,20"
        "         0,00         0,00      1510,00",
        "<hr>",
    };
    esperadas << GruposVazios(
        {"TECLADOS ACOMPANHANDO COMPUTADORES - NCM 8471.60.52",
         "MOUSES ACOMPANHANDO COMPUTADORES - NCM 8471.60.53",
         "MONITORES ACOMPANHANDO COMPUTADORES - NCM 8471.60.7*, 8528.41.20, 8528.51.20, "
         "8528.42.20, 8528.52.00",
         "CAIXAS DE SOM ACOMPANHANDO COMPUTADORES - NCM 8518.21.00, 8518.22.00, 8518.29.00",
         "NOTEBOOKS - NCM 8471.30.12, 8471.30.19"});
    esperadas << QStringList{
        "OUTROS PRODUTOS INDUSTRIALIZADOS ",
        "001003 12/03/24 5949  000 SP       200,00         0,00       200,00      12        24,00        "
        "24,00"
        "         0,00         0,00       200,00 B ",
        "",
        "TOTAIS                             200,00         0,00       200,00                24,00        "
        "24,00"
        "         0,00         0,00       200,00",
        "<hr>",
        "PRODUTOS IMPORTADOS",
        "001001 03/03/24 5102  100 SP      1000,00        10,00      1010,00       4        40,40        "
        "30,40"
        "        10,00         0,00      1010,00 B ",
        // The seven-digit number whole (it lost its leading digit): the line grows by one.
        "1234567 10/03/24 6102  100 BA      1000,00         0,00      1100,00      12       132,00        "
        "93,50"
        "        38,50       100,00      1100,00 A ISENTO",
        "001003 12/03/24 5102  100 SP      1000,00         0,00      1000,00      12       120,00        "
        "85,00"
        "        35,00         0,00      1000,00 A ",
        "",
        "TOTAIS                            3000,00        10,00      3110,00               292,40       "
        "208,90"
        "        83,50       100,00      3110,00",
        "<hr>",
        "OUTROS",
        "001001 03/03/24 5102  000 SP      1000,00        10,00      1010,00      18       181,80         "
        "0,00"
        "       181,80         0,00      1010,00 C ",
        "001011 15/03/24 5102  000 BA       136,10         0,00       138,05    20,5        28,30         "
        "0,00        28,30         0,00       136,10 A ",
        "",
        "TOTAIS                            1136,10        10,00      1148,05               210,10         "
        "0,00       210,10         0,00      1146,10",
        "<hr>",
        "TOTAL GERAL                       5836,10        30,00      5968,05               707,70       "
        "414,10       293,60       100,00      5966,10",
    };
    ComparaLinhas(LinhasDaPagina(), esperadas);
}

TEST_F(ApuracaoIcms, PeriodoSemNotasTemGruposEZeros) {
    RespondePeriodo(QDate(2023, 1, 1), QDate(2023, 1, 31), "\rDetermine o período:");
    RelApuracaoIcms();
    ASSERT_EQ(mostradas, 1);
    QStringList esperadas = {"<hr>", "Apuracao ICMS no Intervalo de 01/01/2023 a 31/01/2023", "<hr>",
                             Cabecalho, ""};
    esperadas << GruposVazios(
        {"COMPUTADORES - NCM 8471.50.10", "TECLADOS ACOMPANHANDO COMPUTADORES - NCM 8471.60.52",
         "MOUSES ACOMPANHANDO COMPUTADORES - NCM 8471.60.53",
         "MONITORES ACOMPANHANDO COMPUTADORES - NCM 8471.60.7*, 8528.41.20, 8528.51.20, "
         "8528.42.20, 8528.52.00",
         "CAIXAS DE SOM ACOMPANHANDO COMPUTADORES - NCM 8518.21.00, 8518.22.00, 8518.29.00",
         "NOTEBOOKS - NCM 8471.30.12, 8471.30.19", "OUTROS PRODUTOS INDUSTRIALIZADOS ", "PRODUTOS IMPORTADOS",
         "OUTROS"});
    esperadas << QStringLiteral(
        "TOTAL GERAL                          0,00         0,00         0,00               "
        "  0,00         0,00         0,00         0,00         0,00");
    ComparaLinhas(LinhasDaPagina(), esperadas);
}

// A company outside the computer sector's incentive (a wire factory) sees its exits in one group, at the
// ICMS its notes state and without presumed credit: it was shown the incentive's nine computer groups.
TEST_F(ApuracaoIcms, EmpresaSemIncentivoNumGrupoSemCredito) {
    incentivo_.reset();
    Material("RLAFIO", "8544.49.00");
    Nota({.id = 6020,
          .num = 2001,
          .dh = QDateTime(QDate(2024, 3, 4), QTime(9, 0)),
          .uf = "BA",
          .vp = 136.1,
          .vicms = 28.3,
          .bcIcms = 138.05});
    Item(6020,
         {.mat = "RLAFIO", .prven = 136.1, .cfop = 5101, .icms = 20.5, .bcIcms = 138.05, .vicms = 28.3});
    QStringList linhas;
    MontaApuracaoIcms(QDate(2024, 3, 4), QDate(2024, 3, 4), linhas);
    const QStringList esperadas = {
        "<hr>",
        "Apuracao ICMS no Intervalo de 04/03/2024 a 04/03/2024",
        "<hr>",
        Cabecalho,
        "",
        "SAIDAS",
        "002001 04/03/24 5101  000 BA       136,10         0,00       138,05    20,5        28,30         "
        "0,00        28,30         0,00       136,10 A ",
        "",
        "TOTAIS                             136,10         0,00       138,05                28,30         "
        "0,00        28,30         0,00       136,10",
        "<hr>",
        "TOTAL GERAL                        136,10         0,00       138,05                28,30         "
        "0,00        28,30         0,00       136,10",
    };
    ComparaLinhas(linhas.mid(linhas.indexOf(QStringLiteral("<hr>"))), esperadas);
}

TEST_F(ApuracaoIcms, PeriodoCanceladoNaoMostraNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    RelApuracaoIcms();
    EXPECT_EQ(mostradas, 0);
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    // Both dates are proposed as today.
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), DataHoraServidor.date());
    EXPECT_EQ(Roteiro().Mostrados()[0].data2.date(), DataHoraServidor.date());
}

TEST_F(ApuracaoIcms, CabecalhoEColunasTemAMesmaLargura) {
    Nota({.id = 6010, .num = 7, .dh = QDateTime(QDate(2022, 5, 2), QTime(9, 0)), .vp = 100, .vicms = 1});
    Item(6010, {.mat = "RLACPU", .prven = 100, .cfop = 5101, .icms = 12});
    QStringList linhas;
    MontaApuracaoIcms(QDate(2022, 5, 2), QDate(2022, 5, 2), linhas);
    const QString linha = linhas.filter(QStringLiteral("000007 02/05/22")).value(0);
    ASSERT_FALSE(linha.isEmpty());
    EXPECT_EQ(Cabecalho.size(), 140);
    EXPECT_EQ(linha.left(140).size(), 140);
    EXPECT_EQ(linha.mid(140), QStringLiteral(" A "));
    // Each caption ends where its column ends.
    for (const char* titulo : {"Val.Produtos", "BC.ICMS", "AL.ICMS", "V.ICMS", "CREDITO", "TOTAL NF"}) {
        const qsizetype fim = Cabecalho.indexOf(QLatin1String(titulo)) + qstrlen(titulo);
        EXPECT_NE(linha.at(fim - 1), u' ') << titulo;
        EXPECT_EQ(linha.at(fim), u' ') << titulo;
    }
}

} // namespace
