// The inventory screen's tools: missing costs filled from the last lot, the month scaled to a total, the
// listing and the register book as spreadsheets (read back with their formulas) and the empty book.
#include "core/bdfb.h"
#include "core/planilha.h"
#include "core/varglobal.h"
#include "stock/inventario_tela.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using namespace InventarioTela;

static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

QString Valor(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

// A row of March 2024, the month these tests work on.
void Linha(const QString& mat, int saldo, double custo, int prop = 0, int p_id = 0) {
    InsereInventario(2024, 3, mat, saldo, custo, prop, p_id);
}

QString Custos() {
    return Valor("select list(mat_id||':'||inv_propriedade||':'||cast(inv_custo as numeric(18,4)),' ') from "
                 "(select * from inventario order by mat_id,inv_propriedade)");
}

RespostaDialogo Numero(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

class FerramentasInventario : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaInventario();
        InsereMaterial(3, "P3", "ARRUELA");
        Executa("update materiais set mat_ncm='7318.15.00',mat_unid='PC',mat_tipop='1'");
        Executa("update materiais set mat_tipop='6' where mat_pk=3");
        dataAntes_ = std::exchange(DataHoraServidor, QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    }
    void TearDown() override {
        DataHoraServidor = dataAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        EsvaziaTabelas({"inventario"});
    }
    static Filtro Marco(int propriedade = 0) {
        Filtro f;
        f.mes = {2024, 3};
        f.propriedade = propriedade;
        return f;
    }
    QTemporaryDir pasta_;
    QDateTime dataAntes_;
};

TEST_F(FerramentasInventario, CustosDoUltimoLoteConfirmado) {
    Linha("P1", 10, 0);
    Linha("P1", 2, 0, 2, 5);
    Linha("P2", 4, 0);
    Linha("P3", 1, 7);
    // P1's newest confirmed lot: 2 × 1.5 + 1 × 4 per unit; an older one and a cancelled one don't count.
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data) "
            "values(9301,'P1',5,'C','2024-03-10')");
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data) "
            "values(9302,'P1',5,'C','2024-01-10')");
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data,lop_data_c) "
            "values(9303,'P1',5,'C','2024-03-20','2024-03-21')");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9301,9301,'P2',2,0,0,1.5)");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9302,9301,'P3',1,0,0,4)");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9303,9302,'P3',1,0,0,99)");
    Moeda custo;
    EXPECT_TRUE(CustoUltimoLote("P1", custo));
    EXPECT_EQ(custo, Moeda(7));
    EXPECT_FALSE(CustoUltimoLote("P2", custo));

    EXPECT_EQ(BuscaCustos(Marco()), 1);
    // Only the lines listed: the company's own P1. The customer's goods of the same product are another
    // holder's line (it once took the cost too); P2 has no purchase nor lot; P3 had its cost.
    EXPECT_EQ(Custos(), "P1:0:7.0000 P1:2:0.0000 P2:0:0.0000 P3:0:7.0000");
    // The customer's goods filled: the company's line, costed by hand since, stays as it was.
    Executa("update inventario set inv_custo=3 where mat_id='P1' and inv_propriedade='0'");
    Filtro cliente = Marco(2);
    cliente.p_id = 5;
    EXPECT_EQ(BuscaCustos(cliente), 1);
    EXPECT_EQ(Custos(), "P1:0:3.0000 P1:2:7.0000 P2:0:0.0000 P3:0:7.0000");
    Executa("delete from itemlp where ilp_id>=9301 and ilp_id<=9303");
    Executa("delete from lotep where lop_id>=9301 and lop_id<=9303");
}

// The costs found are written together: a failure on one material leaves every line as it was.
TEST_F(FerramentasInventario, CustosBuscadosGravadosTodosOuNenhum) {
    Linha("P1", 10, 0);
    Linha("P2", 4, 0);
    for (int mat : {1, 2})
        Executa(QStringLiteral("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data) "
                               "values(%1,'P%2',5,'C','2024-03-10')")
                    .arg(9310 + mat)
                    .arg(mat));
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9311,9311,'P3',2,0,0,1.5)");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9312,9312,'P3',1,0,0,4)");
    {
        FalhaNaLinha falha("INVENTARIO", 2, "update");
        Roteiro().EsperaMensagem();
        EXPECT_EQ(BuscaCustos(Marco()), 0);
    }
    EXPECT_EQ(Custos(), "P1:0:0.0000 P2:0:0.0000");
    EXPECT_EQ(BuscaCustos(Marco()), 2);
    EXPECT_EQ(Custos(), "P1:0:3.0000 P2:0:4.0000");
    Executa("delete from itemlp where ilp_id in(9311,9312)");
    Executa("delete from lotep where lop_id in(9311,9312)");
}

TEST_F(FerramentasInventario, AjusteMultiplicaSoOsCustosProprios) {
    Linha("P1", 10, 60); // 600
    Linha("P2", 100, 4); // 400
    Linha("P2", 3, 9, 2, 5);
    Roteiro().RespondeSN(false, "Tem certeza que deseja ajustar o valor do inventário?");
    EXPECT_FALSE(AjustaValor({2024, 3}));
    EXPECT_EQ(Roteiro().Mostrados().back().padrao, 1);

    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(1100), "Digite o Valor:");
    EXPECT_TRUE(AjustaValor({2024, 3}));
    EXPECT_DOUBLE_EQ(Roteiro().Mostrados().back().valorInicial, 1000);
    EXPECT_EQ(Custos(), "P1:0:66.0000 P2:0:4.4000 P2:2:9.0000");
    EXPECT_EQ(Total(Marco()), Moeda(1100));

    // Nothing to scale from.
    EsvaziaTabelas({"inventario"});
    Linha("P1", 10, 0);
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(50));
    EXPECT_FALSE(AjustaValor({2024, 3}));
    EXPECT_EQ(Custos(), "P1:0:0.0000");
}

// A cost the tools give a line the system took from the ledger is the clerk's valuation: the line becomes
// typed, so the closing keeps its cost instead of taking the ledger's again, but nobody counted it: it is
// no count, and its quantity stays the ledger's. The others stay taken.
TEST_F(FerramentasInventario, CustoDadoPelasFerramentasFazDaLinhaDigitada) {
    const auto marcas = [] {
        return Valor("select list(mat_id||':'||coalesce(inv_automatico,'-')||coalesce(inv_contado,'-'),' ') "
                     "from (select * from inventario order by mat_id)");
    };
    Linha("P1", 10, 0);
    Linha("P2", 4, 5);
    Executa("update inventario set inv_automatico='S'");
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data) "
            "values(9320,'P1',5,'C','2024-03-10')");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9320,9320,'P3',2,0,0,1.5)");
    EXPECT_EQ(BuscaCustos(Marco()), 1);
    EXPECT_EQ(marcas(), "P1:-- P2:S-");

    Executa("update inventario set inv_automatico='S'");
    Roteiro().RespondeSN(true, "Tem certeza que deseja ajustar o valor do inventário?");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(100), "Digite o Valor:");
    EXPECT_TRUE(AjustaValor({2024, 3}));
    EXPECT_EQ(marcas(), "P1:-- P2:--");
    Executa("delete from itemlp where ilp_id=9320");
    Executa("delete from lotep where lop_id=9320");
}

// Another workstation changes the month's own lines while the total is asked: the scale came from a total
// that no longer holds, so nothing is scaled and the user is told. A line of third parties is not in the
// total and changes nothing of it.
TEST_F(FerramentasInventario, AjusteComLinhasMudadasEmOutraEstacaoNaoEscala) {
    const QString recusa = QStringLiteral("O inventário do mês foi alterado em outra estação enquanto o "
                                          "valor era informado. Nada foi ajustado.");
    const struct {
        const char* nome;
        const char* daOutra;
        const char* custos; // afterwards
    } casos[] = {
        {"custo", "update inventario set inv_custo=70 where mat_id='P1' and inv_propriedade=0",
         "P1:0:70.0000 P2:0:4.0000 P2:2:9.0000"},
        {"linha nova",
         "insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_custo,inv_propriedade) "
         "values(gen_id(gen_inventario_inv_id,1),2024,3,'P3',1,5,0)",
         "P1:0:60.0000 P2:0:4.0000 P2:2:9.0000 P3:0:5.0000"},
        {"linha apagada", "delete from inventario where mat_id='P2' and inv_propriedade=0",
         "P1:0:60.0000 P2:2:9.0000"},
        {"linha de terceiros", "update inventario set inv_custo=10 where inv_propriedade=2",
         "P1:0:66.0000 P2:0:4.4000 P2:2:10.0000"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"inventario"});
        Linha("P1", 10, 60);
        Linha("P2", 100, 4);
        Linha("P2", 3, 9, 2, 5);
        Roteiro().Limpa();
        Roteiro().RespondeSN(true, "Tem certeza que deseja ajustar o valor do inventário?");
        Roteiro().Responde(TipoDialogo::PedeValor, Numero(1100), "Digite o Valor:");
        Roteiro().Durante(
            [&outra, sql = QString::fromLatin1(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        const bool terceiros = QString::fromLatin1(c.nome).contains("terceiros");
        if (!terceiros) Roteiro().EsperaMensagem(recusa);
        EXPECT_EQ(AjustaValor({2024, 3}), terceiros);
        EXPECT_EQ(Custos(), c.custos);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// The screen's writers on a closed month's inventory: told before anything is asked, nothing changed. A
// month is closed once its own file (K200) is; December's costs stay writable until February closes,
// as its H010 goes in February's file.
TEST_F(FerramentasInventario, InventarioDoMesFechadoRecusadoAntesDaPergunta) {
    for (const auto& [mes, ano] : {std::pair{3, 2024}, std::pair{12, 2023}}) {
        InsereInventario(ano, mes, "P1", 10, 0);
        InsereInventario(ano, mes, "P2", 4, 2);
    }
    // A lot's cost for P1 to fill.
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao,lop_data) "
            "values(9320,'P1',1,'C','2023-12-10')");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s,ilp_custo) "
            "values(9320,9320,'P3',1,0,0,5)");
    Executa("insert into apuracao(apu_id,apu_mes,apu_ano) values(981601,3,2024)");
    const auto linha = [](int ano, int mes, const char* mat) {
        return Valor(QStringLiteral("select inv_id from inventario where inv_ano=%1 and inv_mes=%2 and "
                                    "mat_id='%3'")
                         .arg(ano)
                         .arg(mes)
                         .arg(QLatin1String(mat)))
            .toInt();
    };
    const auto altera = [&](int ano, int mes, const char* saldo, const char* custo) {
        InventarioTela::Linha l;
        l.op = 'A';
        l.inv_id = linha(ano, mes, "P2");
        l.lida = LinhaLida(l.inv_id);
        l.mes = {ano, mes};
        l.mat_id = QStringLiteral("P2");
        l.descricao = QStringLiteral("PORCA");
        l.saldo = QLatin1String(saldo);
        l.custo = QLatin1String(custo);
        return Confirma(l);
    };
    const QString antes = Custos();
    const struct {
        const char* nome;
        std::function<void()> escreve;
        bool mesPerguntado = false;
    } casos[] = {
        {"buscar custos", [] { EXPECT_EQ(BuscaCustos(Marco()), 0); }},
        {"ajustar a um valor",
         [] {
             EXPECT_FALSE(AjustaValor({2024, 3}));
         }},
        {"alterar", [&] { EXPECT_EQ(altera(2024, 3, "4", "3"), Confirmacao::Recusada); }},
        {"inserir",
         [] {
             InventarioTela::Linha l;
             l.mes = {2024, 3};
             l.mat_id = QStringLiteral("P3");
             l.descricao = QStringLiteral("ARRUELA");
             l.saldo = QStringLiteral("1");
             l.custo = QStringLiteral("1");
             EXPECT_EQ(Confirma(l), Confirmacao::Recusada);
         }},
        {"apagar a linha", [&] { EXPECT_FALSE(ApagaLinha(linha(2024, 3, "P1"))); }},
        {"apagar o mês",
         [] {
             EXPECT_FALSE(ApagaMes({2024, 3}, {2024, 3}));
         }},
        {"importar",
         [] {
             RespostaDialogo mes = Numero(3), ano = Numero(2024);
             Roteiro().Responde(TipoDialogo::PedeValor, mes, "Digite a Mês Inicial:");
             Roteiro().Responde(TipoDialogo::PedeValor, ano, "Digite a Ano Inicial:");
             // The month is known once asked: told then, before whether to add to it.
             Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
             EXPECT_EQ(Importa({QStringLiteral("P3;1;1")}), 0);
         },
         true},
        // December's quantities are December's own.
        {"quantidade de dezembro", [&] { EXPECT_EQ(altera(2023, 12, "5", "2"), Confirmacao::Recusada); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.mesPerguntado) Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
        c.escreve();
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Custos(), antes);
    }
    // December valued in March, February open: its costs are written.
    Executa("delete from apuracao where apu_id=981601");
    Executa("insert into apuracao(apu_id,apu_mes,apu_ano) values(981601,1,2024)");
    Filtro dezembro;
    dezembro.mes = {2023, 12};
    EXPECT_EQ(BuscaCustos(dezembro), 1);
    EXPECT_EQ(altera(2023, 12, "4", "3"), Confirmacao::Gravada);
    EXPECT_EQ(Valor("select list(mat_id||':'||cast(inv_custo as numeric(18,4)),' ') from (select * from "
                    "inventario where inv_mes=12 order by mat_id)"),
              "P1:5.0000 P2:3.0000");
    Executa("delete from apuracao where apu_id=981601");
    Executa("delete from itemlp where ilp_id=9320");
    Executa("delete from lotep where lop_id=9320");
}

TEST_F(FerramentasInventario, ListagemEmPlanilha) {
    Linha("P1", 10, 1.5);
    Linha("P2", 4, 2.25);
    Linha("P3", 0, 3);
    TPlanilha p(QString{});
    ListagemPlanilha(Marco(), "0 - Estoque Próprio", "Todos", p);
    const PlanilhaLida l = LePlanilha(p.Gerar(QDir(pasta_.path()).filePath("listagem"), false));
    EXPECT_EQ(l["A1"].valor, "Registro de Inventário          Mes: 03 - 2024");
    EXPECT_EQ(l["A2"].valor, "0 - Estoque Próprio       Tipo de Material: Todos");
    EXPECT_EQ(l["A4"].valor, "NCM");
    EXPECT_TRUE(l["A4"].negrito);
    EXPECT_EQ(l["B5"].valor, "P1");
    EXPECT_DOUBLE_EQ(l["D5"].Numero(), 10);
    EXPECT_DOUBLE_EQ(l["E5"].Numero(), 1.5);
    // The value stands as the book prints it; a formula once multiplied a quantity stored whole.
    EXPECT_EQ(l["F5"].formula, "");
    EXPECT_DOUBLE_EQ(l["F5"].Numero(), 15);
    EXPECT_EQ(l["B6"].valor, "P2");
    EXPECT_DOUBLE_EQ(l["D6"].Numero(), 4);
    // The zero line is left out.
    EXPECT_EQ(l["C8"].valor, "Estoque Total");
    EXPECT_EQ(l["D8"].formula, "SUM(D5:D7)");
    EXPECT_EQ(l["F8"].formula, "SUM(F5:F7)");
}

TEST_F(FerramentasInventario, LivroEmPlanilhaSomaCadaValorUmaVez) {
    Linha("P1", 10, 1.5);
    Linha("P2", 4, 2);
    Linha("P3", 1, 7); // fixed assets: told, not listed
    Executa("update materiais set mat_tipop='0' where mat_pk=2");
    TPlanilha p(QString{});
    Roteiro().EsperaMensagem("Os materiais do ativo imobilizado não devem fazer parte do inventário.");
    LivroRegistroPlanilha({2024, 3}, false, p);
    const PlanilhaLida l = LePlanilha(p.Gerar(QDir(pasta_.path()).filePath("livro"), false));
    EXPECT_TRUE(l["A1"].valor.startsWith("CNPJ: "));
    EXPECT_EQ(l["A2"].valor,
              "Registro de Inventário          Mes: 03 - 2024         Data Fechamento: 31/03/2024");
    // Type 0: title row 4, header row 6, P2 on row 7, group row 9.
    EXPECT_EQ(l["A4"].valor, "Tipo de Material: 0 - Matéria-Prima");
    EXPECT_EQ(l["D6"].valor, "Quantidade");
    EXPECT_EQ(l["B7"].valor, "P2");
    EXPECT_EQ(l["E7"].valor, "PC");
    EXPECT_EQ(l["G7"].formula, ""); // the value itself, as the book prints it
    EXPECT_DOUBLE_EQ(l["G7"].Numero(), 8);
    EXPECT_EQ(l["C9"].valor, "Valor Total Grupo");
    EXPECT_EQ(l["D9"].formula, "SUM(D7:D7)");
    EXPECT_EQ(l["G9"].formula, "SUM(G7:G7)");
    // Type 1: title row 11, header 13, P1 on 14, group 16.
    EXPECT_EQ(l["B14"].valor, "P1");
    EXPECT_EQ(l["G16"].formula, "SUM(G14:G14)");
    // After the seventh group: half of everything from row 7 on.
    int geral = 0;
    for (int r = 1; r < 100; ++r)
        if (l[QStringLiteral("C%1").arg(r)].valor == "Valor Total Geral") geral = r;
    ASSERT_GT(geral, 0);
    EXPECT_EQ(l[QStringLiteral("G%1").arg(geral)].formula, QStringLiteral("0.5*SUM(G7:G%1)").arg(geral - 2));
    EXPECT_EQ(l[QStringLiteral("D%1").arg(geral)].formula, QStringLiteral("0.5*SUM(D7:D%1)").arg(geral - 2));
}

// Goods sold by weight: 2,5 kg at 10,00 is 2,5 and 25,00 in the book, the listing and both sheets (they
// once printed 3 and the sheets valued 3 × 10 by a formula).
TEST_F(FerramentasInventario, QuantidadeFracionadaNoLivroNaListagemENasPlanilhas) {
    Linha("P1", 0, 10);
    Linha("P2", 0, 1.5);
    Executa("update inventario set inv_saldo=2.5 where mat_id='P1'");
    Executa("update inventario set inv_saldo=0.875 where mat_id='P2'");
    Executa("update materiais set mat_tipop='0',mat_unid='KG' where mat_pk in(1,2)");

    const QStringList livro = LivroRegistro({2024, 3}, false);
    const QStringList p1 = livro.filter("73181500 P1");
    ASSERT_EQ(p1.size(), 1);
    EXPECT_TRUE(p1[0].contains("     2,5  KG ")) << p1[0].toStdString();
    EXPECT_TRUE(p1[0].endsWith(" 25,00")) << p1[0].toStdString();
    const QStringList p2 = livro.filter("73181500 P2");
    ASSERT_EQ(p2.size(), 1);
    EXPECT_TRUE(p2[0].contains("   0,875  KG ")) << p2[0].toStdString();
    EXPECT_TRUE(p2[0].endsWith(" 1,31")) << p2[0].toStdString(); // 1,3125 rounded once
    const QStringList grupo = livro.filter("Valor Total Grupo");
    EXPECT_TRUE(grupo[0].contains(" 3,375 ")) << grupo[0].toStdString();
    EXPECT_TRUE(grupo[0].endsWith(" 26,31")) << grupo[0].toStdString();
    EXPECT_TRUE(livro.last().endsWith(" 26,31")) << livro.last().toStdString();

    const QStringList lista = Listagem(Marco(), "0 - Estoque Próprio", "Todos", 60);
    const QStringList l1 = lista.filter(" P1 ");
    ASSERT_EQ(l1.size(), 1);
    EXPECT_TRUE(l1[0].contains(" 2,5 ")) << l1[0].toStdString();
    EXPECT_TRUE(l1[0].endsWith(" 25,00")) << l1[0].toStdString();
    EXPECT_TRUE(lista.last().contains(" 3,375 ")) << lista.last().toStdString();

    TPlanilha ps(QString{});
    ListagemPlanilha(Marco(), "0 - Estoque Próprio", "Todos", ps);
    const PlanilhaLida pl = LePlanilha(ps.Gerar(QDir(pasta_.path()).filePath("listagem"), false));
    EXPECT_EQ(pl["B5"].valor, "P1");
    EXPECT_DOUBLE_EQ(pl["D5"].Numero(), 2.5);
    EXPECT_EQ(pl["D5"].formato, R"(_-* #,##0.0000_-;-* #,##0.0000_-;_-* "-"??_-;_-@_-)");
    EXPECT_DOUBLE_EQ(pl["F5"].Numero(), 25);
    EXPECT_DOUBLE_EQ(pl["D6"].Numero(), 0.875);
    EXPECT_DOUBLE_EQ(pl["F6"].Numero(), 1.31);

    TPlanilha pv(QString{});
    LivroRegistroPlanilha({2024, 3}, false, pv);
    const PlanilhaLida lv = LePlanilha(pv.Gerar(QDir(pasta_.path()).filePath("livro"), false));
    EXPECT_EQ(lv["B7"].valor, "P1");
    EXPECT_DOUBLE_EQ(lv["D7"].Numero(), 2.5);
    EXPECT_DOUBLE_EQ(lv["G7"].Numero(), 25);
    EXPECT_DOUBLE_EQ(lv["D8"].Numero(), 0.875);
    EXPECT_DOUBLE_EQ(lv["G8"].Numero(), 1.31);
    EXPECT_EQ(lv["D10"].formula, "SUM(D7:D8)");
    EXPECT_DOUBLE_EQ(lv["D10"].Numero(), 3.375);
    EXPECT_DOUBLE_EQ(lv["G10"].Numero(), 26.31);
}

// The book listed only the company's own goods in its hands; the law has it list apart the company's goods
// held by others and others' goods held by the company (Convênio SINIEF s/nº de 1970, art. 63, § 1º), which
// the month's process lines (holders 1 and 2) hold.
TEST_F(FerramentasInventario, LivroListaAParteOsBensEmPoderDeTerceirosEOsDeTerceiros) {
    Linha("P1", 10, 1.5);
    Linha("P2", 4, 2, 1, 5);  // the company's, sent for industrialisation
    Linha("P1", 3, 10, 2, 5); // a customer's, received for repair
    Linha("P3", 1, 7, 2, 5);  // fixed assets of others: not listed
    const QStringList livro = LivroRegistro({2024, 3}, false);
    const qsizetype geral = livro.indexOf(livro.filter("Valor Total Geral").value(0));
    ASSERT_GE(geral, 0);
    // The own goods' total stays their own: 15,00.
    EXPECT_TRUE(livro[geral].endsWith(" 15,00")) << livro[geral].toStdString();
    const QStringList depois = livro.mid(geral + 1);
    const struct {
        const char* titulo;
        const char* linha;
        const char* total;
    } secoes[] = {
        {"Mercadorias do Estabelecimento em Poder de Terceiros", "73181500 P2",
         "Valor Total em Poder de Terceiros"},
        {"Mercadorias de Terceiros em Poder do Estabelecimento", "73181500 P1", "Valor Total de Terceiros"},
    };
    qsizetype antes = 0;
    for (const auto& c : secoes) {
        SCOPED_TRACE(c.titulo);
        const qsizetype titulo = depois.indexOf(QString::fromUtf8(c.titulo));
        ASSERT_GT(titulo, antes);
        EXPECT_EQ(depois.value(titulo + 2), "Pessoa: 5 - CLIENTE");
        const qsizetype linha = depois.indexOf(depois.filter(QString::fromUtf8(c.linha)).value(0));
        ASSERT_GT(linha, titulo);
        EXPECT_TRUE(depois[linha].endsWith(" 8,00") || depois[linha].endsWith(" 30,00"));
        const QStringList total = depois.filter(QString::fromUtf8(c.total));
        ASSERT_EQ(total.size(), 1);
        EXPECT_TRUE(total[0].endsWith(depois[linha].right(6))) << total[0].toStdString();
        antes = titulo;
    }
    EXPECT_TRUE(depois.filter(" P3 ").isEmpty());

    TPlanilha p(QString{});
    LivroRegistroPlanilha({2024, 3}, false, p);
    const PlanilhaLida l = LePlanilha(p.Gerar(QDir(pasta_.path()).filePath("livro"), false));
    int geralP = 0, terceiros = 0, totalTerceiros = 0;
    for (int r = 1; r < 150; ++r) {
        const QString c = l[QStringLiteral("C%1").arg(r)].valor;
        const QString a = l[QStringLiteral("A%1").arg(r)].valor;
        if (c == "Valor Total Geral") geralP = r;
        if (a == "Mercadorias de Terceiros em Poder do Estabelecimento") terceiros = r;
        if (c == "Valor Total de Terceiros") totalTerceiros = r;
    }
    ASSERT_GT(geralP, 0);
    ASSERT_GT(terceiros, geralP);
    ASSERT_GT(totalTerceiros, terceiros);
    EXPECT_EQ(l[QStringLiteral("A%1").arg(terceiros + 2)].valor, "Pessoa: 5 - CLIENTE");
    EXPECT_EQ(l[QStringLiteral("B%1").arg(terceiros + 4)].valor, "P1");
    EXPECT_DOUBLE_EQ(l[QStringLiteral("G%1").arg(terceiros + 4)].Numero(), 30);
    EXPECT_EQ(l[QStringLiteral("G%1").arg(totalTerceiros)].formula,
              QStringLiteral("SUM(G%1:G%2)").arg(terceiros + 1).arg(totalTerceiros - 2));
}

// Within a group the book lists the goods by their classification, not by the company's codes.
TEST_F(FerramentasInventario, LivroNaOrdemDaClassificacaoFiscal) {
    Linha("P1", 10, 1.5);
    Linha("P2", 4, 2);
    Executa("update materiais set mat_ncm='7318.14.00' where mat_pk=2");
    const QStringList livro = LivroRegistro({2024, 3}, false);
    const qsizetype p1 = livro.indexOf(livro.filter("73181500 P1").value(0));
    const qsizetype p2 = livro.indexOf(livro.filter("73181400 P2").value(0));
    ASSERT_GE(p1, 0);
    ASSERT_GE(p2, 0);
    EXPECT_LT(p2, p1);

    TPlanilha p(QString{});
    LivroRegistroPlanilha({2024, 3}, false, p);
    const PlanilhaLida l = LePlanilha(p.Gerar(QDir(pasta_.path()).filePath("livro"), false));
    // Type 1, "Material Revenda": its lines start two rows below its header.
    int titulo = 0;
    for (int r = 1; r < 60 && titulo == 0; ++r)
        if (l[QStringLiteral("A%1").arg(r)].valor == "Tipo de Material: 1 - Material Revenda") titulo = r;
    ASSERT_GT(titulo, 0);
    EXPECT_EQ(l[QStringLiteral("B%1").arg(titulo + 3)].valor, "P2");
    EXPECT_EQ(l[QStringLiteral("B%1").arg(titulo + 4)].valor, "P1");
}

TEST_F(FerramentasInventario, LivroVazioTemSeteGruposZerados) {
    const QStringList l = LivroRegistroVazio(QDate(2024, 2, 1));
    EXPECT_TRUE(
        l.contains("Registro de Inventário          Mes: 02 - 2024         Data Fechamento: 29/02/2024"));
    EXPECT_EQ(l.filter("Tipo de Material: ").size(), 7);
    EXPECT_EQ(l.filter("Valor Total Grupo").size(), 7);
    EXPECT_TRUE(l.last().startsWith("Valor Total Geral"));
    EXPECT_TRUE(l.last().endsWith(QString(20, u' ') + "         0,00"));
    EXPECT_EQ(l.last().size(), 30 + 69 + 20 + 13);
}

} // namespace
