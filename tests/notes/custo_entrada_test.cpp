// The unit cost of an entered item: charges of the note, ICMS and PIS/COFINS credits, IPI without
// credit, by CFOP, state and the company's regime.
#include "notes/custo_entrada.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"

namespace {

class CustoEntrada : public BancoValores {
protected:
    void SetUp() override {
        BancoValores::SetUp();
        Material("TVNB", "8471.30.12");
    }
    static void Regime(const char* r) {
        ExecutaTeste(QStringLiteral("update config set real_presumido='%1'").arg(QLatin1String(r)));
    }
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
    } casos[] = {
        {"crédito de ICMS", "SP", 1102, "P", "", 0, 82},
        {"real de outro estado", "SP", 1102, "R", "", 0, 72.75},
        {"real do Amazonas", "AM", 1102, "R", "", 0, 76.40},
        {"real com CFOP sem crédito de PIS/COFINS", "SP", 1152, "R", "", 0, 82},
        {"real com 1556 sem crédito de PIS/COFINS", "SP", 1556, "R", "", 0, 100},
        {"1101 mantém o ICMS", "SP", 1101, "P", "", 0, 100},
        {"importação soma o ICMS", "EX", 3101, "R", "", 0, 118},
        {"3102 nem soma nem tira", "EX", 3102, "R", "not_vipi=50", 50, 100},
        {"nota sem ICMS não credita", "SP", 1102, "P", "not_v_icms=0", 0, 100},
        {"IPI sem crédito", "SP", 1556, "P", "not_vipi=50", 50, 105},
        {"IPI de CFOP com crédito", "SP", 1101, "P", "not_vipi=50", 50, 100},
        {"IPI do item sem IPI na nota", "SP", 1556, "P", "not_vipi=0", 50, 100},
        {"frete de 5 %", "SP", 1556, "P", "not_frete=50", 0, 105},
        {"encargos menos desconto", "SP", 1556, "P",
         "not_frete=30,not_seguro=20,not_d_extra=10,not_desconto=10", 0, 105},
        {"seguro nulo não anula o frete", "SP", 1556, "P", "not_frete=50,not_seguro=null", 0, 105},
        {"ST, ST paga e despesas por unidade", "SP", 1556, "P", "", 0, 100 + 3 + 2 + 1, 30, "20", 10},
        {"PIS/COFINS sobre preço e encargos", "SP", 1949, "R", "not_frete=50", 0, 105 - 105 * 0.0925},
        {"nota sem total de produtos", "SP", 1556, "P", "not_vp=0,not_frete=50", 0, 100},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++id;
        Regime(c.regime);
        Nota(id, QDateTime(QDate(2024, 3, 10), QTime(9, 0)), QString::fromLatin1(c.uf),
             QStringLiteral("not_es='E',not_vp=1000,not_v_icms=180,not_vipi=0,not_frete=0,not_seguro=0,"
                            "not_d_extra=0,not_desconto=0"));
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
                                   .despesa = c.despesa});
        EXPECT_NEAR(CustoUnitarioItemEntrada(item), c.esperado, 1e-9);
    }
}

TEST_F(CustoEntrada, ItemZeroOuInexistente) {
    EXPECT_EQ(CustoUnitarioItemEntrada(0), 0);
    EXPECT_EQ(CustoUnitarioItemEntrada(987654), 0);
}

} // namespace
