// The EFD-Contribuições conference sheet: the month's rows from the database, their split and order,
// the blocks and totals, and the file of the interactive and unattended runs.
#include "reports/plan_sped_contribuicoes.h"

#include "reports/rel_notas_form.h"
#include "shell/instalacao.h"

#include "core/aborta.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "reports/quadro_relatorios.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxbooks/frmaf.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using Linha = LinhaConfSpedContrib;

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

Linha L(const QString& cfop, const QString& cst, double valor, double icms, double despesa, double base,
        double pis, double cofins) {
    return {cfop, cst, M(valor), M(icms), M(despesa), M(base), M(pis), M(cofins)};
}

// The lines between a block's title and its "</table>".
QStringList Bloco(const QStringList& doc, const QString& titulo) {
    const qsizetype i = doc.indexOf(titulo);
    if (i < 0) return {};
    const qsizetype fim = doc.indexOf(QStringLiteral("</table>"), i);
    return doc.mid(i, fim - i + 1);
}

QString Dados(const QString& cfop, const QString& cst, const QString& valores) {
    return QStringLiteral("<tr><td align=\"Right\">") + cfop + QStringLiteral("</td><td>'") + cst +
           QStringLiteral("</td><td>") + QString(valores).replace(u'|', QStringLiteral("</td><td>")) +
           QStringLiteral("</td></tr>");
}

QString PorCst(const QString& cst, const QString& valores) {
    return Dados(QString(), cst, valores);
}

QString Resumo(const QString& rotulo, const QString& valor) {
    return QStringLiteral("<tr><td>") + rotulo + QStringLiteral("</td><td></td><td>") + valor +
           QStringLiteral("</td><td></td><td></td><td></td><td></td><td></td></tr>");
}

TEST(ConferenciaSpedContribNormaliza, SeparaCst49RemoveZeradasMarcaImportacoesEOrdena) {
    std::vector<Linha> t{
        L("5106", "01", 10, 0, 0, 10, 0.17, 0.76),
        L("5102", "49", 1000, 120, 5, 600, 9.90, 45.60), // split
        L("5102 CUPOM", "01", 0, 0, 0, 0, 0, 0),         // all zero: out
        L("6102", "49", 300, 0, 0, 300, 4.95, 22.80),    // base = value: stays
        L("5949", "49", 50, 0, 0, 20, 0, 0),             // not revenue: stays
        L("3551", "50", 70, 7, 1, 70, 1.16, 5.32),       // import for assets: CST 98 without credit
        L("5102", "01", 5, 0, 0, 5, 0.08, 0.38),
    };
    NormalizaConferenciaSpedContrib(t);
    const std::vector<Linha> esperado{
        L("3551", "98", 70, 7, 1, 0, 0, 0),           L("5102", "06", 400, 120, 0, 400, 0, 0),
        L("5102", "01", 5, 0, 0, 5, 0.08, 0.38),      L("5102", "01", 600, 0, 0, 600, 9.90, 45.60),
        L("5106", "01", 10, 0, 0, 10, 0.17, 0.76),    L("5949", "49", 50, 0, 0, 20, 0, 0),
        L("6102", "49", 300, 0, 0, 300, 4.95, 22.80),
    };
    ASSERT_EQ(t.size(), esperado.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].cfop, esperado[i].cfop);
        EXPECT_EQ(t[i].cst, esperado[i].cst);
        EXPECT_EQ(t[i].valor, esperado[i].valor);
        EXPECT_EQ(t[i].icms, esperado[i].icms);
        EXPECT_EQ(t[i].despesa, esperado[i].despesa);
        EXPECT_EQ(t[i].base, esperado[i].base);
        EXPECT_EQ(t[i].pis, esperado[i].pis);
        EXPECT_EQ(t[i].cofins, esperado[i].cofins);
    }
}

TEST(ConferenciaSpedContribNormaliza, RotulosOrdenadosSemDiferencaDeCaixa) {
    std::vector<Linha> t{L("5106", "01", 1, 0, 0, 1, 0, 0), L("5102 CUPOM", "01", 1, 0, 0, 1, 0, 0),
                         L("SERVIÇOS PRESTADOS", "01", 1, 0, 0, 1, 0, 0), L("5102", "01", 1, 0, 0, 1, 0, 0)};
    NormalizaConferenciaSpedContrib(t);
    QStringList rotulos;
    for (const Linha& l : t)
        rotulos << l.cfop;
    EXPECT_EQ(rotulos, QStringList({"5102", "5102 CUPOM", "5106", "SERVIÇOS PRESTADOS"}));
}

TEST(ConferenciaSpedContribBlocos, MesVazioTemSoTotaisZeradosETabelaDeNaoIdentificados) {
    std::vector<Linha> t;
    const QStringList doc = MontaConferenciaSpedContrib(t, {}, false);
    const QStringList esperado{
        "<html><head><title>Conferência Sped Contribuições</title></head><body>",
        "Totais por CST",
        "<table border=1><tr bgcolor=\"FF0000\"><td><b></td><td><b>CST</td><td><b>Valor</td><td><b>Valor "
        "Icms</td>"
        "<td><b>Despesa</td><td><b>BC</td><td><b>Valor Pis</td><td><b>Valor Cofins</td></tr>",
        "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>",
        Resumo("Total Receitas", "0,00"),
        Resumo("Faturamento Revenda", "0,00"),
        Resumo("Total Devoluções Vendas", "0,00"),
        Resumo("Devoluções Revenda", "0,00"),
        "</table>",
        "<br>",
        "CFOPs não identificados",
        "<table border=1><tr bgcolor=\"FF0000\"><td><b>Cfop</td><td><b>CST</td><td><b>Valor</td><td><b>Valor "
        "Icms</td>"
        "<td><b>Despesa</td><td><b>BC</td><td><b>Valor Pis</td><td><b>Valor Cofins</td></tr>",
        "</table>",
        "",
        "",
        "",
        "</body></html>"};
    EXPECT_EQ(doc, esperado);
}

TEST(ConferenciaSpedContribBlocos, BlocosTotaisPorCstENaoIdentificados) {
    std::vector<Linha> t{
        L("1102", "50", 500, 60, 0, 500, 8.25, 38),
        L("2202 MANAUS", "98", 40, 0, 0, 0, 0, 0), // not in the exempt returns: unidentified
        L("2202 MANAUS", "56", 30, 0, 0, 30, 0.5, 2.28),
        L("3551", "98", 200, 0, 0, 0, 0, 0),
        L("5102", "01", 100, 18, 2, 100, 1.65, 7.60),
        L("5102", "01", 50, 9, 0, 50, 0.83, 3.80),
        L("5102", "06", 0, 10, 0, 0, 0, 0),        // taken silently, its ICMS counts per CST
        L("5102", "49", 70, 0, 0, 70, 1.16, 5.32), // no block asks for CST 49
        L("6102", "06", 20, 0, 0, 20, 0, 0),
    };
    SomasConfSpedContrib s;
    s.cfop5927 = M(1000);
    s.aluguel = M(2000);
    s.aluguelPis = M(33);
    s.aluguelCofins = M(152);
    s.revendaVendas = M(123.45);
    // The summary lines restate the file's totals, whatever the blocks add up to.
    s.receitas = M(999);
    s.devolucoes = M(77);
    const QStringList doc = MontaConferenciaSpedContrib(t, s, false);

    EXPECT_EQ(Bloco(doc, "Receitas Tributadas"),
              QStringList(
                  {"Receitas Tributadas",
                   "<table border=1><tr bgcolor=\"FF0000\"><td><b>Cfop</td><td><b>CST</td><td><b>Valor Total "
                   "do Item</td><td><b>Valor Icms</td><td><b>Valor Despesa</td><td><b>Base Calc.</td>"
                   "<td><b>Valor Pis</td><td><b>Valor Cofins</td></tr>",
                   Dados("5102", "01", "100,00|18,00|2,00|100,00|1,65|7,60"),
                   Dados("5102", "01", "50,00|9,00|0,00|50,00|0,83|3,80"),
                   "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>",
                   "<tr><td>Totais</td><td></td><td>150,00</td><td>27,00</td><td>2,00</td><td>150,00</td>"
                   "<td>2,48</td><td>11,40</td></tr>",
                   "</table>"}));
    EXPECT_EQ(Bloco(doc, "Receitas Isentas").mid(2, 1),
              QStringList{Dados("6102", "06", "20,00|0,00|0,00|20,00|0,00|0,00")});
    EXPECT_TRUE(Bloco(doc, "Receitas Exportações").isEmpty());
    EXPECT_TRUE(Bloco(doc, "Devoluções de Compras").isEmpty());
    EXPECT_EQ(Bloco(doc, "Aquisições").mid(2, 1),
              QStringList{Dados("1102", "50", "500,00|60,00|0,00|500,00|8,25|38,00")});
    EXPECT_EQ(Bloco(doc, "Devoluções de Vendas Tributadas").mid(2, 1),
              QStringList{Dados("2202 MANAUS", "56", "30,00|0,00|0,00|30,00|0,50|2,28")});
    EXPECT_EQ(Bloco(doc, "Aquisições Isentas").mid(2, 1),
              QStringList{Dados("3551", "98", "200,00|0,00|0,00|0,00|0,00|0,00")});
    EXPECT_TRUE(Bloco(doc, "Devoluções de Vendas Isentas").isEmpty());
    EXPECT_TRUE(
        doc.contains("<tr><td>Cfop 5.927</td><td>'49</td><td>1000,00</td><td></td><td></td><td>1000,00</td>"
                     "<td>16,50</td><td>76,00</td></tr>"));
    EXPECT_TRUE(
        doc.contains("<tr><td>Aluguel</td><td>'50</td><td>2000,00</td><td></td><td></td><td>2000,00</td>"
                     "<td>33,00</td><td>152,00</td></tr>"));
    EXPECT_FALSE(doc.join(u'\n').contains("Energia"));

    const QStringList totais = Bloco(doc, "Totais por CST");
    EXPECT_EQ(totais.mid(2, 6), QStringList({PorCst("01", "150,00|27,00|2,00|150,00|2,48|11,40"),
                                             PorCst("06", "20,00|10,00|0,00|20,00|0,00|0,00"),
                                             PorCst("49", "1070,00|0,00|0,00|1070,00|17,66|81,32"),
                                             PorCst("50", "2500,00|60,00|0,00|2500,00|41,25|190,00"),
                                             PorCst("56", "30,00|0,00|0,00|30,00|0,50|2,28"),
                                             PorCst("98", "240,00|0,00|0,00|0,00|0,00|0,00")}));
    EXPECT_EQ(
        totais.mid(9, 4),
        QStringList({Resumo("Total Receitas", "999,00"), Resumo("Faturamento Revenda", "123,45"),
                     Resumo("Total Devoluções Vendas", "77,00"), Resumo("Devoluções Revenda", "0,00")}));
    EXPECT_EQ(Bloco(doc, "CFOPs não identificados").mid(2),
              QStringList({Dados("2202 MANAUS", "98", "40,00|0,00|0,00|0,00|0,00|0,00"),
                           Dados("5102", "49", "70,00|0,00|0,00|70,00|1,16|5,32"), "</table>"}));
}

// The cumulative regime takes no credit: rent, energy and the write-off show their amounts without PIS
// or COFINS (they were worked out at 1,65 and 7,6 whatever the regime).
TEST(ConferenciaSpedContribBlocos, EmpresaCumulativaSemCreditos) {
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    s.cfop5927 = M(1000);
    s.aluguel = M(2000);
    s.energia = s.energiaBase = M(300);
    s.cumulativo = true;
    const QStringList doc = MontaConferenciaSpedContrib(t, s, false);
    for (const char* linha :
         {"<tr><td>Cfop 5.927</td><td>'49</td><td>1000,00</td><td></td><td></td><td>1000,00</td>"
          "<td>0,00</td><td>0,00</td></tr>",
          "<tr><td>Aluguel</td><td>'50</td><td>2000,00</td><td></td><td></td><td>2000,00</td>"
          "<td>0,00</td><td>0,00</td></tr>",
          "<tr><td>Energia</td><td>'50</td><td>300,00</td><td></td><td></td><td>300,00</td>"
          "<td>0,00</td><td>0,00</td></tr>"})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(linha))) << linha;
}

TEST(ConferenciaSpedContribBlocos, EmpresaSemComprasContaAsComprasSoNosTotais) {
    std::vector<Linha> t{L("1102", "50", 500, 0, 0, 500, 8.25, 38),
                         L("5202", "50", 80, 0, 0, 80, 1.32, 6.08)};
    const QStringList doc = MontaConferenciaSpedContrib(t, {}, true);
    EXPECT_FALSE(doc.contains("Aquisições"));
    EXPECT_FALSE(doc.contains("Devoluções de Compras"));
    EXPECT_TRUE(doc.contains(PorCst("50", "580,00|0,00|0,00|580,00|9,57|44,08")));
    EXPECT_EQ(Bloco(doc, "CFOPs não identificados").size(), 3);
}

TEST(ConferenciaSpedContribPeriodo, MesesENome) {
    EXPECT_EQ(MesConferenciaSpedContrib(1, QDate(2019, 1, 10)), QDate(2018, 12, 1));
    EXPECT_EQ(MesConferenciaSpedContrib(2, QDate(2019, 1, 10)), QDate(2018, 11, 1));
    EXPECT_EQ(NomeArquivoConferenciaSpedContrib("11222333000181", QDate(2018, 3, 1)),
              "Sped_Contrib_11222333000181_2018_03.html");
}

// A small month in the database: notes with and without items, coupons, services, transport, rent,
// energy and reseller sales, read back from the file the runs write.
class ConferenciaSpedContribBanco : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(37000, 37099);
        ExecutaTeste("delete from item_ecf where cf_id between 37000 and 37099");
        ExecutaTeste("delete from ecf where cf_id between 37000 and 37099");
        ExecutaTeste("delete from sped_a100 where spe_id between 37000 and 37099");
        ExecutaTeste("delete from sped_f100 where spe_id between 37000 and 37099");
        ExecutaTeste("delete from ctc where ctc_id between 37000 and 37099");
        ExecutaTeste("delete from cliente where p_id in(37000,37001)");
        ExecutaTeste("insert into cliente(p_id,p_nome,cli_distribuidor)values(37000,'REVENDA','S')");
        Material("SCX", "8471.30.12", "COMPUTADOR");
        if (ValorTeste("select count(*) from ecf_equip where num_equip=31").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31,'ECF31')");
        enviados_.clear();
        envioAnterior_ = EnviaConferenciaSpedContrib();
        EnviaConferenciaSpedContrib() = [this](const QString& arquivo) {
            enviados_ << arquivo;
            return true;
        };
        escolheAnterior_ = EscolheArquivoRelatorio;
    }
    void TearDown() override {
        EnviaConferenciaSpedContrib() = envioAnterior_;
        EscolheArquivoRelatorio = escolheAnterior_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static QDateTime Dia(QDate mes, int dia) {
        return QDateTime(QDate(mes.year(), mes.month(), dia), QTime(10, 0));
    }

    // An item of a note with its PIS/COFINS (ordinary and simulated alike, unless `simulado` differs).
    static void ItemPis(int nota, int cfop, double valor, const QString& cst, double base, double pis,
                        double cofins, double aliquota = 7.6, const QString& cstSimulado = {}) {
        Item(nota, {.mat = "SCX", .prven = valor, .cfop = cfop});
        ExecutaTeste(
            QStringLiteral("update itemns set pis_cst=%1,pis_bc=%2,pis_valor=%3,cof_bc=%2,cof_valor=%4,"
                           "cof_aliq=%5,pis_cst_simulado=%6,pis_bc_simulado=%2,pis_valor_simulado=%3,"
                           "cof_bc_simulado=%2,cof_valor_simulado=%4,cof_aliq_simulado=%5 "
                           "where itn_id=(select max(itn_id) from itemns)")
                .arg(Aspas(cst), NumeroSQL(base), NumeroSQL(pis), NumeroSQL(cofins), NumeroSQL(aliquota),
                     Aspas(cstSimulado.isEmpty() ? cst : cstSimulado)));
    }

    void Mes(QDate mes) {
        // Sales: one at the 8.6 % rate, one ordinary, one to Manaus, one cancelled, one outside the sheet.
        Nota({.id = 37001, .num = 1, .dh = Dia(mes, 3), .fis_cfop = 5102});
        ItemPis(37001, 5102, 1000, "01", 1000, 16.5, 86, 8.6);
        ItemPis(37001, 5102, 200, "01", 200, 3.3, 15.2);
        ExecutaTeste("update notas set p_id=37000 where not_id=37001");
        Nota({.id = 37002, .num = 2, .dh = Dia(mes, 4), .uf = "AM", .fis_cfop = 6102});
        ItemPis(37002, 6102, 300, "06", 300, 0, 0);
        Nota({.id = 37003, .num = 3, .dh = Dia(mes, 5), .cancelada = true, .fis_cfop = 5102});
        ItemPis(37003, 5102, 999, "01", 999, 1, 1);
        Nota({.id = 37004, .num = 4, .dh = Dia(mes, 6), .fis_cfop = 5949});
        ItemPis(37004, 5949, 777, "49", 0, 0, 0);
        // Next month's note stays out.
        Nota({.id = 37005, .num = 5, .dh = Dia(mes.addMonths(1), 1), .fis_cfop = 5102});
        ItemPis(37005, 5102, 555, "01", 555, 1, 1);
        // A note without items to Manaus: a sale, taxed at the regime's rates on its total.
        Nota({.id = 37006, .num = 6, .dh = Dia(mes, 7), .uf = "AM", .vp = 500, .fis_cfop = 6102});
        ExecutaTeste("update notas set not_sem_item='S',not_vtotal=500,not_vpis=5,not_vpis_simulado=5,"
                     "not_vcofins=23,not_vcofins_simulado=23 where not_id=37006");
        // Energy and the 5927 write-off as single sums.
        Nota({.id = 37007, .num = 7, .dh = Dia(mes, 8), .es = "E", .vp = 400, .fis_cfop = 1252});
        ExecutaTeste("update notas set not_vtotal=400 where not_id=37007");
        Nota({.id = 37008, .num = 8, .dh = Dia(mes, 9), .vp = 1000, .fis_cfop = 5927});
        // Coupons: one taxed item, one under substitution, one cancelled item.
        ExecutaTeste(QStringLiteral("insert into ecf(cf_id,cf_dh,num_equip)values(37001,'%1',31)")
                         .arg(Dia(mes, 10).toString("yyyy-MM-dd hh:mm:ss")));
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_quant,icf_valor,icf_bc_pis_cof,icf_pis,icf_cof,icf_st,"
            "icf_cst_pis_cof,mat_id)values(37001,37001,2,50,100,1.65,7.6,'T18,00%','01','SCX')");
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_quant,icf_valor,icf_bc_pis_cof,icf_pis,icf_cof,icf_st,"
            "icf_cst_pis_cof,mat_id)values(37002,37001,1,30,0,0,0,'FF','06','SCX')");
        ExecutaTeste(
            "insert into item_ecf(icf_id,cf_id,icf_quant,icf_valor,icf_bc_pis_cof,icf_pis,icf_cof,icf_st,"
            "icf_cst_pis_cof,icf_cancelado,mat_id)values(37003,37001,1,900,900,9,9,'T18,00%','01','S','SCX'"
            ")");
        // Services provided and taken, transport, rent.
        const QString d = Dia(mes, 11).toString("yyyy-MM-dd hh:mm:ss");
        ExecutaTeste(
            QStringLiteral(
                "insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc,spe_vl_bc_pis,spe_vl_pis,"
                "spe_vl_cofins,spe_cod_sit,spe_ind_oper)values(37001,'%1',800,800,13.2,60.8,'00','1')")
                .arg(d));
        ExecutaTeste(
            QStringLiteral(
                "insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc,spe_vl_bc_pis,spe_vl_pis,"
                "spe_vl_cofins,spe_cod_sit,spe_ind_oper)values(37002,'%1',100,100,1.65,7.6,'00','0')")
                .arg(d));
        ExecutaTeste(QStringLiteral(
                         "insert into ctc(ctc_id,ctc_data,ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms,ind_nat_frt,"
                         "nat_bc_cred,vl_bc_pis,aliq_pis,vl_pis,aliq_cofins,vl_cofins,cst_pis,p_id)values("
                         "37001,'%1','2353',150,150,18,'2','01',150,1.65,2.48,7.6,11.4,'56',37000)")
                         .arg(d));
        ExecutaTeste(
            QStringLiteral("insert into sped_f100(spe_id,spe_dt_oper,spe_vl_oper,spe_vl_bc_pis,spe_cod_item,"
                           "spe_cst_pis,spe_vl_pis,spe_cst_cofins,spe_vl_bc_cofins,spe_vl_cofins)values("
                           "37001,'%1',2000,2000,'ALUGUEL','56',33,'56',2000,152)")
                .arg(d));
    }

    static QStringList LeArquivo(const QString& arquivo) {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        QString texto = plataforma::DeWin1252(f.readAll());
        EXPECT_TRUE(texto.endsWith(QStringLiteral("</body></html>\r\n")));
        texto.chop(2);
        return texto.split(QStringLiteral("\r\n"));
    }

    QStringList enviados_;
    std::function<bool(const QString&)> envioAnterior_;
    std::function<QString(const QString&, const QString&, const QString&)> escolheAnterior_;
};

TEST_F(ConferenciaSpedContribBanco, MesUmDoMonitorGravaNaPastaAutomaticaEEnviaSemDialogos) {
    DataHoraServidor = QDateTime(QDate(2011, 8, 10), QTime(9, 0));
    Mes(QDate(2011, 7, 1));
    ASSERT_TRUE(EtapasMensalSpedc().PlanSpedContribuicoes);

    EXPECT_EQ(EtapasMensalSpedc().PlanSpedContribuicoes(1), QString());

    EXPECT_TRUE(Roteiro().Mostrados().empty());
    const QString arquivo = plataforma::MapeiaCaminho(
        "c:\\tempzorb\\Arquivos_Automaticos\\Sped_Contrib_11222333000181_2011_07.html");
    EXPECT_EQ(enviados_, QStringList{arquivo});
    const QStringList doc = LeArquivo(arquivo);
    // The note without items to Manaus is the file's one C170 line, CST 01 as its sale's CFOP gives it: a
    // base of its 500,00 total (no ICMS, IPI or ST on it), PIS at 1,65 % (Lei 10.637/2002, art. 2º) 8,25 and
    // COFINS at 7,6 % (Lei 10.833/2003, art. 2º) 38,00; a sale takes no Manaus rate.
    EXPECT_EQ(Bloco(doc, "Receitas Tributadas").mid(2, 5),
              QStringList({Dados("5102", "01", "1000,00|0,00|0,00|1000,00|16,50|76,00"),
                           Dados("5102", "01", "200,00|0,00|0,00|200,00|3,30|15,20"),
                           Dados("5102 CUPOM", "01", "100,00|0,00|0,00|100,00|1,65|7,60"),
                           Dados("6102 MANAUS", "01", "500,00|0,00|0,00|500,00|8,25|38,00"),
                           Dados("SERVIÇOS PRESTADOS", "01", "800,00|0,00|0,00|800,00|13,20|60,80")}));
    EXPECT_EQ(Bloco(doc, "Receitas Isentas").mid(2, 2),
              QStringList({Dados("5403 CUPOM", "06", "30,00|0,00|0,00|0,00|0,00|0,00"),
                           Dados("6102 MANAUS", "06", "300,00|0,00|0,00|300,00|0,00|0,00")}));
    // The month's revenue in the country is taxed and, the zero-rate sale to Manaus and the coupon's exempt
    // goods, untaxed: every credit is CST 53, tied to both (tables 4.3.3/4.3.4; Lei 10.637/2002 art. 3º § 7º
    // apportions it), and the transport document shows the ICMS its D100 states.
    EXPECT_EQ(Bloco(doc, "Aquisições").mid(2, 1),
              QStringList{Dados("SERVIÇOS TOMADOS", "53", "100,00|0,00|0,00|100,00|1,65|7,60")});
    EXPECT_EQ(Bloco(doc, "Conhecimentos de Transporte").mid(2, 1),
              QStringList{Dados("2353", "53", "150,00|18,00|0,00|150,00|2,48|11,40")});
    EXPECT_TRUE(
        doc.contains("<tr><td>Energia</td><td>'53</td><td>400,00</td><td></td><td></td><td>400,00</td>"
                     "<td>6,60</td><td>30,40</td></tr>"));
    EXPECT_TRUE(
        doc.contains("<tr><td>Aluguel</td><td>'53</td><td>2000,00</td><td></td><td></td><td>2000,00</td>"
                     "<td>33,00</td><td>152,00</td></tr>"));
    EXPECT_TRUE(
        doc.contains("<tr><td>Cfop 5.927</td><td>'49</td><td>1000,00</td><td></td><td></td><td>1000,00</td>"
                     "<td>16,50</td><td>76,00</td></tr>"));
    const QStringList totais = Bloco(doc, "Totais por CST");
    // The file's revenue: the note without items to Manaus (500,00) is revenue there too.
    EXPECT_TRUE(totais.contains(Resumo("Total Receitas", "2930,00")));
    // The reseller bought the two items of note 1.
    EXPECT_TRUE(totais.contains(Resumo("Faturamento Revenda", "1200,00")));
    // Every row has the CST its line of the file states: none is left unidentified (the note without items
    // was, with no CST).
    EXPECT_EQ(Bloco(doc, "CFOPs não identificados").mid(2), QStringList{"</table>"});
}

// The sheet lists the credits as the EFD-Contribuições file writes them: a purchase stored 56 and the
// transport document under the CST of the month's revenue (53 while it is taxed and, the zero-rate sale to
// Manaus, untaxed in the country, 56 once the month also has an export), the transport document with the
// ICMS of its D100. It
// listed 56 and an ICMS of 0,00 whatever the month.
TEST_F(ConferenciaSpedContribBanco, CreditosComoOArquivoEscreve) {
    const QDate mes(2011, 7, 1);
    Mes(mes);
    Nota({.id = 37030, .num = 30, .dh = Dia(mes, 12), .es = "E", .fis_cfop = 1102});
    ItemPis(37030, 1102, 500, "56", 500, 8.25, 38);
    for (const bool tresReceitas : {false, true}) {
        SCOPED_TRACE(tresReceitas);
        if (tresReceitas) {
            ExecutaTeste("update itemns set itn_ipc_quant=1 where not_id=37001 and itn_prven=200");
            Nota({.id = 37031, .num = 31, .dh = Dia(mes, 13), .fis_cfop = 7101});
            ExecutaTeste("update notas set not_vtotal=300 where not_id=37031");
            ItemPis(37031, 7101, 300, "08", 0, 0, 0);
        }
        const QString cst = tresReceitas ? QStringLiteral("56") : QStringLiteral("53");
        std::vector<Linha> t;
        SomasConfSpedContrib s;
        LeConferenciaSpedContrib(mes, t, s);
        const auto linha = [&t](const char* cfop) {
            return std::find_if(t.begin(), t.end(),
                                [cfop](const Linha& l) { return l.cfop == QLatin1String(cfop); });
        };
        const auto compra = linha("1102");
        ASSERT_NE(compra, t.end());
        EXPECT_EQ(compra->cst, cst);
        EXPECT_EQ(s.cstCredito, cst);

        ExecucaoSpedContribuicoes arquivo;
        arquivo.ini = mes;
        arquivo.fim = QDate(2011, 7, 31);
        BlocoDSpedContribuicoes(arquivo);
        const QStringList d100 = arquivo.blocoD.filter(QStringLiteral("|D100|"));
        const QStringList d101 = arquivo.blocoD.filter(QStringLiteral("|D101|"));
        ASSERT_EQ(d100.size(), 1);
        ASSERT_EQ(d101.size(), 1);
        const auto conhecimento = linha("2353");
        ASSERT_NE(conhecimento, t.end());
        EXPECT_EQ(conhecimento->cst, d101[0].split(u'|').value(4));
        EXPECT_EQ(conhecimento->cst, cst);
        Moeda icms;
        ASSERT_TRUE(Moeda::DeTexto(d100[0].split(u'|').value(20), icms));
        EXPECT_EQ(conhecimento->icms, icms);
        EXPECT_EQ(icms, M(18));
    }
}

// The sheet's revenue is the EFD-Contribuições file's: sales on 5401 and 5405, to another state on 6102 and
// an export on 7127 land in its revenue blocks, and its totals are the file's 0111 and block M figures.
// 5401 and 7127 were unidentified CFOPs and 0,00 of the sheet's revenue, the reseller's 5401 sale more
// than the sheet's own total.
TEST_F(ConferenciaSpedContribBanco, ReceitaDoMesComoOArquivoA0111EOBlocoM) {
    const QDate mes(2019, 3, 1);
    Nota({.id = 37040, .num = 40, .dh = Dia(mes, 2), .fis_cfop = 5401});
    ItemPis(37040, 5401, 1000, "01", 1000, 16.5, 76);
    ExecutaTeste("update notas set p_id=37000 where not_id=37040");
    Nota({.id = 37041, .num = 41, .dh = Dia(mes, 3), .fis_cfop = 5405});
    ItemPis(37041, 5405, 500, "01", 500, 8.25, 38);
    Nota({.id = 37042, .num = 42, .dh = Dia(mes, 4), .uf = "SP", .fis_cfop = 6102});
    ItemPis(37042, 6102, 300, "01", 300, 4.95, 22.8);
    Nota({.id = 37043, .num = 43, .dh = Dia(mes, 5), .uf = "EX", .fis_cfop = 7127});
    ItemPis(37043, 7127, 200, "08", 0, 0, 0);
    ExecutaTeste("update notas set not_vtotal=200 where not_id=37043");

    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    const QStringList doc = MontaConferenciaSpedContrib(t, s, false);

    ExecucaoSpedContribuicoes arquivo;
    arquivo.ini = mes;
    arquivo.fim = QDate(2019, 3, 31);
    ReceitasSpedContribuicoes(arquivo);
    BlocoMSpedContribuicoes(arquivo);
    const QStringList r0111 = arquivo.arquivo.filter(QStringLiteral("|0111|"));
    ASSERT_EQ(r0111.size(), 1);
    const QStringList campos = r0111[0].split(u'|');
    const auto valor = [](const QString& texto) {
        Moeda m;
        EXPECT_TRUE(Moeda::DeTexto(texto, m)) << texto.toStdString();
        return m;
    };
    const QStringList m410 = arquivo.arquivo.filter(QStringLiteral("|M410|401|"));
    ASSERT_EQ(m410.size(), 1);
    const Moeda exportacaoM = valor(m410[0].split(u'|').value(3));
    EXPECT_EQ(valor(campos.value(2)), M(1800));
    EXPECT_EQ(valor(campos.value(4)), M(200));
    EXPECT_EQ(exportacaoM, M(200));
    EXPECT_EQ(valor(campos.value(6)), M(2000));

    // A block's totals row: its value, the first amount.
    const auto totalBloco = [&](const char* titulo) {
        const QStringList totais =
            Bloco(doc, QString::fromUtf8(titulo)).filter(QStringLiteral("<tr><td>Totais</td>"));
        return totais.size() == 1 ? valor(totais[0].split(QStringLiteral("</td><td>")).value(2)) : Moeda();
    };
    EXPECT_EQ(totalBloco("Receitas Tributadas"), valor(campos.value(2)));
    EXPECT_EQ(totalBloco("Receitas Exportações"), exportacaoM);
    const QStringList totais = Bloco(doc, "Totais por CST");
    EXPECT_TRUE(totais.contains(Resumo("Total Receitas", "2000,00")));
    EXPECT_TRUE(totais.contains(Resumo("Faturamento Revenda", "1000,00")));
    EXPECT_EQ(Bloco(doc, "CFOPs não identificados").mid(2), QStringList{"</table>"});
}

// The electricity bill's credit is the file's C501/C505: from May 2023 its base leaves the ICMS out
// (Lei 14.592/2023). The sheet credited the bill's goods value at the rates, ICMS included.
TEST_F(ConferenciaSpedContribBanco, EnergiaComoOArquivoCredita) {
    const QDate mes(2024, 3, 1);
    Nota({.id = 37050, .num = 50, .dh = Dia(mes, 5), .es = "E", .vp = 1000, .vicms = 180, .fis_cfop = 1252});
    ExecutaTeste("update notas set not_vtotal=1000 where not_id=37050");

    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    const QStringList doc = MontaConferenciaSpedContrib(t, s, false);

    ExecucaoSpedContribuicoes arquivo;
    arquivo.ini = mes;
    arquivo.fim = QDate(2024, 3, 31);
    NotasCSpedContribuicoes(arquivo);
    const QStringList c501 = arquivo.energia.filter(QStringLiteral("|C501|"));
    const QStringList c505 = arquivo.energia.filter(QStringLiteral("|C505|"));
    ASSERT_EQ(c501.size(), 1);
    ASSERT_EQ(c505.size(), 1);
    const QStringList pis = c501[0].split(u'|'), cofins = c505[0].split(u'|');
    // CST, value, nature, base, rate, contribution.
    EXPECT_EQ(pis.mid(3, 1) + pis.mid(5, 1) + pis.mid(7, 1), QStringList({"1000", "820", "13,53"}));
    EXPECT_EQ(cofins.value(7), "62,32");
    EXPECT_TRUE(doc.contains(QStringLiteral("<tr><td>Energia</td><td>'") + pis.value(2) +
                             QStringLiteral("</td><td>1000,00</td><td></td><td></td><td>820,00</td>"
                                            "<td>13,53</td><td>62,32</td></tr>")))
        << doc.filter("Energia").join(u'\n').toStdString();
}

// A service document's base is the one its A100 states: a service taken of 100,00 with 10,00 left out of
// the base credits on 90,00. The sheet showed the document's value as the base.
TEST_F(ConferenciaSpedContribBanco, ServicosComABaseDoA100) {
    const QDate mes(2024, 3, 1);
    ExecutaTeste(QStringLiteral("insert into cliente(p_id,p_nome)values(37001,'PRESTADOR')"));
    ExecutaTeste(
        QStringLiteral(
            "insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc,spe_vl_desc,spe_vl_bc_pis,spe_vl_pis,"
            "spe_vl_bc_cofins,spe_vl_cofins,spe_cod_sit,spe_ind_oper,spe_cod_part)values(37003,'%1',"
            "100,10,90,1.49,90,6.84,'00','0','37001')")
            .arg(Dia(mes, 6).toString("yyyy-MM-dd hh:mm:ss")));
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);

    ExecucaoSpedContribuicoes arquivo;
    arquivo.ini = mes;
    arquivo.fim = QDate(2024, 3, 31);
    BlocoASpedContribuicoes(arquivo);
    const QStringList a100 = arquivo.blocoA.filter(QStringLiteral("|A100|"));
    ASSERT_EQ(a100.size(), 1);
    Moeda base;
    ASSERT_TRUE(Moeda::DeTexto(a100[0].split(u'|').value(15), base));
    const auto tomados =
        std::find_if(t.begin(), t.end(), [](const Linha& l) { return l.cfop == u"SERVIÇOS TOMADOS"; });
    ASSERT_NE(tomados, t.end());
    EXPECT_EQ(tomados->valor, M(100));
    EXPECT_EQ(tomados->base, base);
    EXPECT_EQ(base, M(90));
}

// The group's companies booked April 2018 from the simulated columns; any other company from its ordinary
// ones, as its EFD-Contribuições file reads them (the sheet read the simulated ones for every company).
TEST_F(ConferenciaSpedContribBanco, AbrilDe2018LeAsColunasSimuladasSoNoGrupo) {
    Mes(QDate(2018, 4, 1));
    ExecutaTeste("update itemns set pis_cst_simulado='49',pis_bc_simulado=600,pis_valor_simulado=9.9,"
                 "cof_bc_simulado=600,cof_valor_simulado=51.6 where not_id=37001 and itn_prven=1000");
    const auto linhas5102 = [] {
        std::vector<Linha> t;
        SomasConfSpedContrib s;
        LeConferenciaSpedContrib(QDate(2018, 4, 1), t, s);
        std::vector<Linha> de5102;
        for (const Linha& l : t)
            if (l.cfop == u"5102") de5102.push_back(l);
        return de5102;
    };
    ASSERT_FALSE(LeDadosInstalacao().EhDoGrupo(CNPJEmpresa));
    const std::vector<Linha> foraDoGrupo = linhas5102();
    ASSERT_FALSE(foraDoGrupo.empty());
    for (const Linha& l : foraDoGrupo)
        EXPECT_NE(l.cst, "06");
    const QString arquivo = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
    QSettings(arquivo, QSettings::IniFormat).setValue(QStringLiteral("Empresas/Grupo"), CNPJEmpresa.left(8));
    const std::vector<Linha> de5102 = linhas5102();
    QSettings(arquivo, QSettings::IniFormat).remove(QStringLiteral("Empresas/Grupo"));
    ASSERT_EQ(de5102.size(), 3u);
    // The 8.6 % item, split: its exempt part, then the other item, then its taxed part (COFINS at 7.6 % of
    // its base, as the file writes it).
    EXPECT_EQ(de5102[0].cst, "06");
    EXPECT_EQ(de5102[0].valor, M(400));
    EXPECT_EQ(de5102[1].cst, "01");
    EXPECT_EQ(de5102[1].valor, M(200));
    EXPECT_EQ(de5102[2].cst, "01");
    EXPECT_EQ(de5102[2].valor, M(600));
    EXPECT_EQ(de5102[2].cofins, M(45.6));
}

// An import's COFINS carries the extra point (10,65 until 2024, 10,45 in 2025); the EFD-Contribuições
// file writes it at the plain 9,65 and the sheet must show the same figure. It kept 10,65 before.
TEST_F(ConferenciaSpedContribBanco, ImportacaoComPontoAdicionalComoOArquivoEscreve) {
    const struct {
        QDate mes;
        double aliquota, cofins;
    } casos[] = {{{2024, 11, 1}, 10.65, 106.5}, {{2025, 3, 1}, 10.45, 104.5}, {{2015, 4, 1}, 8.6, 86}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString().toStdString());
        ApagaNotas(37000, 37099);
        Nota({.id = 37050, .num = 50, .dh = Dia(c.mes, 12), .es = "E", .uf = "EX", .fis_cfop = 3102});
        ItemPis(37050, 3102, 1000, "50", 1000, 21, c.cofins, c.aliquota);
        std::vector<Linha> t;
        SomasConfSpedContrib s;
        LeConferenciaSpedContrib(c.mes, t, s);
        const auto l = std::find_if(t.begin(), t.end(), [](const Linha& l) { return l.cfop == u"3102"; });
        ASSERT_NE(l, t.end());
        // Before May 2015 the rate was 7,6 (8,6 with the point).
        EXPECT_EQ(l->cofins, c.mes < QDate(2015, 5, 1) ? M(76) : M(96.5));
    }
}

// An own import entry's line holds the duty of its addition (the declaration's unit value is the customs
// value x (1 + II)); the file's C170 states the customs value, the NF-e's vProd, and so does the sheet:
// 1.100,00 of a line under II 10 % is 1.000,00 (MOC 4.00 I11). It showed 1.100,00.
TEST_F(ConferenciaSpedContribBanco, ImportacaoSemOImpostoDeImportacaoComoOArquivoEscreve) {
    const QDate mes(2024, 5, 1);
    ExecutaTeste("delete from di where di_id=37051");
    Nota({.id = 37051, .num = 51, .dh = Dia(mes, 20), .es = "E", .uf = "EX", .fis_cfop = 3102});
    ExecutaTeste("update notas set not_lan_emi='E',not_di='24/0003705-1' where not_id=37051");
    ItemPis(37051, 3102, 1100, "50", 1000, 21, 96.5, 9.65);
    ExecutaTeste("insert into di(di_id,di_numero,di_data)values(37051,'24/0003705-1','2024-05-10')");
    ExecutaTeste("insert into di_adicao(ad_id,di_id,ad_numero,ad_ii)values(37051,37051,1,10)");
    ExecutaTeste("insert into di_item(dii_id,ad_id)values(37051,37051)");
    ExecutaTeste("update itemns set dii_id=37051 where not_id=37051");
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    ExecutaTeste("delete from di where di_id=37051");
    const auto l = std::find_if(t.begin(), t.end(), [](const Linha& l) { return l.cfop == u"3102"; });
    ASSERT_NE(l, t.end());
    EXPECT_EQ(l->valor, M(1000));
    // the PIS/COFINS-Importação base, the customs value (Lei 10.865/2004, art. 7º I)
    EXPECT_EQ(l->base, M(1000));
}

// A cumulative-regime company's notes without items carry PIS/COFINS at its own rates (0,65 and 3 %): the
// sheet shows their base as the EFD-Contribuições file states it, Manaus included; at 7,6 % a sale of
// 1.000,00 showed a base of 394,74.
TEST_F(ConferenciaSpedContribBanco, EmpresaCumulativaTiraABaseDaNotaSemItensDaSuaAliquota) {
    const RegimeContribuicoesTeste cumulativa(true);
    const QDate mes(2019, 3, 1);
    Nota({.id = 37011, .num = 11, .dh = Dia(mes, 3), .vp = 1000, .fis_cfop = 5102});
    Nota({.id = 37012, .num = 12, .dh = Dia(mes, 4), .uf = "AM", .vp = 500, .fis_cfop = 6102});
    ExecutaTeste(
        "update notas set not_sem_item='S',not_vtotal=1000,not_vpis=6.5,not_vcofins=30 where not_id=37011");
    ExecutaTeste(
        "update notas set not_sem_item='S',not_vtotal=500,not_vpis=3.25,not_vcofins=15 where not_id=37012");
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    std::map<QString, Moeda> bases;
    for (const Linha& l : t)
        bases[l.cfop] += l.base;
    EXPECT_EQ(bases[QStringLiteral("5102")], M(1000));
    EXPECT_EQ(bases[QStringLiteral("6102 MANAUS")], M(500));
}

// A note without items at the rates of its month, as the file writes it: 16,50 and 76,00 on 1.000,00 in
// December 2026; in January 2027 no rate is in force (EC 132/2023, art. 126) and the base carries nothing.
TEST_F(ConferenciaSpedContribBanco, BaseDaNotaSemItensPelaAliquotaDoMes) {
    const struct {
        QDate mes;
        int id;
        double base, pis, cofins;
    } casos[] = {{{2026, 12, 1}, 37021, 1000, 16.5, 76}, {{2027, 1, 1}, 37022, 1000, 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString(Qt::ISODate).toStdString());
        Nota({.id = c.id, .num = double(c.id), .dh = Dia(c.mes, 3), .vp = 1000, .fis_cfop = 5102});
        ExecutaTeste(QStringLiteral("update notas set not_sem_item='S',not_vtotal=1000,not_vpis=16.5,"
                                    "not_vcofins=76 where not_id=%1")
                         .arg(c.id));
        std::vector<Linha> t;
        SomasConfSpedContrib s;
        LeConferenciaSpedContrib(c.mes, t, s);
        Linha soma;
        for (const Linha& l : t)
            if (l.cfop == QStringLiteral("5102")) {
                soma.base += l.base;
                soma.pis += l.pis;
                soma.cofins += l.cofins;
            }
        EXPECT_EQ(soma.base, M(c.base));
        EXPECT_EQ(soma.pis, M(c.pis));
        EXPECT_EQ(soma.cofins, M(c.cofins));
    }
}

// Items above the import rates as the file writes them, each at the ceiling on its cut base and rounded:
// PIS at 2,2 % at 2,1 % (7,00 a line), COFINS at 10,3 % at 9,65 % (32,17 a line), in and out of Manaus. The
// sheet kept the PIS stored (7,33) and cut the COFINS sum in proportion (64,3275 for 64,34).
TEST_F(ConferenciaSpedContribBanco, ItensAcimaDoTetoComoOArquivoEscreve) {
    const QDate mes(2024, 11, 1);
    Nota({.id = 37060, .num = 60, .dh = Dia(mes, 5), .es = "E", .fis_cfop = 1102});
    Nota({.id = 37061, .num = 61, .dh = Dia(mes, 6), .es = "E", .uf = "AM", .fis_cfop = 2102});
    for (const auto& [nota, cfop] : {std::pair{37060, 1102}, std::pair{37061, 2102}})
        for (int i = 0; i < 2; ++i) {
            ItemPis(nota, cfop, 333.33, "50", 333.33, 7.33, 34.33, 10.3);
            ExecutaTeste("update itemns set pis_aliq=2.2,pis_aliq_simulado=2.2 "
                         "where itn_id=(select max(itn_id) from itemns)");
        }
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    for (const char* cfop : {"1102", "2102 MANAUS"}) {
        SCOPED_TRACE(cfop);
        const auto l = std::find_if(t.begin(), t.end(), [cfop](const Linha& l) { return l.cfop == cfop; });
        ASSERT_NE(l, t.end());
        EXPECT_EQ(l->base, M(666.66));
        EXPECT_EQ(l->pis, M(14));
        EXPECT_EQ(l->cofins, M(64.34));
    }
}

// A note without items with the file's base, PIS and COFINS: a sale leaves out its IPI and ST and, from
// 18/05/2021, its ICMS (1.150,00 - 180,00 - 100,00 - 50,00), at the regime's rates. The sheet took the base
// back from the stored COFINS (1.150,00) and kept the stored values.
TEST_F(ConferenciaSpedContribBanco, NotaSemItensComoOArquivoEscreve) {
    const QDate mes(2022, 3, 1);
    Nota(
        {.id = 37070, .num = 70, .dh = Dia(mes, 8), .vp = 1000, .vicms = 180, .vipi = 100, .fis_cfop = 5102});
    ExecutaTeste("update notas set not_sem_item='S',not_vtotal=1150,not_v_icms_s=50,not_vpis=18.98,"
                 "not_vcofins=87.4 where not_id=37070");
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    const auto l = std::find_if(t.begin(), t.end(), [](const Linha& l) { return l.cfop == u"5102"; });
    ASSERT_NE(l, t.end());
    EXPECT_EQ(l->valor, M(1000));
    EXPECT_EQ(l->base, M(820));
    EXPECT_EQ(l->pis, M(13.53));
    EXPECT_EQ(l->cofins, M(62.32));
}

// The notes' rows are the file's own C170 lines: per CFOP and CST, the sheet's value, ICMS, base, PIS and
// COFINS are the sums of those lines' VL_ITEM, VL_ICMS, VL_BC_PIS, VL_PIS and VL_COFINS. Its own query
// left out a note without items not marked as such, kept a partly exempt item whole under its stored CST,
// and listed an entry still in transit the file doesn't take.
TEST_F(ConferenciaSpedContribBanco, LinhasDasNotasSaoAsDoArquivo) {
    const QDate mes(2022, 11, 1);
    // A sale of 1.000,00 without items, not marked "without items".
    Nota({.id = 37080, .num = 80, .dh = Dia(mes, 3), .vp = 1000, .fis_cfop = 5102});
    ExecutaTeste("update notas set not_vtotal=1000 where not_id=37080");
    // Four units of 250,00, one of them exempt; the taxed three stored with their PIS and COFINS.
    Nota({.id = 37081, .num = 81, .dh = Dia(mes, 4), .vp = 1000, .fis_cfop = 5102});
    Item(37081, {.mat = "SCX", .quant = 4, .prven = 250, .cfop = 5102});
    ExecutaTeste("update itemns set itn_ipc_quant=1,pis_cst='01',pis_bc=750,pis_aliq=1.65,pis_valor=12.38,"
                 "cof_cst='01',cof_bc=750,cof_aliq=7.6,cof_valor=57 where not_id=37081");
    ExecutaTeste("update notas set not_vtotal=1000,not_vpis=12.38,not_vcofins=57 where not_id=37081");
    // A purchase whose goods are still in transit.
    Nota({.id = 37082, .num = 82, .dh = Dia(mes, 5), .es = "E", .posicao = "T", .fis_cfop = 1102});
    ItemPis(37082, 1102, 500, "50", 500, 8.25, 38);

    struct Soma {
        Moeda valor, icms, base, pis, cofins;
    };
    std::map<std::pair<QString, QString>, Soma> planilha, arquivo;
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    for (const Linha& l : t) {
        bool nota = false; // a note's row, labelled by its CFOP alone
        l.cfop.toInt(&nota);
        if (!nota) continue;
        Soma& soma = planilha[{l.cfop, l.cst}];
        soma.valor += l.valor;
        soma.icms += l.icms;
        soma.base += l.base;
        soma.pis += l.pis;
        soma.cofins += l.cofins;
    }
    ExecucaoSpedContribuicoes execucao;
    execucao.ini = mes;
    execucao.fim = QDate(2022, 11, 30);
    NotasCSpedContribuicoes(execucao);
    for (const QString& linha : execucao.blocoC.filter(QStringLiteral("|C170|"))) {
        const QStringList campos = linha.split(u'|');
        const auto valor = [&campos](int i) {
            Moeda m;
            EXPECT_TRUE(Moeda::DeTexto(campos.value(i), m)) << campos.value(i).toStdString();
            return m;
        };
        Soma& soma = arquivo[{campos.value(11), campos.value(25)}];
        soma.valor += valor(7);
        soma.icms += valor(15);
        soma.base += valor(26);
        soma.pis += valor(30);
        soma.cofins += valor(36);
    }

    // By hand, per CFOP and CST:
    // - 5102/01: the note without items, its base its 1.000,00 total (no ICMS, IPI or ST to leave out), PIS
    //   at 1,65 % (Lei 10.637/2002, art. 2º) 16,50, COFINS at 7,6 % (Lei 10.833/2003, art. 2º) 76,00; and the
    //   item's three taxed units, 750,00, PIS 1,65 % of 750,00 = 12,375, 12,38 to the cent, COFINS 57,00;
    // - 5102/06: the exempt unit, 250,00 at rate zero (CST 06 of table 4.3.3 of the EFD-Contribuições);
    // - no 1102: an entry in transit is in no book until its goods enter.
    const std::map<std::pair<QString, QString>, Soma> esperado{
        {{"5102", "01"}, {M(1750), M(0), M(1750), M(28.88), M(133)}},
        {{"5102", "06"}, {M(250), M(0), M(250), M(0), M(0)}},
    };
    for (const auto* lado : {&planilha, &arquivo}) {
        SCOPED_TRACE(lado == &planilha ? "planilha" : "arquivo");
        ASSERT_EQ(lado->size(), esperado.size());
        for (const auto& [chave, e] : esperado) {
            SCOPED_TRACE((chave.first + u'/' + chave.second).toStdString());
            const auto l = lado->find(chave);
            ASSERT_NE(l, lado->end());
            EXPECT_EQ(l->second.valor, e.valor);
            EXPECT_EQ(l->second.icms, e.icms);
            EXPECT_EQ(l->second.base, e.base);
            EXPECT_EQ(l->second.pis, e.pis);
            EXPECT_EQ(l->second.cofins, e.cofins);
        }
    }
}

// The lines are computed without a word: what the file's screen tells of a note (a zero-rated item with
// no exempt units) is told by the file only, never by the sheet, which runs unattended too.
TEST_F(ConferenciaSpedContribBanco, SoOArquivoAvisaDasNotas) {
    const QDate mes(2022, 10, 1);
    Nota({.id = 37090, .num = 90, .dh = Dia(mes, 3), .fis_cfop = 5102});
    ItemPis(37090, 5102, 100, "06", 100, 0, 0);
    std::vector<Linha> t;
    SomasConfSpedContrib s;
    LeConferenciaSpedContrib(mes, t, s);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_TRUE(
        std::any_of(t.begin(), t.end(), [](const Linha& l) { return l.cfop == u"5102" && l.cst == u"06"; }));

    Roteiro().EsperaMensagem("Nota id 37090    Item SCX    CST 06    Quantidade isenta 0");
    ExecucaoSpedContribuicoes execucao;
    execucao.ini = mes;
    execucao.fim = QDate(2022, 10, 31);
    GeraC100Contribuicoes(37090, execucao);

    // an item the file stops at stops the sheet too, in the file's words, rather than a short total
    Roteiro().Limpa();
    ExecutaTeste("update itemns set itn_quant=0,itn_ipc_quant=2 where not_id=37090");
    try {
        LeConferenciaSpedContrib(mes, t, s);
        ADD_FAILURE() << "a planilha somou um mês que o arquivo recusa";
    } catch (const MesContribuicoesRecusado& recusa) {
        EXPECT_TRUE(QString::fromUtf8(recusa.what()).contains(QStringLiteral("o arquivo não será gerado")))
            << recusa.what();
    }
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// Coupons of resellers count among the reseller sales only in Sergipe.
TEST_F(ConferenciaSpedContribBanco, CuponsDeRevendaSoEmSergipe) {
    Mes(QDate(2011, 7, 1));
    ExecutaTeste("update ecf set p_id=37000 where cf_id=37001");
    for (const auto& [uf, vendas] : {std::pair{"SP", 1200}, std::pair{"SE", 1330}}) {
        UFEmpresa = QString::fromLatin1(uf);
        std::vector<Linha> t;
        SomasConfSpedContrib s;
        LeConferenciaSpedContrib(QDate(2011, 7, 1), t, s);
        EXPECT_EQ(s.revendaVendas, M(vendas)) << uf;
        EXPECT_EQ(s.revendaDevolucoes, M(0));
        EXPECT_EQ(s.energia, M(400));
        EXPECT_EQ(s.cfop5927, M(1000));
        EXPECT_EQ(s.aluguel, M(2000));
    }
}

// Unattended, a file that cannot be written is answered to the monthly run, without a dialog or upload.
TEST_F(ConferenciaSpedContribBanco, ArquivoAutomaticoNaoGravadoEhFalhaSemDialogo) {
    DataHoraServidor = QDateTime(QDate(2011, 9, 10), QTime(9, 0));
    const QString arquivo = plataforma::MapeiaCaminho(
        "c:\\tempzorb\\Arquivos_Automaticos\\Sped_Contrib_11222333000181_2011_07.html");
    QFile::remove(arquivo);
    ASSERT_TRUE(QDir().mkpath(arquivo)); // a folder where the file should go
    // The cause reaches the run's log.
    EXPECT_EQ(PlanSpedContribuicoesAutomatica(2),
              "o arquivo não foi gravado: Há uma pasta com o nome do arquivo.");
    EXPECT_EQ(PlanSpedContribuicoes(2), "o arquivo não foi gravado: Há uma pasta com o nome do arquivo.");
    ApagaPastaTeste(arquivo);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_TRUE(enviados_.isEmpty());
}

TEST_F(ConferenciaSpedContribBanco, InterativoPedeMesEArquivoECancelarNaoGravaNada) {
    DataHoraServidor = QDateTime(QDate(2011, 9, 20), QTime(9, 0));
    Mes(QDate(2011, 7, 1));
    const QString arquivo = QDir(plataforma::PastaTemp()).filePath("conferencia_teste.html");
    QFile::remove(arquivo);
    QStringList propostos;
    EscolheArquivoRelatorio = [&](const QString& ext, const QString& filtro, const QString& proposto) {
        EXPECT_EQ(ext, "html");
        EXPECT_EQ(filtro, "Página HTML|*.html");
        propostos << proposto;
        return propostos.size() == 1 ? QString() : arquivo;
    };
    // Cancel at the month, then at the file, then a whole run.
    Roteiro().Cancela(TipoDialogo::PedeMesAno, "\rDetermine o mês:");
    RespostaDialogo julho;
    julho.confirmado = true;
    julho.data1 = QDateTime(QDate(2011, 7, 1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeMesAno, julho);
    Roteiro().Responde(TipoDialogo::PedeMesAno, julho);
    Roteiro().EsperaMensagem("Arquivo gerado com sucesso.");

    PlanSpedContribuicoes(0);
    EXPECT_TRUE(propostos.isEmpty());
    // It opens on the month before last.
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2011, 7, 20));
    PlanSpedContribuicoes(0);
    EXPECT_FALSE(QFile::exists(arquivo));
    PlanSpedContribuicoes(0);

    EXPECT_EQ(propostos, QStringList({"Sped_Contrib_11222333000181_2011_07.html",
                                      "Sped_Contrib_11222333000181_2011_07.html"}));
    EXPECT_TRUE(enviados_.isEmpty());
    const QStringList doc = LeArquivo(arquivo);
    EXPECT_GT(Bloco(doc, "Totais por CST").size(), 4);
    EXPECT_TRUE(doc.contains(Resumo("Total Receitas", "2930,00")));
}

// F6 on the head office's fiscal-files screen: the notes report and the sheet of the month before last,
// and no EFD-Contribuições file.
TEST_F(ConferenciaSpedContribBanco, F6DaMatrizFazRelatorioEConferenciaSemOArquivoDaEFD) {
    DataHoraServidor = QDateTime(QDate(2011, 9, 10), QTime(9, 0));
    Mes(QDate(2011, 7, 1));
    const QString ini = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
    QDir().mkpath(QFileInfo(ini).absolutePath());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Mensal]\nMatriz=11.222.333/0001-81\n");
    }
    QStringList relatorios;
    const auto envioAnterior = TfrmRES::EnviaArquivoAutomatico();
    TfrmRES::EnviaArquivoAutomatico() = [&relatorios](const QString& a) {
        relatorios << QFileInfo(a).fileName();
        return true;
    };

    CadeiaMensalAF(2);

    TfrmRES::EnviaArquivoAutomatico() = envioAnterior;
    QFile::remove(ini);
    EXPECT_EQ(relatorios, QStringList{"Relatorio_Doc_Fiscal_11222333000181_2011_07.xlsx"});
    ASSERT_EQ(enviados_.size(), 1);
    EXPECT_EQ(QFileInfo(enviados_[0]).fileName(), "Sped_Contrib_11222333000181_2011_07.html");
    EXPECT_TRUE(LeArquivo(enviados_[0]).contains(Resumo("Total Receitas", "2930,00")));
}

// Unattended, a refused upload of the sheet is a failure the monthly run hears of.
TEST_F(ConferenciaSpedContribBanco, EnvioRecusadoDaConferenciaEhFalha) {
    DataHoraServidor = QDateTime(QDate(2011, 8, 10), QTime(9, 0));
    Mes(QDate(2011, 7, 1));
    EnviaConferenciaSpedContrib() = [](const QString&) { return false; };
    const QString arquivo = plataforma::MapeiaCaminho(
        "c:\\tempzorb\\Arquivos_Automaticos\\Sped_Contrib_11222333000181_2011_07.html");
    EXPECT_EQ(PlanSpedContribuicoesAutomatica(1), "envio do arquivo " + arquivo + " falhou");
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// A sum that can't be read during the unattended monthly run opens no message (nobody would close it):
// the step answers it, the run logs it, goes on to the next step and records no date.
TEST_F(ConferenciaSpedContribBanco, SomaIlegivelNaExecucaoMensalRegistraESegue) {
    const EtapasMensais anteriores = EtapasMensalSpedc();
    QStringList passos;
    EtapasMensalSpedc() = {[&passos](int) {
                               passos << "notas";
                               return QString();
                           },
                           [&passos](int) {
                               passos << "conferencia";
                               try {
                                   ValorRelatorio("select sum(x) from tabela_que_nao_existe");
                               } catch (const AbortaSilencioso&) {
                                   return QStringLiteral("um valor do mês não pôde ser lido");
                               }
                               return QString();
                           },
                           [&passos](int) {
                               passos << "arquivo";
                               return QString();
                           }};
    const ResultadoMensal r = ExecutaMensalSpedc();
    EtapasMensalSpedc() = anteriores;
    EXPECT_FALSE(ExecucaoMensalEmCurso());
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_EQ(passos, QStringList({"notas", "conferencia", "arquivo"}));
    EXPECT_EQ(r.falhas,
              QStringList{"Planilha de conferência da EFD-Contribuições: um valor do mês não pôde ser lido"});
    // Outside the monthly run the same failure is told.
    Roteiro().EsperaMensagem("Não foi possível ler um valor do relatório.");
    EXPECT_THROW(ValorRelatorio("select sum(x) from tabela_que_nao_existe"), AbortaSilencioso);
}

} // namespace
