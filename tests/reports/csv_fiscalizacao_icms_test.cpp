// The ICMS audit CSV: one line per item with its credit category, the last purchase of the goods of
// "Outros", and the totals per category.
#include "reports/csv_fiscalizacao_icms.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

const QDate Dia(2024, 11, 22);

class CsvIcms : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        // The sheet is a Bahia company's: its purchases' rates run to Bahia.
        UFEmpresa = QStringLiteral("BA");
        Roteiro().Limpa();
        ApagaNotas(31300, 31399);
        ExecutaTeste("delete from notas_dest where not_id between 31300 and 31399");
        Material("FIPROP", "8473.30.41", "PLACA PROPRIA");
        Material("FIMON", "8528.52.00", "MONITOR");
        Material("FICPU", "8471.50.10", "CPU");
        Material("FIIMP", "8471.30.12", "NOTEBOOK IMPORTADO");
        Material("FINUNCA", "8471.30.19", "TABLET; IMPORTADO");
        ExecutaTeste("update materiais set mat_pm='S' where mat_id='FIPROP'");
        ExecutaTeste("update materiais set mat_pm='N',mat_unid='un' where mat_id starting with 'FI' and "
                     "mat_id<>'FIPROP'");
        ExecutaTeste("update materiais set mat_origem='1',mat_dt_primeira_import=null where mat_id='FIIMP'");
        ExecutaTeste("update materiais set mat_origem='6' where mat_id='FINUNCA'");
        // The first import, and a purchase from Pernambuco.
        Nota({.id = 31310,
              .num = 310,
              .dh = QDateTime(QDate(2023, 10, 10), QTime(9, 0)),
              .es = "E",
              .fis_cfop = 3102});
        Item(31310, {.mat = "FIIMP", .cfop = 3102});
        Nota({.id = 31311,
              .num = 311,
              .dh = QDateTime(QDate(2024, 9, 3), QTime(9, 0)),
              .es = "E",
              .uf = "PE",
              .vp = 100,
              .fis_cfop = 2102});
        Item(31311, {.mat = "FINUNCA", .quant = 2, .prven = 50, .cfop = 2102});
        // A line older than its ICMS columns: the note says nothing of its ICMS, the law's rule gives it.
        ExecutaTeste("update itemns set itn_vicms=null where not_id=31311");
        ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_xmun)values(31311,"
                     "'99888777000166','FORNECEDOR PE','RECIFE')");

        Nota({.id = 31301, .num = 301, .dh = QDateTime(Dia, QTime(10, 0))});
        ExecutaTeste("update notas set cf_cpf_cnpj='12345678000195',cf_nome='CLIENTE; LTDA',not_vtotal=2000 "
                     "where not_id=31301");
        ItemN(31301, 1, {.mat = "FIPROP", .quant = 1, .prven = 500}, 50);
        ItemN(31301, 2, {.mat = "FIMON", .quant = 3, .prven = 400}, 300);
        ItemN(31301, 3, {.mat = "FICPU", .quant = 2, .prven = 1000}, 0);
        ItemN(31301, 4, {.mat = "FIIMP", .quant = 2, .prven = 100, .icms = 4}, 8);
        ItemN(31301, 5, {.mat = "FIIMP", .quant = 1, .prven = 100, .icms = 12}, 12);
        ItemN(31301, 6, {.mat = "FINUNCA", .quant = 2, .prven = 100, .icms = 18}, 36);
        Nota({.id = 31302, .num = 302, .dh = QDateTime(Dia, QTime(11, 0)), .es = "E", .fis_cfop = 1102});
        ItemN(31302, 1, {.mat = "FIPROP", .cfop = 1102}, 10);
        Nota({.id = 31303, .num = 303, .dh = QDateTime(Dia, QTime(12, 0)), .vipi = 10});
        ExecutaTeste("update notas set not_vtotal=500 where not_id=31303");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static void ItemN(int not_id, int idx, const ItemRelatorio& it, double vicms) {
        Item(not_id, it);
        ExecutaTeste(
            QStringLiteral("update itemns set itn_idx=%1,itn_vicms=%2 where itn_id=(select max(itn_id) "
                           "from itemns where not_id=%3)")
                .arg(idx)
                .arg(NumeroSQL(vicms))
                .arg(not_id));
    }
};

TEST_F(CsvIcms, ItensPorCategoriaComCreditosETotais) {
    const QStringList linhas = MontaCsvFiscalizacaoIcms(Dia, Dia);
    ASSERT_EQ(linhas.size(), 1 + 6 + 1 + 1 + 8);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Data;CNPJ/CPF;IE;Nome/Razão Social;")));
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(";Créd. ICMS Ent.;")));
    EXPECT_EQ(linhas[0].count(u';'), 40);

    struct Caso {
        int linha;
        const char* categoria;
        int campo; // the credit column (1-based), 0 for none
        const char* credito;
    };
    const QStringList prop = linhas[1].split(u';');
    ASSERT_EQ(prop.size(), 31);
    EXPECT_EQ(prop[0], QStringLiteral("22/11/2024"));
    EXPECT_EQ(prop[1], QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(prop[3], QStringLiteral("CLIENTE LTDA"));
    EXPECT_EQ(prop[16], QStringLiteral("500,00"));
    for (const Caso& c :
         {Caso{1, "Industrializados", 26, "50,00"}, Caso{2, "Acessório Acompanhado", 26, "200,00"},
          Caso{3, "Icms Zero", 0, ""}, Caso{4, "Importados", 30, "6,00"}, Caso{5, "Importados", 28, "8,50"},
          Caso{6, "Outros", 0, ""}, Caso{7, "Entrada", 0, ""}}) {
        SCOPED_TRACE(c.linha);
        const QStringList f = linhas[c.linha].split(u';');
        ASSERT_GE(f.size(), 31);
        EXPECT_EQ(f[23], QString::fromUtf8(c.categoria));
        for (int i = 26; i <= 30; ++i)
            if (c.campo == 0) EXPECT_EQ(f[i - 1], QString()) << "campo " << i;
        if (c.campo != 0) EXPECT_EQ(f[c.campo - 1], QString::fromUtf8(c.credito));
    }
    // The monitor knows the note's CPUs; the loads of the imported goods.
    EXPECT_EQ(linhas[2].split(u';')[24], QStringLiteral("2"));
    EXPECT_EQ(linhas[4].split(u';')[28], QStringLiteral("2,00"));
    EXPECT_EQ(linhas[4].split(u';')[30], QStringLiteral("10/10/2023"));
    EXPECT_EQ(linhas[5].split(u';')[26], QStringLiteral("3,50"));
    // Never imported: "Outros", with the purchase from Pernambuco at 12 %.
    const QStringList outros = linhas[6].split(u';');
    ASSERT_EQ(outros.size(), 40);
    EXPECT_EQ(outros[10], QStringLiteral("TABLET IMPORTADO"));
    EXPECT_EQ(outros[13], QStringLiteral("UN"));
    EXPECT_EQ(outros.mid(31), (QStringList{"311", "03/09/24", "FORNECEDOR PE", "PE", "RECIFE", "2102",
                                           "50,00", "12", "12,00"}));
    // The note without items.
    const QStringList sem = linhas[8].split(u';');
    EXPECT_EQ(sem,
              (QStringList{"22/11/2024", "",     "123456789", "",         "SP",   "5102",   "",       "303",
                           "",           "",     "SEM ITEM",  "SEM ITEM", "",     "",       "500,00", "1",
                           "500,00",     "0,00", "0,00",      "0,00",     "0,00", "500,00", "10,00"}));
    EXPECT_EQ(linhas.mid(9), (QStringList{"", ";;50,00;Industrializados", ";;200,00;Acessório Acompanhado",
                                          ";;14,50;Importados", ";;0,00;Devolução de Compra",
                                          ";;12,00;Outros", "", ";;276,50;Total"}));
    // The first import comes from the documents; the report writes nothing to the product.
    EXPECT_TRUE(ValorTeste("select mat_dt_primeira_import from materiais where mat_id='FIIMP'").isNull());
    EXPECT_EQ(DataPrimeiraImportacao(QStringLiteral("FIIMP")), QStringLiteral("10/10/2023"));
    EXPECT_EQ(DataPrimeiraImportacao(QStringLiteral("FINUNCA")), QString());
}

// The first import is read from the documents at every run: an earlier import typed after a run moves the
// sale into "Importados", and once that import is cancelled, or denied, it no longer counts. It was stored
// at the first run and never corrected.
TEST_F(CsvIcms, PrimeiraImportacaoLidaDosDocumentosACadaExecucao) {
    const QDate venda(2024, 11, 25);
    Material("FIIMP2", "8471.30.12", "NOTEBOOK IMPORTADO 2");
    ExecutaTeste("update materiais set mat_origem='1',mat_pm='N',mat_dt_primeira_import=null where "
                 "mat_id='FIIMP2'");
    Nota({.id = 31330, .num = 330, .dh = QDateTime(venda, QTime(10, 0))});
    ItemN(31330, 1, {.mat = "FIIMP2", .quant = 1, .prven = 100, .icms = 12}, 12);
    const auto importacao = [](int id, QDate dia) {
        Nota({.id = id, .num = double(id), .dh = QDateTime(dia, QTime(9, 0)), .es = "E", .fis_cfop = 3102});
        Item(id, {.mat = "FIIMP2", .cfop = 3102});
    };
    const struct {
        const char* nome;
        std::function<void()> muda;
        const char* categoria;
        const char* primeira;
    } passos[] = {
        {"so importado depois da venda", [&] { importacao(31331, QDate(2024, 12, 2)); }, "Outros",
         "02/12/2024"},
        {"importacao anterior digitada depois", [&] { importacao(31332, QDate(2024, 6, 3)); }, "Importados",
         "03/06/2024"},
        {"importacao anterior cancelada",
         [] { ExecutaTeste("update notas set not_dh_c='2024-06-04 10:00:00' where not_id=31332"); }, "Outros",
         "02/12/2024"},
        {"outra anterior denegada",
         [&] {
             importacao(31333, QDate(2024, 7, 1));
             ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=8 where not_id=31333");
         },
         "Outros", "02/12/2024"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.nome);
        p.muda();
        const QStringList linhas = MontaCsvFiscalizacaoIcms(venda, venda);
        ASSERT_GE(linhas.size(), 2);
        const QStringList f = linhas[1].split(u';');
        ASSERT_GE(f.size(), 31);
        EXPECT_EQ(f[9], QStringLiteral("FIIMP2"));
        EXPECT_EQ(f[23], QString::fromUtf8(p.categoria));
        EXPECT_EQ(f[30], QLatin1String(p.primeira));
    }
    EXPECT_TRUE(ValorTeste("select mat_dt_primeira_import from materiais where mat_id='FIIMP2'").isNull());
}

// A media item bought in Bahia before the media headings left the reduced list (01/02/2017) credits the
// reduced load of the dated table, 12 % (RICMS/BA art. 266, XIII; it credited 7 %): the list is judged on
// the purchase's date. It was judged on today's, which took the purchase out of the list and credited
// Bahia's 18 %.
TEST_F(CsvIcms, MidiaCompradaAntesDoCorteCreditaACargaReduzida) {
    const QDate corteAnterior = DataInicioMidiaBA;
    DataInicioMidiaBA = QDate(2017, 2, 1);
    Material("FIMIDIA", "8523.29.90", "MIDIA");
    ExecutaTeste("update materiais set mat_pm='N',mat_origem='0',mat_unid='un' where mat_id='FIMIDIA'");
    const struct {
        QDate compra;
        const char* taxa;
        const char* credito;
    } casos[] = {{{2017, 1, 31}, "12", "6,00"}, {{2017, 2, 1}, "18", "9,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.compra.toString().toStdString());
        ApagaNotas(31320, 31329);
        Nota({.id = 31320,
              .num = 320,
              .dh = QDateTime(c.compra, QTime(9, 0)),
              .es = "E",
              .uf = "BA",
              .fis_cfop = 1102});
        Item(31320, {.mat = "FIMIDIA", .quant = 2, .prven = 50, .cfop = 1102});
        ExecutaTeste("update itemns set itn_vicms=null where not_id=31320"); // silent: the rule
        Nota({.id = 31321, .num = 321, .dh = QDateTime(Dia, QTime(13, 0))});
        ItemN(31321, 1, {.mat = "FIMIDIA", .quant = 1, .prven = 100, .icms = 18}, 18);
        const QStringList linhas = MontaCsvFiscalizacaoIcms(Dia, Dia);
        const auto midia = std::find_if(linhas.begin(), linhas.end(), [](const QString& l) {
            return l.contains(QStringLiteral(";FIMIDIA;"));
        });
        ASSERT_NE(midia, linhas.end());
        const QStringList f = midia->split(u';');
        ASSERT_EQ(f.size(), 40);
        EXPECT_EQ(f[23], QStringLiteral("Outros"));
        EXPECT_EQ(f.mid(34, 1), QStringList{QStringLiteral("BA")});
        EXPECT_EQ(f.mid(38), (QStringList{QString::fromLatin1(c.taxa), QString::fromLatin1(c.credito)}));
    }
    ApagaNotas(31320, 31329);
    DataInicioMidiaBA = corteAnterior;
}

TEST_F(CsvIcms, CompraDeUnidadeDoGrupoNaoDaCredito) {
    for (const auto& [chave, valor] :
         {std::pair{"FornecedoresGrupo", "99888777"}, std::pair{"CidadeGrupo", "RECIFE"}}) {
        SCOPED_TRACE(chave);
        const InterruptorTeste grupo(QString::fromLatin1(chave), QString::fromLatin1(valor));
        const QStringList linhas = MontaCsvFiscalizacaoIcms(Dia, Dia);
        const QStringList outros = linhas[6].split(u';');
        ASSERT_EQ(outros.size(), 40);
        EXPECT_EQ(outros.mid(38), (QStringList{"0", "0,00"}));
        EXPECT_EQ(linhas[14], QStringLiteral(";;0,00;Outros"));
    }
}

TEST_F(CsvIcms, PedePeriodoEArquivoEGrava) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.csv"));
    auto anterior = EscolheArquivoRelatorio;
    EscolheArquivoRelatorio = [&](const QString& ext, const QString& filtro, const QString& proposto) {
        EXPECT_EQ(ext, QStringLiteral("csv"));
        EXPECT_EQ(filtro, QStringLiteral("Planilha|*.csv"));
        EXPECT_EQ(proposto, QStringLiteral("relatorio.csv"));
        return arquivo;
    };
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = r.data2 = QDateTime(Dia, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, QStringLiteral("\r\rDetermine o período:"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso."));
    CsvFiscalizacaoIcms();
    EscolheArquivoRelatorio = anterior;
    // The previous month was proposed.
    EXPECT_EQ(Roteiro().Mostrados().front().data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mostrados().front().data2.date(), QDate(2024, 12, 31));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 17);
}

} // namespace
