// PIS/COFINS of a note's items: bases with the shared additions, exempt units, the ICMS deduction and
// its question, the Amazonas and cumulative rates, imports left alone, and the simulated twin columns.
#include "taxrules/piscofins_itens.h"

#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/taxrules/isencao_apoio.h"

#include <optional>

namespace {

struct Esperado {
    const char* cst;
    double bc, aliqPis, pis, aliqCof, cof;
};

class PisCofinsItens : public BancoIsencao {
protected:
    // The full rates are those of a Lucro Real company.
    void SetUp() override {
        BancoIsencao::SetUp();
        ExecutaTeste("update config set real_presumido='R'");
    }

    struct DadosItem {
        int cfop = 5102;
        double quant = 1, preco = 1000;
        std::optional<double> ipc;
        double despesa = 0, vipidevol = 0, vicms = 0;
        double vicmsDestacado = 0; // the ICMS the supplier's document charged
    };

    static int ItemPC(int not_id, const DadosItem& d, bool simulado = false) {
        const int id = Item(not_id, Produto(NcmCpu), d.quant, d.preco, QStringLiteral("ITEM"), d.cfop);
        ExecutaTeste(
            QStringLiteral("update itemns set %1=%2,itn_despesa=%3,itn_vipidevol=%4,itn_vicms=%5,"
                           "itn_vicms_destacado=%6 where itn_id=%7")
                .arg(simulado ? QStringLiteral("itn_ipc_quant_simulado") : QStringLiteral("itn_ipc_quant"),
                     d.ipc ? QString::number(*d.ipc) : QStringLiteral("null"))
                .arg(d.despesa)
                .arg(d.vipidevol)
                .arg(d.vicms)
                .arg(d.vicmsDestacado)
                .arg(id));
        return id;
    }

    static QVariant Coluna(int itn_id, const QString& coluna) {
        return ValorTeste(QStringLiteral("select %1 from itemns where itn_id=%2").arg(coluna).arg(itn_id));
    }

    static void Confere(int itn_id, const Esperado& e, bool simulado = false) {
        const QString s = simulado ? QStringLiteral("_simulado") : QString();
        for (const char* cst : {"pis_cst", "cof_cst"})
            EXPECT_EQ(Coluna(itn_id, cst + s).toString().trimmed(), QString::fromLatin1(e.cst)) << cst;
        const struct {
            const char* coluna;
            double valor;
        } valores[] = {{"pis_bc", e.bc},     {"cof_bc", e.bc},        {"pis_aliq", e.aliqPis},
                       {"pis_valor", e.pis}, {"cof_aliq", e.aliqCof}, {"cof_valor", e.cof}};
        for (const auto& v : valores) {
            const QVariant lido = Coluna(itn_id, v.coluna + s);
            EXPECT_FALSE(lido.isNull()) << v.coluna;
            EXPECT_DOUBLE_EQ(lido.toDouble(), v.valor) << v.coluna;
        }
    }

    // Marks the columns so that an item left alone shows.
    static void Marca(int itn_id) {
        ExecutaTeste(
            QStringLiteral("update itemns set pis_cst='99',pis_bc=1,pis_aliq=2,pis_valor=3,cof_cst='98',"
                           "cof_bc=4,cof_aliq=5,cof_valor=6 where itn_id=%1")
                .arg(itn_id));
    }
    static void ConfereMarca(int itn_id, const QString& sufixo = {}) {
        EXPECT_EQ(Coluna(itn_id, "pis_cst" + sufixo).toString().trimmed(), "99");
        EXPECT_EQ(Coluna(itn_id, "cof_cst" + sufixo).toString().trimmed(), "98");
        const char* colunas[] = {"pis_bc", "pis_aliq", "pis_valor", "cof_bc", "cof_aliq", "cof_valor"};
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(Coluna(itn_id, colunas[i] + sufixo).toDouble(), i + 1) << colunas[i];
    }
};

const QDateTime Em2020 = Dia(10, 6, 2020);

TEST_F(PisCofinsItens, BaseAliquotasEValores) {
    struct Caso {
        const char* nome;
        QDateTime dh;
        DadosNota nota;
        DadosItem item;
        Esperado esperado;
    };
    const Caso casos[] = {
        {"parte isenta",
         Em2020,
         {.frete = 30},
         {.quant = 3, .ipc = 1},
         {"49", 2020, 1.65, 33.33, 7.6, 153.52}},
        {"toda isenta", Em2020, {.frete = 30}, {.quant = 3, .ipc = 3}, {"06", 3030, 0, 0, 0, 0}},
        {"sem isencao", Em2020, {.frete = 30}, {.quant = 3}, {"01", 3030, 1.65, 50, 7.6, 230.28}},
        {"isencao zero", Em2020, {.frete = 30}, {.quant = 3, .ipc = 0}, {"01", 3030, 1.65, 50, 7.6, 230.28}},
        {"isencao negativa",
         Em2020,
         {.frete = 30},
         {.quant = 3, .ipc = -2},
         {"01", 3030, 1.65, 50, 7.6, 230.28}},
        {"itens somando zero",
         Em2020,
         {.frete = 100},
         {.preco = 0, .despesa = 10, .vipidevol = 5},
         {"01", 15, 1.65, 0.25, 7.6, 1.14}},
        // an empty freight is none: the insurance still counts (it once took the whole header away)
        {"cabecalho com frete vazio",
         Em2020,
         {.frete = -1, .seguro = 10},
         {.preco = 100, .despesa = 2},
         {"01", 112, 1.65, 1.85, 7.6, 8.51}},
        {"seguro menos desconto",
         Em2020,
         {.seguro = 50, .desconto = 20},
         {.preco = 100},
         {"01", 130, 1.65, 2.15, 7.6, 9.88}},
        {"venda antes de 18/5/2021",
         Dia(17, 5, 2021, 23, 59),
         {},
         {.vicms = 100},
         {"01", 1000, 1.65, 16.5, 7.6, 76}},
        {"venda desde 18/5/2021",
         Dia(18, 5, 2021, 0, 0),
         {},
         {.vicms = 100},
         {"01", 900, 1.65, 14.85, 7.6, 68.4}},
        // the deduction goes with the taxed units, as the additions do
        {"parte isenta desde 18/5/2021",
         Dia(18, 5, 2021, 0, 0),
         {},
         {.quant = 3, .ipc = 1, .vicms = 300},
         {"49", 1800, 1.65, 29.7, 7.6, 136.8}},
        {"NFC-e desde 18/5/2021",
         Dia(18, 5, 2021),
         {.tipo = "VC"},
         {.vicms = 100},
         {"01", 900, 1.65, 14.85, 7.6, 68.4}},
        {"compra antes de 1/5/2023",
         Dia(30, 4, 2023, 23, 59),
         {.fis_cfop = 1102, .es = "E", .tipo = "C"},
         {.cfop = 1102, .vicms = 100},
         {"56", 1000, 1.65, 16.5, 7.6, 76}},
        {"compra desde 1/5/2023",
         Dia(1, 5, 2023, 0, 0),
         {.fis_cfop = 1102, .es = "E", .tipo = "C"},
         {.cfop = 1102, .vicms = 100},
         {"56", 900, 1.65, 14.85, 7.6, 68.4}},
        // Lei 10.637/2002 art. 3º § 2º III: the ICMS charged on the acquisition, credited or not (a
        // substituted reseller takes none), leaves the credit base: 1000 − 100 = 900
        {"compra com ST sem credito do ICMS desde 1/5/2023",
         Dia(1, 5, 2023, 0, 0),
         {.fis_cfop = 1403, .es = "E", .tipo = "C"},
         {.cfop = 1403, .vicmsDestacado = 100},
         {"56", 900, 1.65, 14.85, 7.6, 68.4}},
        // the return of such a purchase takes back the credit it gave, on the same base
        {"devolucao de compra com ST sem credito desde 1/5/2023",
         Dia(1, 5, 2023, 0, 0),
         {.fis_cfop = 5411, .es = "S", .tipo = "DC"},
         {.cfop = 5411, .vicmsDestacado = 100},
         {"49", 900, 1.65, 14.85, 7.6, 68.4}},
        {"compra do Amazonas com isencao",
         Em2020,
         {.fis_cfop = 2102, .es = "E", .uf = "AM", .tipo = "C"},
         {.cfop = 2102, .quant = 2, .preco = 500, .ipc = 1},
         {"56", 1000, 1, 10, 4.6, 46}},
        {"devolucao de venda do Amazonas",
         Em2020,
         {.fis_cfop = 2202, .es = "E", .uf = "AM", .tipo = "DV"},
         {.cfop = 2202},
         {"56", 1000, 1.65, 16.5, 7.6, 76}},
        {"devolucao de compra ao Amazonas",
         Em2020,
         {.fis_cfop = 6202, .es = "S", .uf = "AM", .tipo = "DC"},
         {.cfop = 6202},
         {"49", 1000, 1, 10, 4.6, 46}},
        {"fora do escopo", Em2020, {.fis_cfop = 5949}, {.cfop = 5949}, {"49", 0, 0, 0, 0, 0}},
        // goods sold by weight: the exempt and the whole quantity keep their fractions
        {"isencao fracionada",
         Em2020,
         {.frete = 50},
         {.quant = 5, .preco = 100, .ipc = 2.5},
         {"49", 275, 1.65, 4.54, 7.6, 20.9}},
        {"quantidade fracionada com isencao inteira",
         Em2020,
         {},
         {.quant = 2.5, .preco = 100, .ipc = 1},
         {"49", 150, 1.65, 2.48, 7.6, 11.4}},
        {"meio quilo com parte isenta",
         Em2020,
         {},
         {.quant = 0.5, .preco = 100, .ipc = 0.25},
         {"49", 25, 1.65, 0.41, 7.6, 1.9}},
        {"fracionada toda isenta",
         Em2020,
         {},
         {.quant = 2.5, .preco = 100, .ipc = 2.5},
         {"06", 250, 0, 0, 0, 0}},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(++id, c.dh, c.nota);
        const int item = ItemPC(id, c.item);
        TdmoB::Define_Pis_Cof_NF(id);
        Confere(item, c.esperado);
    }
}

TEST_F(PisCofinsItens, FreteRepartidoPeloValorDosItens) {
    Nota(1, Em2020, {.frete = 40});
    const int barato = ItemPC(1, {.preco = 100});
    const int caro = ItemPC(1, {.quant = 3, .preco = 100, .despesa = 1});
    TdmoB::Define_Pis_Cof_NF(1);
    Confere(barato, {"01", 110, 1.65, 1.82, 7.6, 8.36});
    Confere(caro, {"01", 331, 1.65, 5.46, 7.6, 25.16});
}

TEST_F(PisCofinsItens, ImportacaoFicaComoEstavaESimuladoCopia) {
    Nota(1, Em2020, {.fis_cfop = 3102, .es = "E", .uf = "EX", .tipo = "C"});
    const int item = ItemPC(1, {.cfop = 3102});
    Marca(item);
    TdmoB::Define_Pis_Cof_NF(1);
    ConfereMarca(item);
    TdmoB::Define_Pis_Cof_NF_simulado(1);
    ConfereMarca(item, "_simulado");
}

TEST_F(PisCofinsItens, RegimeCumulativo) {
    const InterruptorTeste cumulativo("RegraPisCofinsCumulativo", CNPJTeste);
    Nota(1, Em2020, {.fis_cfop = 1102, .es = "E", .tipo = "C"});
    const int compra = ItemPC(1, {.cfop = 1102});
    Nota(2, Em2020);
    const int venda = ItemPC(2, {});
    Nota(3, Em2020, {.fis_cfop = 3102, .es = "E", .uf = "EX", .tipo = "C"});
    const int importacao = ItemPC(3, {.cfop = 3102});
    Marca(importacao);
    for (int id : {1, 2, 3})
        TdmoB::Define_Pis_Cof_NF(id);
    Confere(compra, {"70", 0, 0, 0, 0, 0});
    Confere(venda, {"01", 1000, 0.65, 6.5, 3, 30});
    ConfereMarca(importacao);
}

// A company may opt for the cumulative regime for a calendar year (Lei 10.637/2002 art. 8º, Lei 10.833/2003
// art. 10), and one of the Lucro Presumido is in it (art. 8º II): its notes of that year take 0,65 and 3
// (Lei 9.718/1998 arts. 4º and 8º) and its purchases no credit, "70" without values; those of a
// non-cumulative year 1,65 and 7,6 with the credit (Lei 10.637/2002 art. 2º, Lei 10.833/2003 art. 2º). The
// year's regime rules, whatever today's "Regime de Apuração": a company that moved to the Lucro Presumido
// in January and computes December again took 0,65/3 there and lost the credit of its purchases.
TEST_F(PisCofinsItens, CadaNotaSegueORegimeDoSeuAnoQualquerQueSejaOdeHoje) {
    const RegimeContribuicoesTeste regime;
    RegimeContribuicoesTeste::Grava({"2019:N", "2020:S", "2021:N"});
    const struct {
        QDateTime dh;
        bool cumulativo;
    } casos[] = {{Dia(10, 6, 2019), false}, {Em2020, true}, {Dia(10, 6, 2021), false}};
    int nota = 1;
    // CONFIG.REAL_PRESUMIDO today; null counts as presumido, as the company screen shows
    for (const char* hoje : {"'R'", "'P'", "null"}) {
        ExecutaTeste(QStringLiteral("update config set real_presumido=%1").arg(QLatin1String(hoje)));
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(hoje) + " " + std::to_string(c.dh.date().year()));
            Nota(nota, c.dh, {.fis_cfop = 1102, .es = "E", .tipo = "C"});
            const int compra = ItemPC(nota, {.cfop = 1102});
            TdmoB::Define_Pis_Cof_NF(nota++);
            Nota(nota, c.dh);
            const int venda = ItemPC(nota, {});
            TdmoB::Define_Pis_Cof_NF(nota++);
            if (c.cumulativo) {
                Confere(compra, {"70", 0, 0, 0, 0, 0});
                Confere(venda, {"01", 1000, 0.65, 6.5, 3, 30});
            } else {
                Confere(compra, {"56", 1000, 1.65, 16.5, 7.6, 76});
                Confere(venda, {"01", 1000, 1.65, 16.5, 7.6, 76});
            }
        }
    }
}

TEST_F(PisCofinsItens, DeducaoPerguntadaNaRemessaEmitida) {
    struct Caso {
        const char* nome;
        QString situacao;
        bool pergunta, sim;
        std::optional<double> valor; // none: the prompt is cancelled
        bool invalido;
        double bc;
    };
    const Caso casos[] = {
        {"informada", "N", true, true, 100, false, 900},
        {"metade do valor", "N", true, true, 500, false, 500},
        {"acima da metade", "N", true, true, 500.01, true, 1000},
        {"negativa", "N", true, true, -50, true, 1000},
        {"valor cancelado", "N", true, true, std::nullopt, false, 1000},
        {"resposta nao", "N", true, false, std::nullopt, false, 1000},
        {"nota nao emitida", "O", false, false, std::nullopt, false, 1000},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(++id, Dia(10, 6, 2022), {.fis_cfop = 5922, .tipo = "X", .situacao = c.situacao});
        const int item = ItemPC(id, {.cfop = 5922, .vicms = 300});
        const QString codigo =
            ValorTeste(QStringLiteral("select mat_id from itemns where itn_id=%1").arg(item)).toString();
        if (c.pergunta)
            Roteiro().RespondeSN(c.sim, codigo + " - ITEM\r\rDeseja informar um valor de ICMS desse ítem \r"
                                                 "para que seja abatido da Base de Cálculo de Pis/Cofins?");
        if (c.sim) {
            RespostaDialogo r;
            r.confirmado = c.valor.has_value();
            r.valor = c.valor.value_or(0);
            Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o valor do ICMS:");
        }
        if (c.invalido) Roteiro().EsperaMensagem("Valor inválido.");
        TdmoB::Define_Pis_Cof_NF(id);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(Coluna(item, "pis_bc").toDouble(), c.bc);
    }
}

// The ICMS the operator gives for a partly exempt item leaves the base in the taxed units' share.
TEST_F(PisCofinsItens, DeducaoInformadaNoItemParteIsento) {
    Nota(1, Dia(10, 6, 2022), {.fis_cfop = 5922, .tipo = "X", .situacao = "N"});
    const int item = ItemPC(1, {.cfop = 5922, .quant = 4, .ipc = 2});
    Roteiro().RespondeSN(true);
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = 400;
    Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o valor do ICMS:");
    TdmoB::Define_Pis_Cof_NF(1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(Coluna(item, "pis_bc").toDouble(), 1800);
}

TEST_F(PisCofinsItens, UmaPerguntaPorItem) {
    Nota(1, Dia(10, 6, 2022), {.fis_cfop = 6922, .uf = "RJ", .tipo = "X", .situacao = "N"});
    const int primeiro = ItemPC(1, {.cfop = 6922});
    const int segundo = ItemPC(1, {.cfop = 6922});
    Roteiro().RespondeSN(true);
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = 200;
    Roteiro().Responde(TipoDialogo::PedeValor, r);
    Roteiro().RespondeSN(false);
    TdmoB::Define_Pis_Cof_NF(1);
    EXPECT_DOUBLE_EQ(Coluna(primeiro, "pis_bc").toDouble(), 800);
    EXPECT_DOUBLE_EQ(Coluna(segundo, "pis_bc").toDouble(), 1000);
}

TEST_F(PisCofinsItens, SimuladoPelaIsencaoSimuladaSemPerguntar) {
    Nota(1, Dia(10, 6, 2022), {.fis_cfop = 5922, .tipo = "X", .situacao = "N", .frete = 30});
    const int item = ItemPC(1, {.cfop = 5922, .quant = 3, .ipc = 1, .vicms = 100}, true);
    TdmoB::Define_Pis_Cof_NF_simulado(1);
    Confere(item, {"49", 2020, 1.65, 33.33, 7.6, 153.52}, true);
    EXPECT_TRUE(Coluna(item, "pis_cst").isNull());
    EXPECT_TRUE(Coluna(item, "pis_bc").isNull());
}

TEST_F(PisCofinsItens, NotaInexistenteOuSemItensNadaFaz) {
    TdmoB::Define_Pis_Cof_NF(404);
    TdmoB::Define_Pis_Cof_NF_simulado(404);
    Nota(1, Em2020);
    TdmoB::Define_Pis_Cof_NF(1);
}

} // namespace

namespace {

// A partly exempt item's taxed part is valued at the price as stored, as the item's whole value is
// (500 of 1.000 at 0,12345678: 61,73; the price cut to four decimals gave 61,75).
TEST_F(PisCofinsItens, ParteTributadaPeloPrecoGuardado) {
    Nota(1, Em2020);
    const int item = ItemPC(1, {.quant = 1000, .preco = 0.1235, .ipc = 500});
    ExecutaTeste(QStringLiteral("update itemns set itn_prven=0.12345678 where itn_id=%1").arg(item));
    TdmoB::Define_Pis_Cof_NF(1);
    EXPECT_DOUBLE_EQ(Coluna(item, "pis_bc").toDouble(), 61.73);
}

} // namespace

namespace {

// A purchase return whose lines were typed, not taken from the purchase, takes back the credit of the
// purchase it names: the ICMS that purchase charged, for the units returned, leaves the base (Lei
// 10.637/2002 art. 3º § 2º III). 1 of 4 units of 250 bought with 200 of ICMS: 250 − 50 = 200.
TEST_F(PisCofinsItens, DevolucaoDigitadaTiraOIcmsDaCompraReferenciada) {
    const QDateTime dia = Dia(12, 9, 2024);
    Nota(1, dia, {.fis_cfop = 1403, .es = "E", .tipo = "C"});
    const int compra = ItemPC(1, {.cfop = 1403, .quant = 4, .preco = 250, .vicmsDestacado = 200});
    Nota(2, dia, {.fis_cfop = 5411, .es = "S", .tipo = "DC"});
    const int devolvido = ItemPC(2, {.cfop = 5411, .preco = 250});
    ExecutaTeste(QStringLiteral("update itemns set mat_id=(select mat_id from itemns where itn_id=%1) where "
                                "itn_id=%2")
                     .arg(compra)
                     .arg(devolvido));
    ExecutaTeste("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values(1,2,'NFE',1)");
    TdmoB::Define_Pis_Cof_NF(2);
    Confere(devolvido, {"49", 200, 1.65, 3.3, 7.6, 15.2});
    ExecutaTeste("delete from notas_nfref where ref_id=1");
}

} // namespace
