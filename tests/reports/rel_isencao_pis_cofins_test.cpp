// PIS/COFINS exemption listings: the exempt value of each item against its value and COFINS base, the
// reseller rule, entries and exits totals, coupons, and the twin on the what-if quantities.
#include "reports/rel_isencao_pis_cofins.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class RelIsencao : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31200, 31299);
        ExecutaTeste("delete from item_ecf where cf_id between 31200 and 31299");
        ExecutaTeste("delete from ecf where cf_id between 31200 and 31299");
        for (const auto& [id, revenda] : {std::pair{31200, "N"}, std::pair{31201, "S"}})
            if (ValorTeste(QStringLiteral("select count(*) from cliente where p_id=%1").arg(id)).toInt() == 0)
                ExecutaTeste(
                    QStringLiteral("insert into cliente(p_id,p_nome,cli_distribuidor)values(%1,'C%1','%2')")
                        .arg(id)
                        .arg(QLatin1String(revenda)));
        if (ValorTeste("select count(*) from ecf_equip where num_equip=31").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31,'ECF31')");
        Material("ISPC", "8471.30.12", "NOTEBOOK ISENTO", "S");
        ExecutaTeste("update materiais set mat_msg_nf='LEI 11196' where mat_id='ISPC'");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    // A note of one item with its exempt quantities (stored and what-if) and its PIS/COFINS columns.
    static void NotaItem(int id, int cfop, int cliente, double quant, double prven, double vp, double frete,
                         double isentos, double isentosSimulado, double cofBc, double pisAliq = 0.65,
                         double cofAliq = 3) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2017, 3, 10), QTime(10, 0)),
              .es = cfop > 4999 ? "S" : "E",
              .vp = vp,
              .frete = frete,
              .fis_cfop = cfop});
        ExecutaTeste(QStringLiteral("update notas set p_id=%1,cf_nome='C%1',not_desconto=0 where not_id=%2")
                         .arg(cliente)
                         .arg(id));
        Item(id, {.mat = "ISPC", .quant = quant, .prven = prven, .cfop = cfop});
        ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=%1,itn_ipc_quant_simulado=%2,cof_bc=%3,"
                                    "pis_aliq=%4,cof_aliq=%5 where not_id=%6")
                         .arg(isentos)
                         .arg(isentosSimulado)
                         .arg(NumeroSQL(cofBc), NumeroSQL(pisAliq), NumeroSQL(cofAliq))
                         .arg(id));
    }

    static QString Linha(const QStringList& l, const QString& inicio) {
        return l.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(inicio)))
            .value(0);
    }
};

TEST_F(RelIsencao, ValorIsentoBaseDiferencaRevendaETotais) {
    // 4 units at 1000,00, 2 exempt, freight 100,00 on 4000,00: exempt 2000,00 + 50,00.
    NotaItem(31201, 5102, 31200, 4, 1000, 4000, 100, 2, 0, 2050);
    // A reseller's purchase: nothing exempt whatever was stored.
    NotaItem(31202, 6102, 31201, 1, 500, 500, 0, 1, 0, 500);
    // A sale return: an entry.
    NotaItem(31203, 1202, 31200, 1, 300, 300, 0, 1, 0, 0, 0);
    // Outside the CFOPs.
    NotaItem(31204, 5949, 31200, 1, 900, 900, 0, 1, 0, 0);
    ExecutaTeste(
        "insert into ecf(cf_id,cf_coo,cf_dh,num_equip,p_id,cf_valor)values(31201,77,'2017-03-11 10:00:00',"
        "31,31201,200)");
    ExecutaTeste(
        "insert into ecf(cf_id,cf_coo,cf_dh,num_equip,cf_valor)values(31202,78,'2017-03-11 11:00:00',31,"
        "100)");
    ExecutaTeste(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_ipc_quant)values(31201,31201,"
        "'ISPC',2,100,2)");
    ExecutaTeste(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_ipc_quant)values(31202,31202,"
        "'ISPC',1,100,0)");

    RespondePeriodo(QDate(2017, 3, 1), QDate(2017, 3, 31));
    DataHoraServidor = QDateTime(QDate(2017, 4, 5), QTime(9, 0));
    RelIsencaoPisCofins();
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2017, 3, 6));

    const QString venda = Linha(listagem, "    31201 10/03/2017 5.102  ");
    ASSERT_FALSE(venda.isEmpty()) << listagem.join(u'\n').toStdString();
    EXPECT_EQ(venda.mid(28, 21), QString(16, u' ') + "ISPC ");
    EXPECT_EQ(venda.mid(101, 4), "SP  ");
    EXPECT_EQ(venda.mid(117, 8), "     4  ");
    EXPECT_EQ(venda.mid(125, 15), "      1000,0000");
    EXPECT_EQ(venda.mid(141, 13), "       100,00");
    EXPECT_EQ(venda.mid(155, 13), "      4100,00");
    EXPECT_EQ(venda.mid(170, 6), "     2");
    EXPECT_EQ(venda.mid(178, 13), "      2050,00");
    EXPECT_EQ(venda.mid(191, 13), "      2050,00");
    EXPECT_EQ(venda.mid(205, 13), "         0,00");
    EXPECT_EQ(venda.mid(219), QString(8, u' ') + "000 SIM " + "C31200" + QString(24, u' ') + " LEI 11196");

    const QString revenda = Linha(listagem, "    31202 10/03/2017 6.102  ");
    EXPECT_EQ(revenda.mid(170, 6), "     0");
    EXPECT_EQ(revenda.mid(178, 13), "         0,00");
    EXPECT_EQ(revenda.mid(219, 8), " REVEND ");
    // The return's rate is 0: no base, the whole value is a difference.
    const QString devolucao = Linha(listagem, "    31203 10/03/2017 1.202  ");
    EXPECT_EQ(devolucao.mid(191, 13), "         0,00");
    EXPECT_EQ(devolucao.mid(205, 13), "         0,00");
    EXPECT_TRUE(Linha(listagem, "    31204 ").isEmpty());

    // Coupons, also the one without a customer; the reseller keeps its quantity on this unit.
    const QString cupom = Linha(listagem, "       77 11/03/2017 5.102  ");
    ASSERT_FALSE(cupom.isEmpty());
    EXPECT_EQ(cupom.mid(101, 4), "SP  ");
    EXPECT_EQ(cupom.mid(125, 15), "         100,00");
    EXPECT_EQ(cupom.mid(141, 27), QString(21, u' ') + "200,00");
    EXPECT_EQ(cupom.mid(170, 6), "     2");
    EXPECT_EQ(cupom.mid(178, 13), "       200,00");
    EXPECT_EQ(cupom.mid(191), QString(40, u' ') + "SIM CUPOM" + QString(26, u' ') + "LEI 11196");
    EXPECT_FALSE(Linha(listagem, "       78 11/03/2017").isEmpty());

    EXPECT_EQ(listagem.value(listagem.size() - 2), QString(138, u' ') + "Total Entrada:   " +
                                                       "       300,00" + QString(10, u' ') + "       300,00");
    // Exits 4100 + 500 and coupons 200 + 100; exempt 2050 and 200.
    EXPECT_EQ(listagem.last(),
              QString(140, u' ') + "Total Saída:   " + "      4900,00" + QString(10, u' ') + "      2250,00");
}

// Goods sold by weight keep the fractions of their exempt quantity: 2,5 of 5 kg exempts 2,5 kg, on a note
// and on a coupon alike, never 3 nor 2.
TEST_F(RelIsencao, QuantidadeIsentaFracionadaIsentaSoAFracao) {
    NotaItem(31220, 5102, 31200, 5, 100, 500, 0, 2.5, 0, 250);
    ExecutaTeste(
        "insert into ecf(cf_id,cf_coo,cf_dh,num_equip,cf_valor)values(31220,79,'2017-03-11 12:00:00',31,"
        "50)");
    ExecutaTeste(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_ipc_quant)values(31220,31220,"
        "'ISPC',5,10,2.5)");
    const QStringList l = MontaRelIsencaoPisCofins(QDate(2017, 3, 1), QDate(2017, 3, 31), false);
    const QString venda = Linha(l, "    31220 10/03/2017 5.102  ");
    ASSERT_FALSE(venda.isEmpty()) << l.join(u'\n').toStdString();
    EXPECT_EQ(venda.mid(170, 6), "   2,5");
    EXPECT_EQ(venda.mid(178, 13), "       250,00");
    EXPECT_EQ(venda.mid(205, 13), "         0,00");
    const QString cupom = Linha(l, "       79 11/03/2017 5.102  ");
    ASSERT_FALSE(cupom.isEmpty());
    EXPECT_EQ(cupom.mid(170, 6), "   2,5");
    EXPECT_EQ(cupom.mid(178, 13), "        25,00");
}

TEST_F(RelIsencao, SimuladoLeAsQuantidadesHipoteticasSoNoPeriodoDaSuspensao) {
    NotaItem(31210, 5102, 31200, 4, 1000, 4000, 0, 0, 3, 3000, 0, 3);
    const QString linha =
        Linha(MontaRelIsencaoPisCofins(QDate(2017, 3, 1), QDate(2017, 3, 31), true), "    31210 ");
    EXPECT_EQ(linha.mid(170, 6), "     3");
    EXPECT_EQ(linha.mid(178, 13), "      3000,00");
    // The COFINS rate decides the base in the twin (the PIS rate is 0 here).
    EXPECT_EQ(linha.mid(191, 13), "      3000,00");
    EXPECT_EQ(linha.mid(205, 13), "     -2000,00");

    struct Caso {
        QDate inicio, fim;
    };
    for (const Caso& c :
         {Caso{QDate(2015, 12, 31), QDate(2016, 1, 31)}, Caso{QDate(2018, 5, 1), QDate(2018, 6, 1)}}) {
        RespostaDialogo r;
        r.confirmado = true;
        r.data1 = QDateTime(c.inicio, QTime(0, 0));
        r.data2 = QDateTime(c.fim, QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r);
        Roteiro().EsperaMensagem("Período inválido.");
        RelIsencaoPisCofinsSimulado();
        EXPECT_TRUE(listagem.isEmpty());
    }
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    RelIsencaoPisCofins();
    EXPECT_TRUE(listagem.isEmpty());
}

} // namespace
