// The marketplace in-state exits file, written by the selling company and read back by the distribution
// centre into the credit sheet.
#include "reports/saidas_internas_marketplace.h"

#include "core/arquivostexto.h"
#include "core/planilha.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "platform/caminhos.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2024, 5, 1), Fim(2024, 5, 31);

class SaidasInternasMarketplace : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(7900, 7999);
        Material("SIM1", "9403.20.00", "MESA");
        Material("SIM2", "9403.20.00", "CADEIRA");
        QFile::remove(Caminho());
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static QString Caminho() { return plataforma::MapeiaCaminho(ArquivoSaidasInternasMarketplace); }
    static void Saida(int id, QDate dia, int hora, const QString& mat, double quant, const QString& uf = "BA",
                      const QString& es = "S", const QString& situacao = "N", bool cancelada = false) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(dia, QTime(hora, 0)),
              .es = es,
              .situacao = situacao,
              .uf = uf,
              .cancelada = cancelada});
        Item(id, {.mat = mat, .quant = quant, .prven = 10});
    }
    static void Compra(int id, QDate dia, const QString& mat, double quant, double preco, double vicms) {
        Nota({.id = id, .num = double(id), .dh = QDateTime(dia, QTime(9, 0)), .es = "E", .fis_cfop = 2102});
        Item(id, {.mat = mat, .quant = quant, .prven = preco, .cfop = 2102, .icms = 12});
        ExecutaTeste(QStringLiteral("update itemns set itn_vicms=%1,itn_despesa=2.555 where not_id=%2")
                         .arg(NumeroSQL(vicms))
                         .arg(id));
    }
    static QStringList LeArquivo() {
        QFile f(Caminho());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(texto.endsWith("\r\n"));
        texto.chop(2);
        return texto.split("\r\n");
    }
    static void Grava(const QString& mensagem) {
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas,
                           {.confirmado = true, .data1 = QDateTime(Inicio, {}), .data2 = QDateTime(Fim, {})},
                           "\r\rDetermine o período:");
        Roteiro().EsperaMensagem(mensagem);
        ArqSaidasInternasMarketplace();
    }
    // The sheet of the lines, or nothing when the reader made none.
    std::optional<PlanilhaLida> Le(const QStringList& linhas) {
        TPlanilha p(QStringLiteral("S"));
        if (!MontaPlanSaidasInternasMarketplace(linhas, p)) return std::nullopt;
        const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("credito")), false);
        EXPECT_FALSE(arquivo.isEmpty());
        return LePlanilha(arquivo);
    }

    QTemporaryDir pasta;
};

TEST_F(SaidasInternasMarketplace, ArquivoPorDiaEProdutoLidoPeloCD) {
    Saida(7901, QDate(2024, 5, 3), 9, "SIM1", 1);
    Saida(7902, QDate(2024, 5, 3), 17, "SIM1", 1.5); // same day, same product: summed
    Saida(7903, QDate(2024, 5, 3), 10, "SIM2", 3);
    Saida(7904, QDate(2024, 5, 31), 23, "SIM1", 2);                     // the end day is whole
    Saida(7905, QDate(2024, 5, 4), 9, "SIM1", 7, "SP");                 // to another state
    Saida(7906, QDate(2024, 5, 4), 9, "SIM1", 7, "BA", "E");            // an entry
    Saida(7907, QDate(2024, 5, 4), 9, "SIM1", 7, "BA", "S", "O");       // a quote
    Saida(7908, QDate(2024, 5, 4), 9, "SIM1", 7, "BA", "S", "N", true); // cancelled
    Saida(7909, QDate(2024, 6, 1), 0, "SIM1", 7);                       // after the period
    Compra(7950, QDate(2024, 4, 10), "SIM2", 10, 100, 125);
    Compra(7951, QDate(2024, 4, 11), "SIM1", 4, 80, 38.4);
    Compra(7952, QDate(2024, 5, 20), "SIM1", 1, 90, 10.8); // after the first exits' day

    Grava("Arquivo criado:\r\rc:\\tempzorb\\Arquivo_saidas_internas_Marketplace.txt");
    const QStringList linhas = LeArquivo();
    EXPECT_EQ(linhas, (QStringList{"INICIO", "03/05/2024|SIM1|2,5", "03/05/2024|SIM2|3", "31/05/2024|SIM1|2",
                                   "FIM"}));

    const auto l = Le(linhas);
    ASSERT_TRUE(l);
    const PlanilhaLida& p = *l;
    EXPECT_EQ(p["A1"].valor, "Relatório Saídas Internas Marketplace - Crédito CD");
    EXPECT_EQ(p["A3"].valor, "Data Saída");
    EXPECT_EQ(p["M3"].valor, "VALOR CRÉDITO ICMS ENTRADA");
    EXPECT_FALSE(p.Tem("A7"));
    const QDate base(1899, 12, 30);
    EXPECT_DOUBLE_EQ(p["A4"].Numero(), base.daysTo(QDate(2024, 5, 3)));
    EXPECT_EQ(p["B4"].valor, "SIM1");
    EXPECT_EQ(p["C4"].valor, "MESA");
    EXPECT_DOUBLE_EQ(p["D4"].Numero(), 2.5);
    EXPECT_EQ(p["E4"].valor, "7951");
    EXPECT_DOUBLE_EQ(p["F4"].Numero(), base.daysTo(QDate(2024, 4, 11)));
    EXPECT_EQ(p["G4"].valor, "2102");
    EXPECT_DOUBLE_EQ(p["I4"].Numero(), 80);
    EXPECT_DOUBLE_EQ(p["J4"].Numero(), 0.64); // 2,555 / 4 = 0,6388
    EXPECT_DOUBLE_EQ(p["K4"].Numero(), 12);
    EXPECT_DOUBLE_EQ(p["L4"].Numero(), 9.6);
    EXPECT_DOUBLE_EQ(p["M4"].Numero(), 24);
    // Quantity 3 and 12,50 of ICMS per unit: 37,50 of credit.
    EXPECT_EQ(p["B5"].valor, "SIM2");
    EXPECT_DOUBLE_EQ(p["L5"].Numero(), 12.5);
    EXPECT_DOUBLE_EQ(p["M5"].Numero(), 37.5);
    // The last purchase up to the exit's day.
    EXPECT_EQ(p["E6"].valor, "7952");
    EXPECT_DOUBLE_EQ(p["M6"].Numero(), 21.6);
}

// Goods sold by weight: 0,875 kg out goes into the file as it is (it went as 0,88), and its credit is that
// quantity times the ICMS per kilo of a 2,6 kg purchase (31,20 / 2,6 = 12; it was 31,20 / 3 = 10,40).
TEST_F(SaidasInternasMarketplace, QuantidadeECreditoPorQuiloComAsFracoes) {
    Saida(7911, QDate(2024, 5, 6), 9, "SIM1", 0.875);
    Compra(7953, QDate(2024, 4, 10), "SIM1", 2.6, 100, 31.2);
    Grava("Arquivo criado:\r\rc:\\tempzorb\\Arquivo_saidas_internas_Marketplace.txt");
    const QStringList linhas = LeArquivo();
    EXPECT_EQ(linhas, (QStringList{"INICIO", "06/05/2024|SIM1|0,875", "FIM"}));
    const auto l = Le(linhas);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ((*l)["D4"].Numero(), 0.875);
    EXPECT_DOUBLE_EQ((*l)["L4"].Numero(), 12);
    EXPECT_DOUBLE_EQ((*l)["M4"].Numero(), 10.5);
}

TEST_F(SaidasInternasMarketplace, PeriodoSemSaidasNaoTocaNoArquivoAnterior) {
    QDir().mkpath(QFileInfo(Caminho()).absolutePath());
    SalvaListaArquivo(ArquivoSaidasInternasMarketplace, {"INICIO", "01/04/2024|SIM1|1", "FIM"});
    Grava("Sem saídas nesse período.");
    EXPECT_EQ(LeArquivo(), (QStringList{"INICIO", "01/04/2024|SIM1|1", "FIM"}));

    // The proposed period is the previous month of this workstation's clock; cancel writes nothing.
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    QFile::remove(Caminho());
    ArqSaidasInternasMarketplace();
    const QDate primeiro(HojeEmpresa().year(), HojeEmpresa().month(), 1);
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), primeiro.addMonths(-1));
    EXPECT_EQ(Roteiro().Mostrados().back().data2.date(), primeiro.addDays(-1));
    EXPECT_FALSE(QFile::exists(Caminho()));
}

TEST_F(SaidasInternasMarketplace, ArquivoSemMarcasOuComLinhaIlegivelNaoDaPlanilha) {
    struct Caso {
        QStringList linhas;
        bool corrompido;
    };
    const Caso casos[] = {
        {{}, false},
        {{"INICIO", "FIM"}, false},
        {{"inicio", "03/05/2024|SIM1|1", "FIM"}, true},
        {{"INICIO", "03/05/2024|SIM1|1", "FIM "}, true},
        {{"INICIO", "03/05/2024|SIM1", "FIM"}, true},
        {{"INICIO", "2024-05-03|SIM1|1", "FIM"}, true},
        {{"INICIO", "03/05/2024|SIM1|x", "FIM"}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas.join(" / ").toStdString());
        Roteiro().Limpa();
        if (c.corrompido)
            Roteiro().EsperaMensagem(
                "Arquivo corrompido.\r\rc:\\tempzorb\\Arquivo_saidas_internas_Marketplace.txt");
        EXPECT_FALSE(Le(c.linhas));
        EXPECT_EQ(Roteiro().Mostrados().size(), c.corrompido ? 1u : 0u);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // The reader's own run with no file: no sheet and no message.
    Roteiro().Limpa();
    PlanSaidasInternasMarketplace();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(SaidasInternasMarketplace, ProdutoQueOCDNaoTemFicaSemCredito) {
    ExecutaTeste("delete from materiais where mat_id='SIMX'");
    Roteiro().EsperaMensagem("Ítem não existe.");
    const auto l = Le({"INICIO", "03/05/2024|SIMX|3", "FIM"});
    ASSERT_TRUE(l);
    EXPECT_EQ((*l)["B4"].valor, "SIMX");
    EXPECT_EQ((*l)["C4"].valor, "");
    EXPECT_DOUBLE_EQ((*l)["D4"].Numero(), 3);
    EXPECT_DOUBLE_EQ((*l)["K4"].Numero(), 0);
    EXPECT_DOUBLE_EQ((*l)["L4"].Numero(), 0);
    EXPECT_DOUBLE_EQ((*l)["M4"].Numero(), 0);
    EXPECT_FALSE(l->Tem("A5"));
}

} // namespace
