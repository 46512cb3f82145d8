// The ICMS rate a note item starts with, by the company's and the partner's state, the operation, the
// CST, the product and the note's date; and the internal rate for substitution.
#include "core/varglobal.h"
#include "notes/aliquota_item.h"
#include "taxrules/aliquotas_icms.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

namespace {

class AliquotaItem : public BancoValores {
protected:
    void SetUp() override {
        BancoValores::SetUp();
        Material("TV17", "8471.30.12", "17");
        Material("TVFF", "8471.30.12", "FF");
        Material("TVQUEIJO", "0406.90.90", "");
        // Codes the product screen wrote from the state's rules on the day it was saved, and one of its own.
        Material("TVQJ1800", "0406.90.90", "1800");
        Material("TV0700", "8471.30.12", "0700");
        Material("TV2050", "8471.30.12", "2050");
        // Goods Bahia's Lei 7.014/1996 art. 16 taxes by kind, named by their rule's code: rum (II, 25 %),
        // cigarettes (VII, 28 % from 10/03/2016).
        Material("TVRUM", "2208.40.00", "2500");
        Material("TVCIG", "2402.20.00", "2800");
    }
};

TEST_F(AliquotaItem, AliquotaPorEstadoOperacaoCstEData) {
    const struct {
        const char* caso;
        const char* empresa;
        const char* uf;
        const char* cst;
        int ct;
        const char* mat;
        QDate dataNota;
        double esperada;
        char incid = 'S';
        bool diferimento = false;
    } casos[] = {
        {"BA interna de 2024", "BA", "BA", "000", 203, "TV17", {2024, 2, 10}, 20.5},
        {"BA interna de 2023", "BA", "BA", "000", 203, "TV17", {2023, 3, 22}, 19},
        {"BA interna antes de 22/3/2023", "BA", "BA", "000", 203, "TV17", {2023, 3, 21}, 18},
        {"BA interna no dia 7/2/2024", "BA", "BA", "000", 203, "TV17", {2024, 2, 7}, 20.5},
        {"BA interna antes de 7/2/2024", "BA", "BA", "000", 203, "TV17", {2024, 2, 6}, 19},
        // Bahia's goods by kind take their own rate of the day: the rum went at the general 20,5 %.
        {"BA rum do art. 16, II", "BA", "BA", "000", 203, "TVRUM", {2024, 5, 21}, 25},
        {"BA rum do art. 16, II, em 2015", "BA", "BA", "000", 203, "TVRUM", {2015, 6, 1}, 25},
        {"BA cigarro do art. 16, VII", "BA", "BA", "000", 203, "TVCIG", {2024, 5, 21}, 28},
        {"BA cigarro no dia da Lei 13.461/2015", "BA", "BA", "000", 203, "TVCIG", {2016, 3, 10}, 28},
        {"BA rum para outro estado", "BA", "PE", "000", 203, "TVRUM", {2024, 5, 21}, 12},
        {"BA código de outra regra", "BA", "BA", "000", 203, "TV2050", {2023, 6, 1}, 19},
        {"BA mesma UF sem ICMS", "BA", "BA", "000", 245, "TV17", {2024, 2, 10}, 0},
        {"BA venda para SP", "BA", "SP", "000", 203, "TV17", {2024, 2, 10}, 12},
        {"BA importado para SP", "BA", "SP", "100", 203, "TV17", {2024, 2, 10}, 4},
        {"importado antes de 2013", "BA", "SP", "100", 203, "TV17", {2012, 12, 31}, 12},
        {"BA compra de SP", "BA", "SP", "000", 101, "TV17", {2024, 2, 10}, 7},
        {"BA compra de PE", "BA", "PE", "000", 101, "TV17", {2024, 2, 10}, 12},
        {"BA compra importada de SP", "BA", "SP", "200", 101, "TV17", {2024, 2, 10}, 4},
        {"BA 245 interestadual", "BA", "PE", "000", 245, "TV17", {2024, 2, 10}, 12},
        {"BA outra UF sem ICMS", "BA", "PE", "000", 209, "TV17", {2024, 2, 10}, 0},
        {"BA 119 de SP", "BA", "SP", "000", 119, "TV17", {2024, 2, 10}, 7},
        {"BA 119 de PE", "BA", "PE", "000", 119, "TV17", {2024, 2, 10}, 12},
        {"SE 119 de SP", "SE", "SP", "000", 119, "TV17", {2024, 2, 10}, 12},
        {"SE 119 importado", "SE", "SP", "100", 119, "TV17", {2024, 2, 10}, 4},
        {"SE 245 interestadual de SP", "SE", "SP", "000", 245, "TV17", {2024, 2, 10}, 7},
        {"SE interna do produto", "SE", "SE", "000", 203, "TV17", {2024, 2, 10}, 17},
        // A product without its own rate takes Sergipe's dated rate for its NCM (it went out at 7 %):
        // the computer's reduced load, the cheese's general rate on each side of its change.
        {"SE produto FF", "SE", "SE", "000", 203, "TVFF", {2024, 2, 10}, 12},
        {"SE produto FF antes de 2020", "SE", "SE", "000", 203, "TVFF", {2019, 12, 31}, 7},
        {"SE queijo sem código", "SE", "SE", "000", 203, "TVQUEIJO", {2024, 2, 10}, 19},
        // 19 % from 01/04/2023 (Lei 9.176/2023); this held 22 until 16/04.
        {"SE queijo no dia da mudança", "SE", "SE", "000", 203, "TVQUEIJO", {2023, 4, 1}, 19},
        {"SE queijo antes da mudança", "SE", "SE", "000", 203, "TVQUEIJO", {2023, 3, 31}, 22},
        {"SE queijo em 16/04/2023", "SE", "SE", "000", 203, "TVQUEIJO", {2023, 4, 16}, 19},
        {"SE queijo em 2022", "SE", "SE", "000", 203, "TVQUEIJO", {2022, 6, 1}, 18},
        {"SE produto inexistente", "SE", "SE", "000", 203, "TVXX", {2024, 2, 10}, 19},
        // A code the rules gave was the rate of its day, not the product's own: the sale takes its date's
        // (a product coded "1800" kept 18 % after the state's change to 19 %).
        {"SE código 1800 da regra depois da mudança", "SE", "SE", "000", 203, "TVQJ1800", {2023, 4, 1}, 19},
        {"SE código 1800 da regra nos 22 %", "SE", "SE", "000", 203, "TVQJ1800", {2023, 3, 31}, 22},
        {"SE código 1800 da regra em 2022", "SE", "SE", "000", 203, "TVQJ1800", {2022, 6, 1}, 18},
        {"SE código 0700 da carga reduzida de 2024", "SE", "SE", "000", 203, "TV0700", {2024, 2, 10}, 12},
        // a rate of its own stands, with its fractions (it was read as 20)
        {"SE código próprio 2050", "SE", "SE", "000", 203, "TV2050", {2024, 2, 10}, 20.5},
        {"SE 222 na mesma UF", "SE", "SE", "000", 222, "TV17", {2024, 2, 10}, 17},
        {"CST 060 sem ICMS", "SE", "SE", "060", 203, "TV17", {2024, 2, 10}, 0},
        {"CST 040", "BA", "SP", "040", 203, "TV17", {2024, 2, 10}, 0},
        // Tabela A's origin 8 (Ajuste SINIEF 15/2013): suspended and deferred bear no ICMS as any origin's;
        // its taxed goods go to another state at 4 % (Res. SF 13/2012, content over 40 %).
        {"CST 850 suspenso", "BA", "BA", "850", 203, "TV17", {2024, 2, 10}, 0},
        {"CST 851 diferido", "BA", "BA", "851", 203, "TV17", {2024, 2, 10}, 0},
        {"CST 051 diferido", "BA", "BA", "051", 203, "TV17", {2024, 2, 10}, 0},
        {"CST 841", "BA", "SP", "841", 203, "TV17", {2024, 2, 10}, 0},
        {"CST 800 para SP", "BA", "SP", "800", 203, "TV17", {2024, 2, 10}, 4},
        {"exterior tributado BA", "BA", "EX", "000", 101, "TV17", {2024, 2, 10}, 20.5},
        {"exterior tributado SE", "SE", "EX", "000", 101, "TV17", {2024, 2, 10}, 17},
        {"exterior com diferimento", "BA", "EX", "000", 101, "TV17", {2024, 2, 10}, 0, 'S', true},
        {"exterior outra operação", "BA", "EX", "000", 203, "TV17", {2024, 2, 10}, 0},
        {"233 sem incidência", "BA", "SP", "000", 233, "TV17", {2024, 2, 10}, 0, 'N'},
        {"233 sem incidência fora de BA e SE", "SP", "SP", "000", 233, "TV17", {2024, 2, 10}, 0, 'N'},
        {"119 com incidência", "BA", "PE", "000", 119, "TV17", {2024, 2, 10}, 12, 'S'},
    };
    // The note's date rules, whatever today is: these rates were taken with today's date before, so a
    // note of February 2024 typed in 2026 got the rates of 2026.
    DataHoraServidor = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        UFEmpresa = QString::fromLatin1(c.empresa);
        const Moeda aliquota = AliqIcmsItemNota(QString::fromLatin1(c.uf), QString::fromLatin1(c.cst), c.ct,
                                                QString::fromLatin1(c.mat), QChar::fromLatin1(c.incid),
                                                c.diferimento, QStringLiteral("V"), false, c.dataNota);
        EXPECT_EQ(aliquota, Moeda::DeDouble(c.esperada));
    }
}

// A note without a date yet is being made today: it takes today's rates.
TEST_F(AliquotaItem, NotaSemDataTomaAsTaxasDeHoje) {
    UFEmpresa = QStringLiteral("BA");
    DataHoraServidor = QDateTime(QDate(2024, 2, 6), QTime(9, 0));
    EXPECT_EQ(AliqIcmsItemNota("BA", "000", 203, "TV17", u'S', false, "V", false, QDate()), Moeda(19));
    DataHoraServidor = QDateTime(QDate(2024, 2, 7), QTime(9, 0));
    EXPECT_EQ(AliqIcmsItemNota("BA", "000", 203, "TV17", u'S', false, "V", false, QDate()),
              Moeda::DeDouble(20.5));
}

TEST_F(AliquotaItem, EmpresaForaDeBahiaESergipeRecusada) {
    UFEmpresa = QStringLiteral("SP");
    Roteiro().EsperaMensagem(QStringLiteral("Não é possível emitir notas fiscais a partir de SP."));
    EXPECT_EQ(AliqIcmsItemNota("SP", "000", 203, "TV17", u'S', false, "V", false, QDate(2024, 2, 10)),
              Moeda(-1));
    // A CST without own ICMS answers before the company's state is looked at.
    EXPECT_EQ(AliqIcmsItemNota("SP", "060", 203, "TV17", u'S', false, "V", false, QDate(2024, 2, 10)),
              Moeda());
}

TEST_F(AliquotaItem, InternaDeSubstituicaoPorDirecaoECst) {
    // Within Sergipe's 22 % (20/03 to 31/03/2023); this took 16/04, when 19 % already held.
    const QDate dia(2023, 3, 31);
    const Moeda se = TdmoB::AliqIcmsInterestadual("SE", "SE", QDateTime(dia, QTime(0, 0)));
    // Sergipe's 22 % of that day, not today's 19 %.
    ASSERT_EQ(se, Moeda(22));
    const struct {
        int cfop;
        const char* cst;
        bool comST;
    } casos[] = {
        {5102, "010", true},  {5102, "030", true},  {5102, "070", true}, {5102, "060", false},
        {5102, "000", false}, {1102, "060", true},  {1102, "090", true}, {1102, "010", true},
        {1102, "000", false}, {1102, "040", false}, {6102, "110", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.cfop) + " " + c.cst);
        EXPECT_EQ(AliqIcmsInternaST(c.cfop, QString::fromLatin1(c.cst), "SE", dia, "TVQUEIJO"),
                  c.comST ? se : Moeda());
    }
}

// A substitution charges the destination's fund's points for the product on top of the internal rate (a
// soft drink sold to Rio: 20 + 2); it took the rate alone and left 2 % of the base out of the ST. Sergipe's
// 19 + 1 on goods in general from 01/05/2023 (Lei 4.731/2002 art. 2º-A), 19 + 2 on the goods its art. 2º
// lists, 19 alone on goods left out; Bahia's 20,5 + 2 on the goods Lei 7.014/1996 art. 16-A lists. Sergipe
// read 19 whatever the product.
TEST_F(AliquotaItem, SubstituicaoComFundoDePobrezaDoDestino) {
    Material("TVLISTADO", "2208.30.20", "");
    ExecutaTeste("update materiais set mat_fundo_pobreza='L' where mat_id='TVLISTADO'");
    Material("TVFORA", "3004.90.99", "");
    ExecutaTeste("update materiais set mat_fundo_pobreza='I' where mat_id='TVFORA'");
    ExecutaTeste("update materiais set mat_fundo_pobreza='L' where mat_id='TVRUM'");
    UFEmpresa = QStringLiteral("BA");
    const struct {
        const char* uf;
        QDate dia;
        const char* produto;
        Moeda carga;
    } casos[] = {
        {"RJ", {2024, 6, 1}, "TVQUEIJO", Moeda(22)},
        {"RJ", {2024, 3, 19}, "TVQUEIJO", Moeda(20)},
        {"AL", {2026, 4, 1}, "TVQUEIJO", Moeda::DeDouble(21.5)},
        {"SE", {2023, 4, 30}, "TVQUEIJO", Moeda(19)},
        {"SE", {2024, 6, 1}, "TVQUEIJO", Moeda(20)},
        {"SE", {2024, 6, 1}, "TVLISTADO", Moeda(21)},
        {"SE", {2024, 6, 1}, "TVFORA", Moeda(19)},
        {"BA", {2024, 6, 1}, "TVLISTADO", Moeda::DeDouble(22.5)},
        {"BA", {2024, 6, 1}, "TVQUEIJO", Moeda::DeDouble(20.5)},
        // the rum of Lei 7.014/1996 art. 16, II: 25 + the 2 of art. 16-A (it took 20,5 + 2)
        {"BA", {2024, 6, 1}, "TVRUM", Moeda(27)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.dia.toString(Qt::ISODate).toStdString() + " " + c.produto);
        EXPECT_EQ(
            AliqIcmsInternaST(6403, "010", QString::fromLatin1(c.uf), c.dia, QString::fromLatin1(c.produto)),
            c.carga);
    }
}

} // namespace
