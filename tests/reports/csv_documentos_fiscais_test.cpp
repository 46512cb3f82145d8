// The fiscal documents CSV of a unit: exit note items with their share of the note's charges, notes
// without items, coupon items with their simulated PIS/COFINS, the unit's name, and one shape for every
// line so the union of the units' files can read them.
#include "reports/csv_documentos_fiscais.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class CsvDocumentos : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31300, 31399);
        ExecutaTeste("delete from item_ecf where cf_id between 31300 and 31399");
        ExecutaTeste("delete from ecf where cf_id between 31300 and 31399");
        if (ValorTeste("select count(*) from ecf_equip where num_equip=31").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31,'ECF31')");
        Material("DFCPU", "8471.50.10", "CPU; GABINETE");
        Material("DFCABO", "8544.42.00", "CABO");
        ExecutaTeste("update materiais set mat_unid='pc' where mat_id in('DFCPU','DFCABO')");
        escolheAnterior_ = EscolheArquivoRelatorio;
        ini_ = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
        QDir().mkpath(QFileInfo(ini_).absolutePath());
    }
    void TearDown() override {
        EscolheArquivoRelatorio = escolheAnterior_;
        QFile::remove(ini_);
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static QDateTime Dia(int dia) { return QDateTime(QDate(2016, 1, dia), QTime(10, 0)); }

    static void Dados() {
        // 2 units at 100,00 in a note of 1000,00 with freight 50,00 and discount 10,00.
        Nota(
            {.id = 31301, .num = 301, .dh = Dia(5), .vp = 1000, .frete = 50, .vicms = 120, .fis_cfop = 5102});
        ExecutaTeste(
            "update notas set not_desconto=10,not_vtotal=1040,cf_cpf_cnpj='98765432000198',cf_ie='ISENTO',"
            "cf_nome='CLIENTE; UM' where not_id=31301");
        Item(31301, {.mat = "DFCPU", .quant = 2, .prven = 100, .cfop = 5102, .icms = 12});
        ExecutaTeste(
            "update itemns set itn_idx=1,itn_bc_icms=200,itn_vicms=24,pis_cst='01',pis_bc=200,pis_aliq=1.65,"
            "pis_valor=3.3,cof_cst='01',cof_bc=200,cof_aliq=7.6,cof_valor=15.2,itn_ipc_quant_simulado=1,"
            "pis_cst_simulado='06',cof_cst_simulado='06' where not_id=31301");
        Item(31301, {.mat = "DFCABO", .quant = 8, .prven = 100, .cfop = 5102});
        ExecutaTeste("update itemns set itn_idx=2 where not_id=31301 and mat_id='DFCABO'");
        // A note without items.
        Nota({.id = 31302, .num = 302, .dh = Dia(6), .vp = 500, .frete = 20, .vicms = 60, .fis_cfop = 6108});
        ExecutaTeste("update notas set not_vtotal=520,not_bc_icms=500,not_vpis=8.25,not_vcofins=38 where "
                     "not_id=31302");
        // An entry and a cancelled exit stay out.
        Nota({.id = 31303, .num = 303, .dh = Dia(7), .es = "E", .vp = 10, .fis_cfop = 1102});
        Nota({.id = 31304, .num = 304, .dh = Dia(7), .cancelada = true, .vp = 10, .fis_cfop = 5102});
        // A coupon: one item exempt in the what-if, one taxed, one cancelled.
        ExecutaTeste(
            "insert into ecf(cf_id,cf_coo,cf_dh,num_equip,p_nome,p_cnpj_cpf,cf_valor)values(31301,55,"
            "'2016-01-08 09:00:00',31,'CONSUMIDOR','12345678909',350)");
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_bc_pis_cof,icf_pis,"
            "icf_cof,icf_cst_pis_cof,icf_ipc_quant_simulado)values(31301,31301,1,'DFCPU',1,250,250,0,0,'06',"
            "1)");
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_bc_pis_cof,icf_pis,"
            "icf_cof,icf_cst_pis_cof,icf_ipc_quant_simulado)values(31302,31301,2,'DFCABO',2,50,100,1.65,7.6,"
            "'01',0)");
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_cancelado)values("
            "31303,31301,3,'DFCABO',1,999,'S')");
    }

    // The unit's file of January 2016, its lines without the last empty one; `cumulativa`, the company in
    // the cumulative regime.
    QStringList Gera(QString* proposto, bool cumulativa = false) {
        {
            QFile f(ini_);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Unidades]\n11.222.333/0001-81=UNIDADE SP\n");
        }
        const RegimeContribuicoesTeste regime(cumulativa);
        Dados();
        const QString arquivo = QDir(plataforma::PastaTemp()).filePath("documentos_teste.csv");
        QFile::remove(arquivo);
        EscolheArquivoRelatorio = [&](const QString& ext, const QString& filtro, const QString& nome) {
            EXPECT_EQ(ext, "csv");
            EXPECT_EQ(filtro, "Planilha|*.csv");
            *proposto = nome;
            return arquivo;
        };
        RespostaDialogo r;
        r.confirmado = true;
        r.data1 = QDateTime(QDate(2016, 1, 1), QTime(0, 0));
        r.data2 = QDateTime(QDate(2016, 1, 31), QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, "\r\rDetermine o período:");
        Roteiro().EsperaMensagem("Arquivo gerado com sucesso.");
        CsvDocumentosFiscais();
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList linhas = plataforma::DeWin1252(f.readAll()).split("\r\n");
        EXPECT_EQ(linhas.takeLast(), QString());
        return linhas;
    }

    std::function<QString(const QString&, const QString&, const QString&)> escolheAnterior_;
    QString ini_;
};

TEST_F(CsvDocumentos, ItensDeNotasNotaSemItensECuponsNumArquivoDaUnidade) {
    QString proposto;
    const QStringList linhas = Gera(&proposto);
    EXPECT_EQ(proposto, "relatorio_UNIDADE SP.csv");
    ASSERT_EQ(linhas.size(), 6) << linhas.join(u'\n').toStdString();
    for (const QString& l : linhas)
        EXPECT_EQ(l.split(u';').size(), 52) << l.toStdString();
    EXPECT_TRUE(linhas[0].startsWith("Data;Unidade;Cnpj Unidade;"));
    EXPECT_TRUE(linhas[0].endsWith(";Valor Cofins SUMULADO;;;"));

    const QStringList cpu = linhas[1].split(u';');
    EXPECT_EQ(cpu.mid(0, 16), QStringList({"05/01/2016", "UNIDADE SP", "11.222.333/0001-81",
                                           "98.765.432/0001-98", "ISENTO", "CLIENTE UM", "5102", "NT", "301",
                                           "1", "DFCPU", "CPU GABINETE", "8471.50.10", "PC", "100", "2"}));
    // The item's share of freight and expenses is money, two decimals like its neighbours (it was written
    // with up to four: 10 over three items gave 3,3333).
    EXPECT_EQ(cpu.mid(16, 4), QStringList({"8,00", "208,00", "1040,00", ""}));
    EXPECT_EQ(cpu.mid(20, 4), QStringList({"000", "200,00", "12,00", "24,00"}));
    EXPECT_EQ(cpu.mid(28, 8), QStringList({"01", "200,00", "1,65", "3,30", "01", "200,00", "7,60", "15,20"}));
    EXPECT_EQ(cpu.mid(36, 6), QStringList({"S", "1", "1", "104,00", "104,00", "06"}));
    const QStringList cabo = linhas[2].split(u';');
    EXPECT_EQ(cabo.mid(16, 2), QStringList({"32,00", "832,00"}));
    EXPECT_EQ(cabo[36], "");

    const QStringList semItem = linhas[3].split(u';');
    EXPECT_EQ(semItem.mid(6, 14), QStringList({"6108", "NT", "302", "", "SEM ITEM", "SEM ITEM", "", "",
                                               "500,00", "1", "20,00", "520,00", "520,00", ""}));
    EXPECT_EQ(semItem[21], "500,00");
    EXPECT_EQ(semItem[31], "8,25");
    EXPECT_EQ(semItem[35], "38,00");
    EXPECT_EQ(semItem.mid(36, 13), QStringList(13, QString()));

    const QStringList isento = linhas[4].split(u';');
    EXPECT_EQ(isento.mid(3, 13), QStringList({"123.456.789-09", "", "CONSUMIDOR", "5102", "CF", "55", "1",
                                              "DFCPU", "CPU GABINETE", "8471.50.10", "PC", "250", "1"}));
    // The coupon's exempt and taxed values are money as the notes' are (they were "250" and "0").
    EXPECT_EQ(isento.mid(36, 13), QStringList({"S", "1", "0", "250,00", "0,00", "06", "250,00", "0,00",
                                               "0,00", "06", "250,00", "0,00", "0,00"}));
    const QStringList tributado = linhas[5].split(u';');
    EXPECT_EQ(tributado.mid(16, 3), QStringList({"0", "100,00", "350,00"}));
    EXPECT_EQ(tributado.mid(28, 8),
              QStringList({"01", "100,00", "1,65", "1,65", "01", "100,00", "7,60", "7,60"}));
    EXPECT_EQ(tributado.mid(36, 13), QStringList({"", "0", "2", "0,00", "100,00", "01", "100,00", "1,65",
                                                  "1,65", "01", "100,00", "7,60", "7,60"}));
}

// A company in the cumulative regime would have been taxed at its own rates, 0,65 and 3 (they were
// 1,65 and 7,6 whatever the regime).
TEST_F(CsvDocumentos, CupomSimuladoNasAliquotasDoRegimeCumulativo) {
    QString proposto;
    const QStringList linhas = Gera(&proposto, true);
    ASSERT_EQ(linhas.size(), 6) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[5].split(u';').mid(41, 8),
              QStringList({"01", "100,00", "0,65", "0,65", "01", "100,00", "3,00", "3,00"}));
}

// A coupon takes the rates of its own day: 31/12/2026 still 1,65 and 7,6, 04/01/2027 none (EC 132/2023,
// art. 126), where the rates of no date stated 1,65 and 7,6 forever.
TEST_F(CsvDocumentos, CuponsNasAliquotasDoSeuDia) {
    {
        QFile f(ini_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Unidades]\n11.222.333/0001-81=UNIDADE SP\n");
    }
    const struct {
        int id;
        const char *dh, *pis, *cofins; // the coupon's values as stored
    } cupons[] = {{31311, "2026-12-31 10:00:00", "1.65", "7.6"}, {31312, "2027-01-04 10:00:00", "0", "0"}};
    for (const auto& c : cupons) {
        ExecutaTeste(QStringLiteral("insert into ecf(cf_id,cf_coo,cf_dh,num_equip,p_nome,p_cnpj_cpf,cf_valor)"
                                    "values(%1,%1,'%2',31,'CONSUMIDOR','12345678909',100)")
                         .arg(c.id)
                         .arg(QLatin1String(c.dh)));
        ExecutaTeste(QStringLiteral("insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,"
                                    "icf_bc_pis_cof,icf_pis,icf_cof,icf_cst_pis_cof,icf_ipc_quant_simulado)"
                                    "values(%1,%1,1,'DFCABO',2,50,100,%2,%3,'01',0)")
                         .arg(c.id)
                         .arg(QLatin1String(c.pis), QLatin1String(c.cofins)));
    }
    const QString arquivo = QDir(plataforma::PastaTemp()).filePath("documentos_virada.csv");
    QFile::remove(arquivo);
    EscolheArquivoRelatorio = [&](const QString&, const QString&, const QString&) { return arquivo; };
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    r.data2 = QDateTime(QDate(2027, 1, 4), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r);
    Roteiro().EsperaMensagem("Arquivo gerado com sucesso.");
    CsvDocumentosFiscais();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList linhas = plataforma::DeWin1252(f.readAll()).split("\r\n");
    linhas.removeAll(QString());
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    const struct {
        const char* dia;
        QStringList contribuicoes, simuladas; // CST, base, rate, value of PIS then COFINS
    } esperados[] = {
        {"31/12/2026",
         {"01", "100,00", "1,65", "1,65", "01", "100,00", "7,60", "7,60"},
         {"01", "100,00", "1,65", "1,65", "01", "100,00", "7,60", "7,60"}},
        {"04/01/2027",
         {"01", "100,00", "0,00", "0,00", "01", "100,00", "0,00", "0,00"},
         {"01", "100,00", "0,00", "0,00", "01", "100,00", "0,00", "0,00"}},
    };
    for (int i = 0; i < 2; ++i) {
        const QStringList campos = linhas[i + 1].split(u';');
        SCOPED_TRACE(esperados[i].dia);
        EXPECT_EQ(campos[0], QLatin1String(esperados[i].dia));
        EXPECT_EQ(campos.mid(28, 8), esperados[i].contribuicoes);
        EXPECT_EQ(campos.mid(41, 8), esperados[i].simuladas);
    }
    QFile::remove(arquivo);
}

TEST_F(CsvDocumentos, UnidadeSemNomeECancelamentos) {
    EXPECT_EQ(NomeUnidadeDocumentosFiscais(CNPJEmpresa), QString());
    EXPECT_EQ(FlagNcmPPB("84715010"), "S");
    EXPECT_EQ(FlagNcmPPB("8471.50.10"), "S");
    EXPECT_EQ(FlagNcmPPB("8471.30.12"), "");

    QStringList propostos;
    EscolheArquivoRelatorio = [&](const QString&, const QString&, const QString& nome) {
        propostos << nome;
        return QString();
    };
    // The period is proposed as January 2016.
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    CsvDocumentosFiscais();
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2016, 1, 1));
    EXPECT_EQ(Roteiro().Mostrados().back().data2.date(), QDate(2016, 1, 31));
    EXPECT_TRUE(propostos.isEmpty());
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2016, 1, 1), QTime(0, 0));
    r.data2 = QDateTime(QDate(2016, 1, 31), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r);
    CsvDocumentosFiscais();
    EXPECT_EQ(propostos, QStringList{"relatorio_.csv"});
}

} // namespace
