// The classes of CFOPs: sales, PIS/COFINS, IPI, returns, accounts, remittances and stocks.
#include "taxrules/cfop.h"

#include "core/varglobal.h"
#include "tests/support/interruptor_teste.h"
#include "tests/taxrules/cfop_apoio.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <set>

namespace {

// "1101, 1120-1122" as the set of its codes.
std::set<int> Lista(const char* texto) {
    std::set<int> cfops;
    for (const QString& parte : QString::fromLatin1(texto).split(u',', Qt::SkipEmptyParts)) {
        const QStringList faixa = parte.trimmed().split(u'-');
        const int de = faixa.first().toInt();
        const int ate = faixa.last().toInt();
        for (int c = de; c <= ate; ++c)
            cfops.insert(c);
    }
    return cfops;
}

// The predicate answers true exactly for the listed codes, over every four-digit CFOP.
void ConfereLista(const std::function<bool(int)>& predicado, const std::set<int>& lista) {
    for (int c = 1000; c <= 7999; ++c)
        EXPECT_EQ(predicado(c), lista.count(c) == 1) << c;
}

const char* const EscopoPisCofins =
    "1101, 1102, 1113, 1117, 1118, 1120-1122, 1124, 1125, 1200-1202, 1251-1257, 1401, 1403, 1410, 1411, "
    "2101, "
    "2102, 2113, 2117, 2118, 2120-2122, 2124, 2125, 2200-2202, 2251-2257, 2401, 2403, 2410, 2411, 3101, "
    "3102, "
    "3251, 3551, 5100-5106, 5109-5115, 5118-5120, 5122-5125, 5201, 5202, 5210, 5401-5403, 5405, 5410, 5411, "
    "5922, 5927, 5933, 6099-6115, 6118-6120, 6122-6125, 6201, 6202, 6210, 6401-6404, 6410, 6411, "
    "6922, 6933, 7201, 7202";

class CfopClasses : public BancoCfop {};

TEST(CfopListas, ListasFixas) {
    ConfereLista(TCfopClass::CFOP_Eh_Venda_ou_Transf,
                 Lista("1151, 1152, 2151, 2152, 5100-5102, 5113, 5150-5152, 6099-6102, 6113, 6150-6152"));
    ConfereLista(
        TCfopClass::CFOP_Inside_Ipi,
        Lista("5100-5123, 5126-5199, 6100-6123, 6126-6199, 5096-5099, 5401-5404, 5408, 5409, 5414, 5415, "
              "5917, 5922, 5927, 5928, 5949, 6096-6099, 6401-6404, 6408, 6409, 6414, 6415, 6917, 6922, "
              "6949"));
    ConfereLista(
        TCfopClass::Eh_Cfop_Devolucao,
        Lista("1201-1204, 1208, 1209, 1410, 1411, 1503-1506, 1553, 1660-1662, 1918, 1919, 2201-2204, "
              "2208, 2209, 2410, 2411, 2503-2506, 2553, 2660-2662, 2918, 2919, 3201, 3202, 3211, 3503, "
              "3553, 5201, 5202, 5208-5210, 5410-5413, 5503, 5553, 5555, 5556, 5660-5662, 5918, 5919, "
              "5921, 6201, 6202, 6208-6210, 6410-6413, 6503, 6553, 6555, 6556, 6660-6662, 6918, 6919, "
              "6921, 7201, 7202, 7210, 7211, 7553, 7556"));
    ConfereLista(TCfopClass::Eh_Cfop_Energia, Lista("1251-1257, 2251-2257, 3251"));
    ConfereLista(TCfopClass::Eh_Cfop_Ressarcimento_St, Lista("1603, 2603"));
    EXPECT_TRUE(TCfopClass::CFOP_Inside_Ipi(5152));
    // the processing charged to order goes back suspended (RIPI art. 43 VII), the TIPI's rate not taken
    EXPECT_FALSE(TCfopClass::CFOP_Inside_Ipi(5124));
    EXPECT_FALSE(TCfopClass::CFOP_Inside_Ipi(6125));
    EXPECT_TRUE(TCfopClass::CFOP_Inside_Ipi(5927));
    EXPECT_FALSE(TCfopClass::CFOP_Inside_Ipi(6927));
    EXPECT_FALSE(TCfopClass::CFOP_Inside_Ipi(7101));
}

TEST_F(CfopClasses, EscopoPisCofinsEEntregaFutura) {
    ConfereLista(TCfopClass::CFOP_Inside_Pis_Cofins, Lista(EscopoPisCofins));
    {
        InterruptorTeste regra("RegraPisCofinsEntregaFutura", CNPJTeste.left(8));
        std::set<int> comRegra = Lista(EscopoPisCofins);
        comRegra.merge(Lista("5116, 5117, 6116, 6117"));
        ConfereLista(TCfopClass::CFOP_Inside_Pis_Cofins, comRegra);
    }
    {
        // Another company's switch changes nothing here.
        InterruptorTeste regra("RegraPisCofinsEntregaFutura", "99888777000166");
        EXPECT_FALSE(TCfopClass::CFOP_Inside_Pis_Cofins(5116));
    }
}

TEST_F(CfopClasses, EscopoPisCofinsNaData) {
    const QDateTime antes(QDate(2007, 5, 31), QTime(23, 59));
    const QDateTime depois(QDate(2007, 6, 1), QTime(0, 0));
    for (int c : {5098, 5116, 5117, 6098, 6116, 6117}) {
        EXPECT_TRUE(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, antes)) << c;
        EXPECT_FALSE(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, depois)) << c;
    }
    for (int c : {5922, 6922}) {
        EXPECT_FALSE(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, antes)) << c;
        EXPECT_TRUE(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, depois)) << c;
    }
    for (int c : {5102, 1102, 5949, 5933}) {
        EXPECT_EQ(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, antes), TCfopClass::CFOP_Inside_Pis_Cofins(c))
            << c;
        EXPECT_EQ(TCfopClass::CFOP_Inside_Pis_Cofins_Data(c, depois), TCfopClass::CFOP_Inside_Pis_Cofins(c))
            << c;
    }
    InterruptorTeste regra("RegraPisCofinsEntregaFutura", CNPJTeste);
    EXPECT_TRUE(TCfopClass::CFOP_Inside_Pis_Cofins_Data(5116, depois));
}

TEST(CfopListas, CstPisCofinsDoItem) {
    struct Caso {
        int cfop, quant, quant_ipc;
        const char* cst;
    };
    const Caso casos[] = {
        {5102, 10, 0, "01"},  {5102, 10, 4, "49"}, {5102, 10, 10, "06"}, {5102, 10, 12, "06"},
        {1102, 10, 10, "98"}, {1102, 10, 3, "56"}, {1102, 10, 0, "56"},  {1556, 1, 0, "70"},
        {2551, 1, 1, "70"},   {5949, 1, 0, "49"},  {1949, 1, 0, "98"},   {7102, 1, 0, "08"},
        {7101, 1, 1, "08"},   {5201, 1, 0, "49"},  {6933, 2, 0, "01"},   {3102, 2, 0, "56"},
        {5000, 1, 0, "49"},   {4999, 1, 0, "98"},  {5102, 10, -1, "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.cfop).arg(c.quant).arg(c.quant_ipc).toStdString());
        EXPECT_EQ(TCfopClass::CFOP_Cst_Pis_Cofins(c.cfop, c.quant, c.quant_ipc), c.cst);
    }
    // Goods sold by weight: the quantities keep their fractions.
    const struct {
        int cfop;
        double quant, quant_ipc;
        const char* cst;
    } fracionados[] = {
        {5102, 5, 2.5, "49"},   {5102, 2.5, 2.5, "06"}, {5102, 0.5, 0.25, "49"},
        {5102, 2.5, 0.4, "49"}, {5102, 2.4, 2.5, "06"}, {1102, 2.5, 2.4, "56"},
    };
    for (const auto& c : fracionados) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.cfop).arg(c.quant).arg(c.quant_ipc).toStdString());
        EXPECT_EQ(
            TCfopClass::CFOP_Cst_Pis_Cofins(c.cfop, Moeda::DeDouble(c.quant), Moeda::DeDouble(c.quant_ipc)),
            c.cst);
    }
    // The taxable list, exit by exit and entry by entry.
    const std::set<int> tributados = Lista(
        "1101, 1102, 1113, 1118, 1120-1122, 1124, 1125, 1201, 1202, 1401, 1403, 1410, 1411, 2101, 2102, "
        "2113, 2118, 2120-2122, 2124, 2125, 2201, 2202, 2401, 2403, 2410, 2411, 3101, 3102, 5101-5106, "
        "5111-5115, 5118-5120, 5122-5125, 5210, 5401-5403, 5405, 5922, 5933, 6101-6108, 6111-6115, "
        "6118-6120, 6122-6125, 6210, 6401-6404, 6922, 6933");
    // The exports and the sales with the end of export (to a trading company): no contribution (CST 08), as
    // their revenue is 0111's export column.
    const std::set<int> exportacoes = Lista("5501, 5502, 6501, 6502, 7101, 7102, 7105, 7106, 7127, 7501");
    for (int c = 1000; c <= 7999; ++c) {
        EXPECT_EQ(TCfopClass::Eh_Receita_Exportacao(c), exportacoes.count(c) > 0) << c;
        if (exportacoes.count(c)) {
            EXPECT_EQ(TCfopClass::CFOP_Cst_Pis_Cofins(c, 5, 0), "08") << c;
            continue;
        }
        if (c == 1551 || c == 2551 || c == 1556 || c == 2556) continue;
        // a purchase under drawback: PIS/PASEP-Importação and COFINS-Importação suspended (Lei 11.945/2009,
        // art. 12), 72 acquisition with suspension
        if (c == 3127) {
            EXPECT_EQ(TCfopClass::CFOP_Cst_Pis_Cofins(c, 5, 0), "72");
            continue;
        }
        const bool saida = c > 4999;
        const char* esperado = tributados.count(c) ? (saida ? "01" : "56") : (saida ? "49" : "98");
        EXPECT_EQ(TCfopClass::CFOP_Cst_Pis_Cofins(c, 5, 0), esperado) << c;
    }
}

TEST_F(CfopClasses, ContasDaNota) {
    struct Caso {
        int cfop;
        char onde, sinal;
        bool gera;
    };
    const Caso casos[] = {
        {6102, 'R', '+', true},  {2202, 'R', '-', true},  {6202, 'P', '-', true},  {5152, 'N', '?', false},
        {1000, 'P', '+', true},  {2100, 'P', '+', true},  {3127, 'P', '+', true},  {1252, 'P', '+', true},
        {2556, 'P', '+', true},  {1933, 'P', '+', true},  {1211, 'R', '-', true},  {3553, 'R', '-', true},
        {5000, 'R', '+', true},  {5100, 'R', '+', true},  {6100, 'R', '+', true},  {7100, 'R', '+', true},
        {6099, 'R', '+', true},  {7127, 'R', '+', true},  {5405, 'R', '+', true},  {6922, 'R', '+', true},
        {5116, 'N', '?', false}, {5121, 'N', '?', false}, {5211, 'P', '-', true},  {7556, 'P', '-', true},
        {1200, 'N', '?', false}, {5949, 'N', '?', false}, {1949, 'N', '?', false}, {1123, 'N', '?', false},
        {1603, 'N', '?', false}, {2603, 'N', '?', false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfop);
        QChar onde = u'?', sinal = u'?';
        EXPECT_EQ(TCfopClass::ChecaSeGeraFinanceiro(c.cfop, 0, onde, sinal), c.gera);
        EXPECT_EQ(onde, QChar(c.onde));
        EXPECT_EQ(sinal, QChar(c.sinal));
    }
    UsaFinanceiro = u'N';
    QChar onde = u'?', sinal = u'?';
    EXPECT_FALSE(TCfopClass::ChecaSeGeraFinanceiro(6102, 217, onde, sinal));
    EXPECT_EQ(onde, u'?');
    EXPECT_EQ(sinal, u'?');
}

struct Remessa {
    const char* tipo;
    char rem, novo;
};

Remessa TipoRemessa(int cfop, int CT) {
    QString tipo = QStringLiteral("lixo");
    QChar rem = u'x', novo = u'x';
    TCfopClass::ChecaTipoRemessa(cfop, CT, tipo, rem, novo);
    static QByteArray guardado;
    guardado = tipo.toLatin1();
    return {guardado.constData(), char(rem.unicode()), char(novo.unicode())};
}

TEST_F(CfopClasses, TipoDeRemessa) {
    struct Grupo {
        const char* cfops;
        int CT;
        Remessa fora, dentro; // outside and inside the customer group
    };
    const Remessa nenhum{"", ' ', ' '};
    const Grupo grupos[] = {
        {"1900, 1902, 1903, 2900, 2902, 2903", 0, {"C", 'D', 'P'}, {"C", 'D', 'P'}},
        {"1901, 2901", 0, {"P", 'R', '?'}, {"P", 'R', '?'}},
        {"5900, 5902, 5903, 6900, 6902, 6903", 0, {"P", 'D', 'P'}, {"P", 'D', 'P'}},
        {"5901, 6901", 232, {"C", 'R', '?'}, {"C", 'R', '?'}},
        {"1554, 1906, 1907, 1909, 1913, 1914, 1916, 1918, 2554, 2906, 2907, 2909, 2913, 2914, 2916, 2918",
         0,
         {"R", 'D', 'P'},
         nenhum},
        {"1555, 1905, 1908, 1912, 1915, 1917, 2555, 2905, 2908, 2912, 2915, 2917",
         0,
         {"R", 'R', 'N'},
         nenhum},
        {"5554, 5905, 5908, 5912, 5914, 5915, 5917, 6554, 6905, 6908, 6912, 6914, 6915, 6917",
         207,
         {"R", 'R', 'N'},
         nenhum},
        {"5555, 5906, 5907, 5909, 5913, 5916, 5918, 6555, 6906, 6907, 6909, 6913, 6916, 6918",
         0,
         {"R", 'D', 'P'},
         nenhum},
        {"1949, 2949, 3949", 115, {"R", 'D', 'P'}, nenhum},
        {"1949, 2949, 3949", 116, {"R", 'D', 'P'}, nenhum},
        {"1949, 2949, 3949", 124, {"R", 'R', 'N'}, nenhum},
        {"1949, 2949, 3949", 119, nenhum, nenhum},
        {"5949, 6949, 7949", 208, {"R", 'R', 'N'}, nenhum},
        {"5949, 6949, 7949", 234, {"R", 'R', 'N'}, nenhum},
        {"5949, 6949, 7949", 244, {"R", 'D', 'P'}, nenhum},
        {"5949, 6949, 7949", 233, nenhum, nenhum},
        {"5102, 1102, 7915, 3901, 5904, 1910", 0, nenhum, nenhum},
    };
    const auto confere = [&](bool dentro) {
        for (const Grupo& g : grupos)
            for (int cfop : Lista(g.cfops)) {
                SCOPED_TRACE(QString("%1 CT %2 grupo %3").arg(cfop).arg(g.CT).arg(dentro).toStdString());
                const Remessa esperado = dentro ? g.dentro : g.fora;
                const Remessa r = TipoRemessa(cfop, g.CT);
                EXPECT_STREQ(r.tipo, esperado.tipo);
                EXPECT_EQ(r.rem, esperado.rem);
                EXPECT_EQ(r.novo, esperado.novo);
            }
    };
    confere(false);
    InterruptorTeste grupo("GrupoVesko", CNPJTeste.left(8));
    confere(true);
}

TEST(CfopListas, ContrapartidaDoProcesso) {
    struct Abertura {
        int cfop;
        const char* fechamentos;
    };
    const Abertura aberturas[] = {
        {1901, "5900, 5902, 5903"},
        {2901, "6900, 6902, 6903"},
        {5901, "1900, 1902, 1903"},
        {6901, "2900, 2902, 2903"},
        {1555, "5555"},
        {2555, "6555"},
        {1905, "5906, 5907"},
        {2905, "6906, 6907"},
        {1908, "5909"},
        {2908, "6909"},
        {1912, "5913"},
        {2912, "6913"},
        {1915, "5916"},
        {2915, "6916"},
        {1917, "5918"},
        {2917, "6918"},
        {1949, "5949"},
        {2949, "6949"},
        {3949, "7949"},
        {5554, "1554"},
        {6554, "2554"},
        {5905, "1906, 1907"},
        {6905, "2906, 2907"},
        {5908, "1909"},
        {6908, "2909"},
        {5912, "1913"},
        {6912, "2913"},
        {5914, "1914"},
        {6914, "2914"},
        {5915, "1916"},
        {6915, "2916"},
        {5917, "1918"},
        {6917, "2918"},
        {5949, "1949"},
        {6949, "2949"},
        {7949, "3949"},
    };
    std::set<int> abrem;
    for (const Abertura& a : aberturas) {
        SCOPED_TRACE(a.cfop);
        abrem.insert(a.cfop);
        std::set<int> aceitos = Lista(a.fechamentos);
        aceitos.insert(a.cfop);
        for (int c = 1000; c <= 7999; ++c)
            EXPECT_EQ(TCfopClass::ConfereCFOPDevolucao(a.cfop, c), aceitos.count(c) == 1) << c;
    }
    for (int c : {5102, 1916, 5900, 1554, 6102})
        EXPECT_FALSE(TCfopClass::ConfereCFOPDevolucao(c, c)) << c;
}

struct Movimento {
    const char* E;
    const char* S;
    bool custo;
};

Movimento Movimenta(int cfop, bool cancelamento, int CT) {
    static QByteArray e, s;
    QString movE = QStringLiteral("lixo"), movS = QStringLiteral("lixo");
    bool custo = !cancelamento;
    TCfopClass::Tipo_Movimento_nota(cfop, cancelamento, movE, movS, custo, CT);
    e = movE.toLatin1();
    s = movS.toLatin1();
    return {e.constData(), s.constData(), custo};
}

TEST_F(CfopClasses, EstoquesQueANotaMovimenta) {
    struct Grupo {
        const char* cfops;
        int CT;
        Movimento fora, dentro;
    };
    const Grupo grupos[] = {
        {"1111, 1113, 1118, 1120-1122, 1124, 1125, 1922, 2111, 2113, 2118, 2120-2122, 2124, 2125, 2922, "
         "5097, "
         "5111-5114, 5118-5120, 5122-5125, 5922, 5929, 5933, 6096, 6097, 6111-6114, 6118-6120, 6122-6125, "
         "6922, "
         "6929, 6933, 1603, 2603, 5603, 6603",
         0,
         {"", "", false},
         {"", "", false}},
        {"1906, 1907, 1909, 2906, 2907, 2909", 0, {"E", "IC", true}, {"E", "", true}},
        // Returns keep the cost they left with.
        {"1554, 1913, 1914, 1916, 1918, 2554, 2913, 2914, 2916, 2918",
         0,
         {"E", "IC", false},
         {"E", "", false}},
        {"1555, 1905, 1908, 1912, 1915, 1917, 2555, 2905, 2908, 2912, 2915, 2917",
         0,
         {"IP", "", false},
         {"E", "", true}},
        {"1900, 1902, 1903, 2900, 2902, 2903", 0, {"E", "IC", true}, {"E", "IC", true}},
        {"1901, 2901", 0, {"IP", "", false}, {"IP", "", false}},
        {"1949, 2949, 3949", 115, {"E", "IC", false}, {"E", "", false}},
        {"1949, 2949, 3949", 116, {"E", "IC", false}, {"E", "", false}},
        {"1949, 2949, 3949", 124, {"IP", "", false}, {"E", "", true}},
        {"1949, 2949, 3949", 119, {"E", "", true}, {"E", "", true}},
        {"5554, 5905, 5908, 5912, 5914, 5915, 5917, 6554, 6905, 6908, 6912, 6914, 6915, 6917",
         207,
         {"IC", "E", false},
         {"", "E", false}},
        {"5555, 5906, 5907, 5909, 5913, 5916, 5918, 6555, 6906, 6907, 6909, 6913, 6916, 6918",
         0,
         {"", "IP", false},
         {"", "E", false}},
        {"5900, 5902, 5903, 6900, 6902, 6903", 0, {"", "IP", false}, {"", "IP", false}},
        {"5901, 6901", 0, {"IC", "E", false}, {"IC", "E", false}},
        {"5904, 6904", 0, {"", "E", false}, {"", "E", false}},
        {"5949, 6949, 7949", 208, {"IC", "E", false}, {"", "E", false}},
        {"5949, 6949, 7949", 234, {"IC", "E", false}, {"", "E", false}},
        {"5949, 6949, 7949", 244, {"", "IP", false}, {"", "E", false}},
        {"5949, 6949, 7949", 233, {"", "E", false}, {"", "E", false}},
        // The direction's default.
        {"5102, 6102, 7102, 5001, 7915", 0, {"", "E", false}, {"", "E", false}},
        {"1102, 2102, 3102, 5000, 3915", 0, {"E", "", true}, {"E", "", true}},
        {"1201, 1202, 2201, 2202, 3201, 3202", 0, {"E", "", false}, {"E", "", false}},
    };
    const auto confere = [&](bool dentro) {
        for (const Grupo& g : grupos)
            for (int cfop : Lista(g.cfops)) {
                SCOPED_TRACE(QString("%1 CT %2 grupo %3").arg(cfop).arg(g.CT).arg(dentro).toStdString());
                const Movimento esperado = dentro ? g.dentro : g.fora;
                Movimento m = Movimenta(cfop, false, g.CT);
                EXPECT_STREQ(m.E, esperado.E);
                EXPECT_STREQ(m.S, esperado.S);
                EXPECT_EQ(m.custo, esperado.custo);
                // Cancelling swaps the sides and never recomputes the cost.
                m = Movimenta(cfop, true, g.CT);
                EXPECT_STREQ(m.E, esperado.S);
                EXPECT_STREQ(m.S, esperado.E);
                EXPECT_FALSE(m.custo);
            }
    };
    confere(false);
    InterruptorTeste grupo("GrupoVesko", CNPJTeste);
    confere(true);
}

TEST(CfopListas, CfopsDeFaturamento) {
    const QString interno = "5100,5101,5102,5103,5104,5105,5106,5109,5110,5111,5112,5113,5114,5115,5118,5119,"
                            "5120,5122,5123,5124,5125,5401,5402,5403,5405,5922,5933,";
    const QString fora = "6100,6101,6102,6103,6104,6105,6106,6107,6108,6109,6110,6111,6112,6113,6114,6115,"
                         "6118,6119,6120,6122,6123,6124,6125,6401,6402,6403,6404,6922,6933,";
    const auto fecha = [](QString s) {
        s.chop(1);
        return s + u' ';
    };
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(false, false, true, false, false, false, false),
              "7100,7101,7102,7105,7106,7107 ");
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(false, false, false, false, false, false, true), QString());
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(true, false, false, false, false, false, false),
              fecha(interno));
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(true, true, false, false, false, false, true),
              fecha(interno + "5116,5117," + fora + "6116,6117,"));
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(true, true, true, true, true, true, false),
              fecha(interno + fora + "7100,7101,7102,7105,7106,7107," +
                    "1200,1201,1202,1203,1204,1410,1411," + "2200,2201,2202,2203,2204,2410,2411," +
                    "3200,3201,3202,"));
    EXPECT_EQ(TCfopClass::Cfops_So_Faturamento(false, false, false, false, true, true, false),
              "2200,2201,2202,2203,2204,2410,2411,3200,3201,3202 ");
}

} // namespace
