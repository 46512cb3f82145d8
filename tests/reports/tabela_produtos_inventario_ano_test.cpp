// The inventory from the start of the year: the rebuilt balance from December's inventory and the
// year's notes, the stock adjustment after the operator's authorisation (all products or none) and the
// month's inventory rows.
#include "core/aborta.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "reports/inventario_ano.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/reports/tabela_produtos_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"
#include "tests/support/sem_chave_unica.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

class InventarioInicioAno : public TabelaProdutos {
protected:
    void SetUp() override {
        TabelaProdutos::SetUp();
        ExecutaTeste("delete from inventario where mat_id starting with 'TPY-'");
        ApagaNotas(7500, 7509);
    }
    void TearDown() override {
        ApagaNotas(7500, 7509);
        ExecutaTeste("delete from inventario where mat_id starting with 'TPY-'");
        // The denied-note case's own product, which the other cases do not count on.
        ExecutaTeste("delete from materiais where mat_id='TPY-D'");
        TabelaProdutos::TearDown();
    }
    static void Inventario(const QString& codigo, int ano, int mes, int saldo, double custo) {
        ExecutaTeste(
            QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo,"
                           "inv_custo)values(gen_id(gen_inventario_inv_id,1),%1,%2,'0','%3',%4,%5)")
                .arg(ano)
                .arg(mes)
                .arg(codigo)
                .arg(saldo)
                .arg(NumeroSQL(custo)));
    }
    // TPY-A: 10 in December, an entry of 2,5 kg and a write-off of 1 in January: 11,5. (The entry
    // counted as 3 once, rounded up, and 12 went into the inventory and the stock.)
    static int Prepara() {
        const int a = Produto("TPY-A", 2);
        Saldo(a, 1, 5);
        Inventario("TPY-A", 2024, 12, 10, 2);
        Nota({.id = 7500,
              .num = 7500,
              .dh = QDateTime(QDate(2025, 1, 5), QTime(9, 0)),
              .es = "E",
              .fis_cfop = 1102});
        Item(7500, {.mat = "TPY-A", .quant = 2.5, .prven = 4, .cfop = 1102});
        Nota({.id = 7501, .num = 7501, .dh = QDateTime(QDate(2025, 1, 6), QTime(9, 0)), .fis_cfop = 5927});
        Item(7501, {.mat = "TPY-A", .quant = 1, .cfop = 5927});
        ExecutaTeste("update notas set est_id=1 where not_id in(7500,7501)");
        return a;
    }
    static const InventarioAno* Do(const std::vector<InventarioAno>& v, const QString& codigo) {
        for (const InventarioAno& p : v)
            if (p.codigo == codigo) return &p;
        return nullptr;
    }
};

TEST_F(InventarioInicioAno, SaldoReconstruidoContaEntradasExatasEBaixaForaDoFinal) {
    Prepara();
    const auto v = MontaInventarioAno(QDate(2025, 1, 15), true);
    const InventarioAno* p = Do(v, "TPY-A");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->saldoInicial, 10);
    // 2,5 kg entered is 2,5, not 3 (the rounding up made 2,5 kg 3).
    EXPECT_EQ(p->entNF, Moeda::DeDouble(2.5));
    EXPECT_EQ(p->saiNF, -1);
    EXPECT_EQ(p->baixa, -1);
    EXPECT_EQ(p->final, Moeda::DeDouble(11.5));
    EXPECT_EQ(p->proprio, Moeda(5));
    // Before the notes: only the opening balance.
    EXPECT_EQ(Do(MontaInventarioAno(QDate(2025, 1, 1), false), "TPY-A")->final, 10);
}

TEST_F(InventarioInicioAno, NotaDenegadaDesfeitaNaoContaNoSaldoReconstruido) {
    // Exits of 4 in January: one standing, one whose denial undid its stock (the note keeps its
    // situation and has no cancellation time), one cancelled.
    Produto("TPY-D", 2);
    Inventario("TPY-D", 2024, 12, 10, 2);
    for (int id : {7502, 7503, 7504}) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2025, 1, 7), QTime(9, 0)),
              .cancelada = id == 7504,
              .fis_cfop = 5102});
        Item(id, {.mat = "TPY-D", .quant = 4, .cfop = 5102});
    }
    ExecutaTeste("update notas set est_id=1 where not_id in(7502,7503,7504)");
    ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=8,not_desfeita='S' where not_id=7503");
    const InventarioAno* p = Do(MontaInventarioAno(QDate(2025, 1, 15), false), "TPY-D");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->saiNF, -4);
    EXPECT_EQ(p->final, 6);
}

TEST_F(InventarioInicioAno, ListagemPorSecaoEAjusteDeHojeMoveOEstoqueNormalPelaDiferenca) {
    const int a = Prepara();
    RespostaDialogo data;
    data.confirmado = true;
    data.data1 = QDateTime(QDate(2025, 1, 14), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, data, "Digite a Data de Referência:");
    ExecutaTeste("delete from temp_ultimo_custo where mat_id='TPY-A'");
    ExecutaTeste("insert into temp_ultimo_custo(mat_id,custo_unit)values('TPY-A',4.25)");
    TfrmTP tp;
    tp.setWindowTitle("Tabela de Produtos");
    QStringList titulos;
    QObject::connect(&tp, &QWidget::windowTitleChanged, [&titulos](const QString& t) { titulos << t; });
    tp.xxxxx1Click();
    ExecutaTeste("delete from temp_ultimo_custo where mat_id='TPY-A'");
    const int produtos = ValorTeste("select count(*) from materiais").toInt();
    ASSERT_EQ(titulos.size(), produtos + 1) << "o andamento conta cada produto, depois volta o título";
    EXPECT_EQ(titulos.first(), "0");
    EXPECT_EQ(titulos[produtos - 1], QString::number(produtos - 1));
    EXPECT_EQ(tp.windowTitle(), "Tabela de Produtos");
    EXPECT_TRUE(listagem.contains("Registro de Inventário          Ref.: 14/01/2025"));
    // With its last cost (4,00 of the entry) it stands among the positive ones with cost.
    const int secao = static_cast<int>(listagem.indexOf("Materiais com saldo final positivo e com custo."));
    const int zerados = static_cast<int>(listagem.indexOf("Materiais com saldo final zerado."));
    int linha = -1;
    for (int i = 0; i < listagem.size(); ++i)
        if (listagem[i].mid(21).startsWith("TPY-A")) linha = i;
    EXPECT_GT(linha, secao);
    EXPECT_LT(linha, zerados);
    // The entry column states 2,5 (it stated 3, rounded up).
    EXPECT_EQ(listagem[linha].mid(21 + 21 + 49, 6 + 1 + 14 + 1 + 6), "    10           2,00    2,5");
    EXPECT_EQ(listagem[linha].right(15), "           4,25") << "custo da última compra";
    EXPECT_TRUE(listagem.last().startsWith("Total"));

    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 15), true);
    std::erase_if(v, [](const InventarioAno& p) { return p.codigo != "TPY-A"; });
    ExecutaTeste("delete from autorizacao_operacao");
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    // 5 in stock against 11,5 rebuilt: 6,5 more, exactly (it was 12 and 7, from the rounded entry).
    Roteiro().EsperaMensagem("TPY-A   6,5");
    ExecutaProtegido([&] { AjustaEstoqueInventarioAno(v); });
    administrador.reset();
    EXPECT_EQ(TdmoB::SaldoEstoque(a, 1), Moeda::DeDouble(11.5));
    // The adjustment made, its authorization recorded with it.
    EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Ajustar o estoque "
                         "pelo inventário anual'")
                  .toInt(),
              1);
}

TEST_F(InventarioInicioAno, AjusteQueFalhaNoMeioNaoMoveNenhumProduto) {
    const int a = Prepara();
    ExecutaTeste("delete from autorizacao_operacao");
    const int b = Produto("TPY-B");
    Saldo(b, 1, 1);
    Inventario("TPY-B", 2024, 12, 4, 1);
    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 15), true);
    std::erase_if(v, [](const InventarioAno& p) { return !p.codigo.startsWith("TPY-"); });
    ASSERT_EQ(v.size(), 2u);
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    Roteiro().EsperaMensagem("TPY-A   6,5"); // 7 while the 2,5 kg entry counted 3
    Roteiro().EsperaMensagem("TPY-B   3");
    Roteiro().EsperaMensagem(); // the database's refusal
    {
        FalhaNaLinha falha("MATERIAIS_SALDO", 2);
        ExecutaProtegido([&] { AjustaEstoqueInventarioAno(v); });
    }
    administrador.reset();
    EXPECT_EQ(TdmoB::SaldoEstoque(a, 1), Moeda(5));
    EXPECT_EQ(TdmoB::SaldoEstoque(b, 1), Moeda(1));
    // Nothing adjusted: no record of an authorization for it.
    EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Ajustar o estoque "
                         "pelo inventário anual'")
                  .toInt(),
              0);
}

TEST_F(InventarioInicioAno, FimDeMesPassadoGravaOInventarioDoMesUmaVez) {
    Prepara();
    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 14), false);
    std::erase_if(v, [](const InventarioAno& p) { return p.codigo != "TPY-A"; });
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
    Roteiro().RespondeSN(true, "inserir o resultado");
    GravaInventarioAno(v, 2025, 1);
    EXPECT_EQ(Roteiro().FocoDaPergunta("inserir o resultado"), "Não");
    // The month's row keeps 11,5 (12 once, the entry rounded up).
    EXPECT_DOUBLE_EQ(
        ValorTeste("select inv_saldo from inventario where inv_ano=2025 and inv_mes=1 and mat_id='TPY-A'")
            .toDouble(),
        11.5);
    // The month holds rows now: not offered again.
    GravaInventarioAno(v, 2025, 1);
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
    // Once the month is closed its inventory is filed (K200): told before the question, nothing written.
    ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(981901,1,2025)");
    Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
    GravaInventarioAno(v, 2025, 1);
    EXPECT_EQ(ValorTeste("select count(*) from inventario where inv_ano=2025 and inv_mes=1").toInt(), 0);
    ExecutaTeste("delete from apuracao where apu_id=981901");
}

// A product entered twice in December is listed once, with the two balances together: it adjusts the
// stock once and the month gets one row of it.
TEST_F(InventarioInicioAno, DuasLinhasDeDezembroListamOProdutoUmaVez) {
    // As an older database may hold them: new ones are refused.
    const SemChaveUnica antiga("UN_INVENTARIO_ITEM",
                               QStringLiteral("delete from inventario where mat_id starting with 'TPY-'"));
    const int a = Prepara();
    Inventario("TPY-A", 2024, 12, 4, 5.5); // with the 10 at 2,00: 14 at 3,00
    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 15), true);
    std::erase_if(v, [](const InventarioAno& p) { return p.codigo != "TPY-A"; });
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].saldoInicial, 14);
    EXPECT_EQ(v[0].custoInicial, Moeda(3));
    // 15,5 with the exact 2,5 kg entry (16 while it counted 3), so 10,5 more to stock (was 11).
    EXPECT_EQ(v[0].final, Moeda::DeDouble(15.5));

    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    Roteiro().EsperaMensagem("TPY-A   10,5");
    ExecutaProtegido([&] { AjustaEstoqueInventarioAno(v); });
    administrador.reset();
    EXPECT_EQ(TdmoB::SaldoEstoque(a, 1), Moeda::DeDouble(15.5));

    v = MontaInventarioAno(QDate(2025, 1, 14), false);
    std::erase_if(v, [](const InventarioAno& p) { return p.codigo != "TPY-A"; });
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
    Roteiro().RespondeSN(true, "inserir o resultado");
    GravaInventarioAno(v, 2025, 1);
    EXPECT_EQ(
        ValorTeste(
            "select count(*)||'/'||cast(max(inv_saldo) as numeric(18,1)) from inventario where inv_ano=2025 "
            "and inv_mes=1 and mat_id='TPY-A'")
            .toString(),
        "1/15.5"); // 16 while the entry counted 3
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
}

// Another workstation fills the month while the question is up: nothing of this one is written.
TEST_F(InventarioInicioAno, MesGravadoPorOutraEstacaoNaoRecebeSegundaCopia) {
    Prepara();
    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 14), false);
    std::erase_if(v, [](const InventarioAno& p) { return p.codigo != "TPY-A"; });
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "inserir o resultado");
    Roteiro().RespondeSN(true, "inserir o resultado"); // the other workstation's
    b.AntesDaEscrita([&v] { GravaInventarioAno(v, 2025, 1); });
    Roteiro().EsperaMensagem("foi gravado em outra estação");
    GravaInventarioAno(v, 2025, 1);
    EXPECT_EQ(ValorTeste("select count(*) from inventario where inv_ano=2025 and inv_mes=1").toInt(), 1);
    ExecutaTeste("delete from inventario where inv_ano=2025 and inv_mes=1");
}

// The stock moved by another workstation after the listing: the adjustment would undo that move, so no
// product is adjusted.
TEST_F(InventarioInicioAno, AjusteRecusadoQuandoOutraEstacaoMoveuOEstoque) {
    const int a = Prepara();
    const int b = Produto("TPY-B");
    Saldo(b, 1, 1);
    Inventario("TPY-B", 2024, 12, 4, 1);
    std::vector<InventarioAno> v = MontaInventarioAno(QDate(2025, 1, 15), true);
    std::erase_if(v, [](const InventarioAno& p) { return !p.codigo.startsWith("TPY-"); });
    SegundaEstacao outra;
    outra.AntesDaEscrita([] {
        TransacaoBanco t;
        ASSERT_TRUE(
            TdmoB::Movimenta_Estoque(t, 1, "TPY-B", Moeda(-1), Moeda(0), false, 11, 0, -1, -1, QString()));
        t.Confirma();
    });
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    Roteiro().EsperaMensagem("TPY-A   6,5"); // 7 while the 2,5 kg entry counted 3
    Roteiro().EsperaMensagem("TPY-B   3");
    Roteiro().EsperaMensagem("O estoque de \"TPY-B\" mudou em outra estação");
    ExecutaProtegido([&] { AjustaEstoqueInventarioAno(v); });
    administrador.reset();
    EXPECT_EQ(TdmoB::SaldoEstoque(a, 1), Moeda(5));
    EXPECT_EQ(TdmoB::SaldoEstoque(b, 1), Moeda(0)) << "só a saída da outra estação";
}

} // namespace
