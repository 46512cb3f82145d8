// The marketplace ICMS debit file: transfer items without ICMS with their last purchase and the credit at
// the rate of the supplier's state.
#include "reports/csv_debito_icms_marketplace.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2024, 3, 1), Fim(2024, 3, 31);

class CsvDebitoMarketplace : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        // The sheet is a Bahia company's: its purchases' rates run to Bahia.
        UFEmpresa = QStringLiteral("BA");
        Roteiro().Limpa();
        escolheAnterior_ = EscolheArquivoRelatorio;
        midiaAnterior_ = DataInicioMidiaBA;
        DataInicioMidiaBA = QDate(2017, 2, 1); // set at sign-in
        ApagaNotas(7800, 7899);
        Material("DMSP", "9403.20.00", "MESA");
        Material("DMPE", "9403.20.00", "CADEIRA");
        Material("DMBA", "9403.20.00", "ARMARIO");
        Material("DMBV", "9403.20.00", "ESTANTE");
        Material("DMNB", "8471.30.12", "NOTEBOOK");
        Material("DMNC", "9403.20.00", "NUNCA COMPRADO");
        ExecutaTeste(
            "update materiais set mat_unid='un',mat_pm='N',mat_origem='0' where mat_id starting 'DM'");
        ExecutaTeste("update materiais set mat_origem='6' where mat_id='DMPE'");
        ExecutaTeste("update materiais set mat_pm='S' where mat_id='DMNC'");
    }
    void TearDown() override {
        EscolheArquivoRelatorio = escolheAnterior_;
        DataInicioMidiaBA = midiaAnterior_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static void Compra(int id, QDate dia, const QString& uf, const QString& mat, double preco) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(dia, QTime(9, 0)),
              .es = "E",
              .uf = uf,
              .fis_cfop = 2102});
        Item(id, {.mat = mat, .quant = 10, .prven = preco, .cfop = 2102});
        // A line older than its ICMS columns: the note says nothing of its ICMS, the law's rule gives it.
        ExecutaTeste(QStringLiteral("update itemns set itn_vicms=null where not_id=%1").arg(id));
    }
    static void Transferencia(int id, int dia, const QString& tipo = QStringLiteral("T")) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2024, 3, dia), QTime(15, 0)),
              .uf = "BA",
              .vipi = 3,
              .fis_cfop = 5152});
        ExecutaTeste(QStringLiteral("update notas set not_tipo=%1,cf_nome='FILIAL; CD',"
                                    "cf_cpf_cnpj='55444333000122',not_vtotal=500 where not_id=%2")
                         .arg(Aspas(tipo))
                         .arg(id));
    }
    static void ItemT(int not_id, int idx, const QString& mat, double quant, double preco, double vicms = 0,
                      int cfop = 5152) {
        Item(not_id, {.mat = mat, .quant = quant, .prven = preco, .cfop = cfop});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_idx=%1,itn_vicms=%2,itn_despesa=1.5,itn_fret_seg=2 "
                           "where itn_id=(select max(itn_id) from itemns where not_id=%3)")
                .arg(idx)
                .arg(NumeroSQL(vicms))
                .arg(not_id));
    }
    QStringList Gera(const QString& arquivo) {
        EscolheArquivoRelatorio = [arquivo](const QString& ext, const QString& filtro, const QString& nome) {
            EXPECT_EQ(ext, "csv");
            EXPECT_EQ(filtro, "Planilha|*.csv");
            EXPECT_EQ(nome, "relatorio_Debito_Marketplace.csv");
            return arquivo;
        };
        RespostaDialogo periodo{
            .confirmado = true, .data1 = QDateTime(Inicio, {}), .data2 = QDateTime(Fim, {})};
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "\r\rDetermine o período:");
        Roteiro().EsperaMensagem("Arquivo gerado com sucesso.");
        CsvDebitoIcmsMarketplace();
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(texto.endsWith("\r\n"));
        texto.chop(2);
        return texto.split("\r\n");
    }

    std::function<QString(const QString&, const QString&, const QString&)> escolheAnterior_;
    QDate midiaAnterior_;
};

TEST_F(CsvDebitoMarketplace, ItensSemIcmsComCompraEAliquotaDoFornecedor) {
    Compra(7801, QDate(2024, 2, 1), "SP", "DMSP", 100);
    // A supplier's name and city with a separator and a line break keep their columns and the line.
    ExecutaTeste(
        "update or insert into notas_dest(not_id,dest_xnome,dest_xmun) values(7801,'FORNECEDOR; SP'||"
        "ascii_char(13)||ascii_char(10)||'LTDA','SAO;PAULO') matching(not_id)");
    Compra(7802, QDate(2024, 2, 1), "PE", "DMPE", 50);
    Compra(7803, QDate(2024, 3, 10), "BA", "DMBA", 10);
    Compra(7804, QDate(2024, 1, 5), "BA", "DMBV", 10);
    Compra(7805, QDate(2024, 1, 5), "BA", "DMNB", 40);
    Transferencia(7820, 20);
    ItemT(7820, 1, "DMSP", 2, 120);
    ItemT(7820, 2, "DMPE", 1, 60);
    ItemT(7820, 3, "DMBA", 3, 12);
    ItemT(7820, 4, "DMBV", 3, 12);
    ItemT(7820, 5, "DMNB", 1, 50);
    ItemT(7820, 6, "DMNC", 2.5, 8);
    ItemT(7820, 7, "DMSP", 1, 120, 14.4); // with ICMS: not in the file
    ItemT(7820, 8, "DMSP", 1, 0);         // without product code below
    ExecutaTeste("update itemns set mat_id=null where not_id=7820 and itn_idx=8");
    Transferencia(7821, 21, "V"); // a sale
    ItemT(7821, 1, "DMSP", 1, 120);
    Transferencia(7822, 22);
    ExecutaTeste("update notas set not_dh_c='2024-03-23 10:00:00' where not_id=7822"); // cancelled
    ItemT(7822, 1, "DMSP", 1, 120);
    Transferencia(7823, 22);
    ExecutaTeste("update notas set not_dh='2024-04-01 00:00:00' where not_id=7823"); // after the period
    ItemT(7823, 1, "DMSP", 1, 120);

    QTemporaryDir pasta;
    const QStringList l = Gera(pasta.filePath("debito.csv"));
    ASSERT_EQ(l.size(), 8) << l.join("\n").toStdString();
    EXPECT_TRUE(l[0].startsWith("Data;CNPJ/CPF;IE;Nome/Raz"));
    EXPECT_TRUE(l[0].endsWith(";Valor Ent.;Aliq. Ent.;Cr\u00e9d. ICMS Ent.;"));
    EXPECT_EQ(l[0].count(';'), 33);

    // Number, product, category, supplier's state, price, rate and credit of each item line.
    struct Esperado {
        QString mat, categoria, uf, valorEnt, aliquota, credito;
    };
    const Esperado esperados[] = {
        {"DMSP", "Icms Zero", "SP", "100,00", "7", "14,00"},
        {"DMPE", "Importados", "PE", "50,00", "12", "6,00"},
        {"DMBA", "Icms Zero", "BA", "10,00", "20,5", "6,15"},
        {"DMBV", "Icms Zero", "BA", "10,00", "19", "5,70"},
        {"DMNB", "Icms Zero", "BA", "40,00", "12", "4,80"},
        {"DMNC", "Industrializados", "", "0,00", "0", "0,00"}, // never bought: no rate (it showed 7)
    };
    for (int k = 0; k < 6; ++k) {
        const QStringList c = l[1 + k].split(';');
        SCOPED_TRACE(l[1 + k].toStdString());
        ASSERT_EQ(c.size(), 33);
        EXPECT_EQ(c[9], esperados[k].mat);
        EXPECT_EQ(c[23], esperados[k].categoria);
        EXPECT_EQ(c[27], esperados[k].uf);
        EXPECT_EQ(c[30], esperados[k].valorEnt);
        EXPECT_EQ(c[31], esperados[k].aliquota);
        EXPECT_EQ(c[32], esperados[k].credito);
        EXPECT_EQ(c[8], QString::number(k + 1));
    }
    const QStringList a = l[1].split(';');
    EXPECT_EQ(a.mid(0, 9), (QStringList{"20/03/2024", "55.444.333/0001-22", "123456789", "FILIAL CD", "BA",
                                        "5152", "000", "7820", "1"}));
    EXPECT_EQ(a.mid(10, 14), (QStringList{"MESA", "9403.20.00", "N", "UN", "120,00", "2", "240,00", "3,50",
                                          "0,00", "0,00", "0,00", "500,00", "0,00", "Icms Zero"}));
    EXPECT_EQ(a.mid(24, 3), (QStringList{"7801", "01/02/24", "FORNECEDOR SP  LTDA"}));
    EXPECT_EQ(a[28], "SAOPAULO");
    EXPECT_EQ(a[29], "2102");
    EXPECT_EQ(l[6].split(';')[15], "2,5");
    EXPECT_EQ(l[6].split(';')[25], "01/01/01"); // never bought

    EXPECT_EQ(l[7], "20/03/2024;55.444.333/0001-22;123456789;FILIAL CD;BA;5152;;7820;;;SEM ITEM;SEM ITEM;;;"
                    "500,00;1;500,00;0,00;0,00;0,00;0,00;500,00;3,00");
}

// The entry credit is what the purchase's note charged: a deferred purchase (CST 051, 20,5 % stated, no
// ICMS) none, one of reduced base (CST 020, 12,00 a unit on 100,00) 12,00; both were credited 20,50.
TEST_F(CsvDebitoMarketplace, CreditoEOQueACompraCobrou) {
    Material("DMDIF", "9403.20.00", "DIFERIDO");
    Material("DMRBC", "9403.20.00", "BASE REDUZIDA");
    ExecutaTeste(
        "update materiais set mat_unid='un',mat_pm='N',mat_origem='0' where mat_id in('DMDIF','DMRBC')");
    const struct {
        int compra;
        const char* mat;
        const char* cst;
        double icms; // of the 10 units bought
        const char* aliquota;
        const char* credito;
    } casos[] = {{7806, "DMDIF", "051", 0, "0", "0,00"}, {7807, "DMRBC", "020", 120, "20,5", "12,00"}};
    Transferencia(7824, 20);
    int idx = 0;
    for (const auto& c : casos) {
        Compra(c.compra, QDate(2024, 3, 1), "BA", c.mat, 100);
        ExecutaTeste(
            QStringLiteral("update itemns set cst_id='%1',itn_icms=20.5,itn_vicms=%2 where not_id=%3")
                .arg(QLatin1String(c.cst), NumeroSQL(c.icms))
                .arg(c.compra));
        ItemT(7824, ++idx, c.mat, 1, 150);
    }
    const QStringList l = MontaCsvDebitoIcmsMarketplace(Inicio, Fim);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mat);
        const auto linha = std::find_if(l.begin(), l.end(), [&](const QString& t) {
            return t.contains(u';' + QLatin1String(c.mat) + u';');
        });
        ASSERT_NE(linha, l.end());
        const QStringList f = linha->split(u';');
        ASSERT_EQ(f.size(), 33);
        EXPECT_EQ(f[31], QString::fromLatin1(c.aliquota));
        EXPECT_EQ(f[32], QString::fromLatin1(c.credito));
    }
}

TEST_F(CsvDebitoMarketplace, AliquotaDeEntradaPorEstadoEData) {
    struct Caso {
        const char* uf;
        const char* ncm;
        QDateTime compra;
        Moeda aliquota;
        char origem = '0';
    };
    // A company of Bahia: 7 from the South and South-east, 12 from the other states (Resolução do Senado
    // 22/1989), its own internal rate inside the state and on an import.
    const Caso casos[] = {
        {"SP", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(7)},
        {"RS", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(7)},
        // No purchase found: no supplier's state, no rate (it was 7).
        {"", "9403.20.00", QDateTime(QDate(2001, 1, 1), {}), Moeda()},
        {"EX", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda::DeBruto(205000)},
        {"EX", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda::DeBruto(205000), '1'},
        // Imported goods from another state: 4 from 01/01/2013 (Resolução do Senado 13/2012), whatever the
        // state; the ordinary rate before; a purchase inside the state keeps its internal rate.
        {"GO", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(4), '2'},
        {"SP", "9403.20.00", QDateTime(QDate(2013, 1, 1), {}), Moeda(4), '1'},
        {"PE", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(4), '3'},
        {"RJ", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(4), '8'},
        {"GO", "9403.20.00", QDateTime(QDate(2012, 12, 31), {}), Moeda(12), '2'},
        {"GO", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(12), '5'},
        {"BA", "9403.20.00", QDateTime(QDate(2024, 3, 10), {}), Moeda::DeBruto(205000), '2'},
        {"PE", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(12)},
        {"TO", "9403.20.00", QDateTime(QDate(2024, 3, 1), {}), Moeda(12)},
        {"BA", "9403.20.00", QDateTime(QDate(2024, 3, 10), {}), Moeda::DeBruto(205000)},
        // The state's dated rule, whole days: 07/02/2024 at 0:00 is already 20,5 (it was 19 by a copy of
        // the rule that began at 0:01), and before 22/03/2023 it was 18 (the copy said 19).
        {"BA", "9403.20.00", QDateTime(QDate(2024, 2, 7), QTime(0, 0)), Moeda::DeBruto(205000)},
        {"BA", "9403.20.00", QDateTime(QDate(2024, 2, 6), QTime(23, 59)), Moeda(19)},
        {"BA", "9403.20.00", QDateTime(QDate(2024, 2, 7), QTime(0, 1)), Moeda::DeBruto(205000)},
        {"BA", "9403.20.00", QDateTime(QDate(2024, 1, 5), {}), Moeda(19)},
        {"BA", "9403.20.00", QDateTime(QDate(2023, 3, 22), {}), Moeda(19)},
        {"BA", "9403.20.00", QDateTime(QDate(2023, 3, 21), QTime(18, 0)), Moeda(18)},
        {"BA", "9403.20.00", QDateTime(QDate(2022, 6, 1), {}), Moeda(18)},
        // The reduced load of the dated table, 12 % (RICMS/BA art. 266, XIII), on either side of the media
        // cut-off (it was 7 before it).
        {"BA", "8471.30.12", QDateTime(QDate(2017, 2, 1), {}), Moeda(12)},
        {"BA", "84713012", QDateTime(QDate(2017, 1, 31), {}), Moeda(12)},
        // The reduced list of the purchase's day: media were on it until 31/01/2017, Bahia's 18 % after.
        {"BA", "8523.29.90", QDateTime(QDate(2016, 6, 1), {}), Moeda(12)},
        {"BA", "8523.29.90", QDateTime(QDate(2017, 1, 31), {}), Moeda(12)},
        {"BA", "8523.29.90", QDateTime(QDate(2017, 2, 1), {}), Moeda(18)},
    };
    const QString empresa = UFEmpresa;
    UFEmpresa = QStringLiteral("BA");
    for (const Caso& c : casos)
        EXPECT_EQ(AliquotaEntradaMarketplace(c.uf, c.ncm, c.compra, QChar(c.origem)), c.aliquota)
            << c.uf << " " << c.ncm << " " << c.origem << " " << c.compra.toString().toStdString();

    // A company of São Paulo (south-east to south-east is 12) and one of Sergipe buying from Bahia.
    const struct {
        const char* empresa;
        const char* uf;
        Moeda aliquota;
    } outras[] = {
        {"SP", "EX", Moeda(18)}, {"SP", "SP", Moeda(18)}, {"SP", "RJ", Moeda(12)}, {"SP", "MG", Moeda(12)},
        {"SP", "BA", Moeda(12)}, {"SE", "BA", Moeda(12)}, {"SE", "SP", Moeda(7)},
    };
    for (const auto& c : outras) {
        UFEmpresa = QString::fromLatin1(c.empresa);
        EXPECT_EQ(AliquotaEntradaMarketplace(c.uf, "9403.20.00", QDateTime(QDate(2024, 3, 1), {})),
                  c.aliquota)
            << c.empresa << " <- " << c.uf;
    }
    UFEmpresa = empresa;
}

TEST_F(CsvDebitoMarketplace, PeriodoVazioSoCabecalhoECancelarNaoGrava) {
    QTemporaryDir pasta;
    const QStringList l = Gera(pasta.filePath("vazio.csv"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith(";"));

    // The proposed period is the previous month; cancel at either dialog writes nothing.
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    CsvDebitoIcmsMarketplace();
    ASSERT_FALSE(Roteiro().Mostrados().empty());
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mostrados().back().data2.date(), QDate(2024, 12, 31));
    EscolheArquivoRelatorio = [](const QString&, const QString&, const QString&) { return QString(); };
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas,
                       {.confirmado = true, .data1 = QDateTime(Inicio, {}), .data2 = QDateTime(Fim, {})});
    const size_t antes = Roteiro().Mostrados().size();
    CsvDebitoIcmsMarketplace();
    EXPECT_EQ(Roteiro().Mostrados().size(), antes + 1); // only the period
}

} // namespace
