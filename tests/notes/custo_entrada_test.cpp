// The unit cost of an entered item: charges of the note, ICMS and PIS/COFINS credits, IPI without
// credit, by CFOP, state and the company's regime.
#include "stock/custo_entrada.h"
#include "taxrules/piscofins_itens.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"

namespace {

class CustoEntrada : public BancoValores {
protected:
    void SetUp() override {
        BancoValores::SetUp();
        Material("TVNB", "8471.30.12");
    }
    // The Regime de Apuração, with the PIS/COFINS regime of every year that goes with it (the Lucro
    // Presumido's cumulative).
    static void Regime(const char* r) {
        ExecutaTeste(QStringLiteral("update config set real_presumido='%1'").arg(QLatin1String(r)));
        RegimeContribuicoesTeste::Grava({QStringLiteral("2000:") + (r[0] == 'R' ? u'N' : u'S')});
    }

    const RegimeContribuicoesTeste anos_;
};

TEST_F(CustoEntrada, CustoPorCfopEstadoERegime) {
    const struct {
        const char* caso;
        const char* uf;
        int cfop;
        const char* regime;
        const char* nota; // extra assignments of the note
        double vipi;
        double esperado;
        double vicmsSt = 0;
        const char* stPago = "null";
        double despesa = 0;
        QDate dia = QDate(2024, 3, 10);
        const char* vicms = "180"; // the item's ICMS as the note states it
    } casos[] = {
        {"crédito de ICMS", "SP", 1102, "P", "", 0, 82},
        // From 01/05/2023 the PIS/COFINS credit base leaves out the ICMS charged (Lei 14.592/2023): 1,65 %
        // and 7,6 % of 820,00 are 13,53 and 62,32, 7,585 a unit.
        {"real de outro estado", "SP", 1102, "R", "", 0, 100 - 18 - 7.585},
        // Before: 9,25 % of 1.000,00.
        {"real antes de maio de 2023", "SP", 1102, "R", "", 0, 72.75, 0, "null", 0, QDate(2023, 4, 30)},
        // From the Manaus free zone 1 % and 4,6 % (Lei 10.637/2002, art. 3º, § 12): 8,20 + 37,72 on 820,00.
        {"real do Amazonas", "AM", 1102, "R", "", 0, 100 - 18 - 4.592},
        {"real com CFOP sem crédito de PIS/COFINS", "SP", 1152, "R", "", 0, 82},
        // Use and consumption is entered without ICMS credit (LC 87/1996, art. 33, I) and written CST 70.
        {"real com 1556 sem crédito de PIS/COFINS", "SP", 1556, "R", "", 0, 100, 0, "null", 0, {}, "0"},
        // The EFD-Contribuições writes these CST 98 without credit (it took 7,585 a unit off: 92,415).
        {"1116 sem crédito de PIS/COFINS", "SP", 1116, "R", "not_v_icms=0", 0, 100, 0, "null", 0, {}, "0"},
        {"1923 sem crédito de PIS/COFINS", "SP", 1923, "R", "not_v_icms=0", 0, 100, 0, "null", 0, {}, "0"},
        {"1653 sem crédito de PIS/COFINS", "SP", 1653, "R", "not_v_icms=0", 0, 100, 0, "null", 0, {}, "0"},
        // Goods to industrialise give their ICMS as credit too (1101 kept it in the cost).
        {"1101 credita o ICMS", "SP", 1101, "P", "", 0, 82},
        // An import's ICMS, paid apart from the price, stays out of the cost where the apportionment credits
        // it (3101 and 3551 added it: 118); a note that states no ICMS credit puts it in.
        {"importação para industrializar", "EX", 3101, "R", "", 0, 100},
        {"importação de ativo pelo CIAP", "EX", 3551, "P", "", 0, 100},
        {"importação para uso e consumo sem crédito", "EX", 3556, "P", "not_v_icms=0", 0, 118},
        {"3102 nem soma nem tira", "EX", 3102, "R", "not_vipi=50", 50, 100},
        {"nota sem ICMS não credita", "SP", 1102, "P", "not_v_icms=0", 0, 100},
        {"IPI sem crédito", "SP", 1556, "P", "not_vipi=50", 50, 105, 0, "null", 0, {}, "0"},
        {"IPI de CFOP com crédito", "SP", 1101, "P", "not_vipi=50", 50, 82},
        {"IPI do item sem IPI na nota", "SP", 1556, "P", "not_vipi=0", 50, 100, 0, "null", 0, {}, "0"},
        {"frete de 5 %", "SP", 1556, "P", "not_frete=50", 0, 105, 0, "null", 0, {}, "0"},
        {"encargos menos desconto",
         "SP",
         1556,
         "P",
         "not_frete=30,not_seguro=20,not_d_extra=10,not_desconto=10",
         0,
         105,
         0,
         "null",
         0,
         {},
         "0"},
        {"seguro nulo não anula o frete",
         "SP",
         1556,
         "P",
         "not_frete=50,not_seguro=null",
         0,
         105,
         0,
         "null",
         0,
         {},
         "0"},
        {"ST, ST paga e despesas por unidade",
         "SP",
         1556,
         "P",
         "",
         0,
         100 + 3 + 2 + 1,
         30,
         "20",
         10,
         {},
         "0"},
        // 1949 is written CST 98 without PIS/COFINS credit, and the apportionment credits the ICMS its note
        // states: 100,00 + 5,00 of freight - 18,00 (it kept the ICMS and took 8,0475 of PIS/COFINS: 96,9525).
        {"1949 só credita o ICMS", "SP", 1949, "R", "not_frete=50", 0, 87},
        {"nota sem total de produtos",
         "SP",
         1556,
         "P",
         "not_vp=0,not_frete=50",
         0,
         100,
         0,
         "null",
         0,
         {},
         "0"},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++id;
        Regime(c.regime);
        Nota(id, QDateTime(c.dia.isValid() ? c.dia : QDate(2024, 3, 10), QTime(9, 0)),
             QString::fromLatin1(c.uf),
             QStringLiteral("not_es='E',not_tipo='C',not_vp=1000,not_v_icms=180,not_vipi=0,not_frete=0,"
                            "not_seguro=0,not_d_extra=0,not_desconto=0"));
        if (*c.nota) AlteraNota(id, QString::fromLatin1(c.nota));
        const int item = Item(id, {.mat = "TVNB",
                                   .quant = 10,
                                   .prven = 100,
                                   .cfop = c.cfop,
                                   .icms = 18,
                                   .bcIcms = 1000,
                                   .vipi = c.vipi,
                                   .vicmsSt = c.vicmsSt,
                                   .stPago = QString::fromLatin1(c.stPago),
                                   .despesa = c.despesa,
                                   .vicms = QString::fromLatin1(c.vicms)});
        // The PIS/COFINS the books write for the item, as the program writes them when the note is saved.
        TdmoB::Define_Pis_Cof_NF(id);
        EXPECT_NEAR(CustoUnitarioItemEntrada(item), c.esperado, 1e-9);
    }
}

// A non-cumulative industry's 10 kg of copper at 52,00/kg from another state with 7 % of ICMS: the ICMS
// credit (3,64 a kilo) and the PIS/COFINS credits the EFD-Contribuições writes, 1,65 and 7,6 % of 520,00 -
// 36,40 = 483,60 in cents (7,98 + 36,75: 4,473 a kilo), leave 43,887. Before 01/05/2023 the credit base
// kept the ICMS: 8,58 + 39,52 on 520,00, 52,00 - 3,64 - 4,81 = 43,55. A company that does not
// industrialise adds the IPI it can't take.
TEST_F(CustoEntrada, CobreDeIndustriaNaoCumulativa) {
    Regime("R");
    const QVariant antes = ValorTeste("select pro_industrial from config");
    const struct {
        QDate dia;
        const char* industrial;
        double vipi;
        double esperado;
    } casos[] = {
        {QDate(2024, 3, 10), "S", 0, 52 - 3.64 - 4.473},
        {QDate(2023, 4, 30), "S", 0, 43.55},
        {QDate(2024, 3, 10), "S", 26, 52 - 3.64 - 4.473},
        {QDate(2024, 3, 10), "N", 26, 52 - 3.64 - 4.473 + 2.6},
    };
    int id = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(id);
        ExecutaTeste(
            QStringLiteral("update config set pro_industrial='%1'").arg(QLatin1String(c.industrial)));
        Nota(++id, QDateTime(c.dia, QTime(9, 0)), QStringLiteral("SP"),
             QStringLiteral("not_es='E',not_tipo='C',not_vp=520,not_v_icms=36.4,not_vipi=%1,not_frete=0,"
                            "not_seguro=0,not_d_extra=0,not_desconto=0")
                 .arg(c.vipi));
        const int item = Item(id, {.mat = "TVNB",
                                   .quant = 10,
                                   .prven = 52,
                                   .cfop = 2101,
                                   .icms = 7,
                                   .bcIcms = 520,
                                   .vipi = c.vipi,
                                   .vicms = "36.4"});
        TdmoB::Define_Pis_Cof_NF(id);
        EXPECT_NEAR(CustoUnitarioItemEntrada(item), c.esperado, 1e-9);
    }
    ExecutaTeste(antes.isNull()
                     ? QStringLiteral("update config set pro_industrial=null")
                     : QStringLiteral("update config set pro_industrial='%1'").arg(antes.toString()));
}

// 1.000,00 of imported copper to industrialise at 18 %: the base grosses the ICMS in (1.000,00 / 0,82 =
// 1.219,51, ICMS 219,51) and the credit takes it back out: the kilo costs 1.000,00 (it was 1.219,51).
TEST_F(CustoEntrada, CobreImportadoSemOIcmsRecuperavel) {
    Regime("R");
    Nota(40, QDateTime(QDate(2024, 3, 10), QTime(9, 0)), QStringLiteral("EX"),
         QStringLiteral("not_es='E',not_vp=1000,not_bc_icms=1219.51,not_v_icms=219.51,not_vipi=0,not_frete=0,"
                        "not_seguro=0,not_d_extra=0,not_desconto=0"));
    const int item = Item(40, {.mat = "TVNB",
                               .quant = 1,
                               .prven = 1000,
                               .cfop = 3101,
                               .icms = 18,
                               .bcIcms = 1219.51,
                               .vicms = "219.51"});
    EXPECT_NEAR(CustoUnitarioItemEntrada(item), 1000, 1e-9);
}

// A Lucro Real company under the cumulative switch gets CST 70 and no PIS/COFINS credit on its purchases:
// 10 × 100,00 at 18 % on 1102 costs 82,00 (the credits were taken: 72,75 before 01/05/2023).
TEST_F(CustoEntrada, RegraCumulativaSemCreditoDePisCofins) {
    Regime("R");
    const InterruptorTeste cumulativo(QStringLiteral("RegraPisCofinsCumulativo"), CNPJValores);
    int id = 200;
    for (const QDate dia : {QDate(2023, 4, 30), QDate(2024, 3, 10)}) {
        SCOPED_TRACE(dia.toString(Qt::ISODate).toStdString());
        Nota(++id, QDateTime(dia, QTime(9, 0)), QStringLiteral("SP"),
             QStringLiteral("not_es='E',not_tipo='C',not_vp=1000,not_v_icms=180,not_vipi=0,not_frete=0,"
                            "not_seguro=0,not_d_extra=0,not_desconto=0"));
        const int item = Item(id, {.mat = "TVNB",
                                   .quant = 10,
                                   .prven = 100,
                                   .cfop = 1102,
                                   .icms = 18,
                                   .bcIcms = 1000,
                                   .vicms = "180"});
        TdmoB::Define_Pis_Cof_NF(id);
        EXPECT_NEAR(CustoUnitarioItemEntrada(item), 82, 1e-9);
    }
}

TEST_F(CustoEntrada, ItemZeroOuInexistente) {
    EXPECT_EQ(CustoUnitarioItemEntrada(0), 0);
    EXPECT_EQ(CustoUnitarioItemEntrada(987654), 0);
}

} // namespace
