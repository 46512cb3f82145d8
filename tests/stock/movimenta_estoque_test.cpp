// The stock ledger: balances, ledger rows with their running balances and values, the average cost,
// refusals, the place rules and the ledger readers.
#include "core/aborta.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int Produto = 1;
const QString Codigo = QStringLiteral("P1");

void DefineCusto(double custo, int pk = Produto) {
    Executa(
        QStringLiteral("update materiais set mat_prcom=%1 where mat_pk=%2").arg(custo, 0, 'f', 4).arg(pk));
}

int ContaLinhas(const QString& sql) {
    return ValorTeste(sql).toInt();
}

struct LinhaFluxo {
    bool existe = false;
    double quant = 0, custo = 0, saldoEst = 0, saldoTot = 0, custoTot = 0;
    int estoque = 0;
};

LinhaFluxo UltimaLinha() {
    LinhaFluxo l;
    const QString filtro =
        QStringLiteral(" from fluxo_novo where flu_id=(select max(flu_id) from fluxo_novo)");
    if (ContaLinhas("select count(*) from fluxo_novo") == 0) return l;
    l.existe = true;
    l.quant = ValorTeste("select flu_quant" + filtro).toDouble();
    l.custo = ValorTeste("select flu_custo" + filtro).toDouble();
    l.saldoEst = ValorTeste("select flu_saldo_est" + filtro).toDouble();
    l.saldoTot = ValorTeste("select flu_saldo_tot" + filtro).toDouble();
    l.custoTot = ValorTeste("select flu_custo_tot" + filtro).toDouble();
    l.estoque = ValorTeste("select est_id" + filtro).toInt();
    return l;
}

class Movimento : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        for (int est : {-1, 1, 2, 9, 10, 999})
            InsereEstoque(est, QStringLiteral("ESTOQUE %1").arg(est));
        InsereMaterial(Produto, Codigo, "PARAFUSO");
        InsereMaterial(2, "P2", "PORCA");
    }
    void TearDown() override { CNPJEmpresa = cnpjAntes_; }

    // An ordinary note movement of the product.
    static void Move(int est, Moeda quant, Moeda pr = {}, bool custeado = false, const QString& data = {}) {
        TdmoB::Movimenta_Estoque(est, Codigo, quant, pr, custeado, 1, 100, 55, -1, data);
    }

    QString cnpjAntes_ = CNPJEmpresa;
};

TEST_F(Movimento, SaldosValoresECustoMedio) {
    const struct {
        const char* nome;
        std::vector<std::pair<int, double>> saldos; // place, balance before
        double custo;                               // average cost before
        int estoque;
        double quant, pr;
        bool custeado;
        double custoApos, fluCusto, saldoEst, saldoTot, fluCustoTot;
    } casos[] = {
        {"entrada custeada refaz a media", {{1, 20}, {2, 10}}, 10, 1, 10, 20, true, 12.5, 200, 30, 40, 500},
        {"media arredondada em quatro casas",
         {{1, 40}},
         12.5,
         1,
         3,
         7.3333,
         true,
         12.1395,
         21.9999,
         43,
         43,
         521.9985},
        {"total negativo que volta a zero", {{9, -5}}, 10, 9, 5, 30, true, 10, 150, 0, 0, 0},
        // The shortfall is not averaged in: the entry's cost is the new average.
        {"total negativo que passa a positivo", {{2, -5}}, 10, 2, 10, 20, true, 20, 200, 5, 5, 100},
        {"preco zero fica com a media", {{1, 10}}, 8, 2, 5, 0, true, 8, 40, 5, 15, 120},
        {"primeiro custo vem do preco", {}, 0, 2, 5, 6, true, 6, 30, 5, 5, 30},
        {"entrada sem custo fica com a media", {{2, 10}}, 8, 2, 5, 50, false, 8, 40, 15, 15, 120},
        {"saida vale o custo medio", {{1, 10}}, 8, 1, -4, 99, true, 8, 32, 6, 6, 48},
        {"saida que zera o saldo", {{1, 4}, {2, 1}}, 8, 1, -4, 0, false, 8, 32, 0, 1, 8},
        {"emprestimo sai alem do saldo", {}, 8, 9, -2, 0, false, 8, 16, -2, -2, -16},
        {"ativo fixo sem valor e fora do total", {{1, 10}, {999, 2}}, 8, 999, 3, 50, true, 8, 0, 5, 13, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"fluxo_novo", "materiais_saldo"});
        for (const auto& [est, saldo] : c.saldos)
            InsereSaldo(est, Produto, saldo);
        DefineCusto(c.custo);

        Move(c.estoque, Moeda::DeDouble(c.quant), Moeda::DeDouble(c.pr), c.custeado);

        EXPECT_EQ(TdmoB::MAT_PRCOM(Codigo), Moeda::DeDouble(c.custoApos));
        EXPECT_EQ(TdmoB::SaldoEstoque(Produto, c.estoque), Moeda::DeDouble(c.saldoEst));
        const LinhaFluxo l = UltimaLinha();
        ASSERT_TRUE(l.existe);
        EXPECT_EQ(l.estoque, c.estoque);
        EXPECT_DOUBLE_EQ(l.quant, c.quant);
        EXPECT_DOUBLE_EQ(l.custo, c.fluCusto);
        EXPECT_DOUBLE_EQ(l.saldoEst, c.saldoEst);
        EXPECT_DOUBLE_EQ(l.saldoTot, c.saldoTot);
        EXPECT_DOUBLE_EQ(l.custoTot, c.fluCustoTot);
        if (c.saldoEst == 0) // a balance brought to zero leaves no row behind
            EXPECT_EQ(
                ContaLinhas(
                    QStringLiteral("select count(*) from materiais_saldo where est_id=%1").arg(c.estoque)),
                0);
    }
}

TEST_F(Movimento, CamposDaLinhaDoFluxo) {
    DefineCusto(5);
    TdmoB::Movimenta_Estoque(2, Codigo, 3, 5, false, 7, 321, -1, -1, "05/03/2024");
    EXPECT_EQ(
        ValorTeste("select flu_tipo||'/'||flu_doc||'/'||coalesce(flu_doc_num,-9)||'/'||coalesce(p_id,-9)||'/'"
                   "||mat_pk from fluxo_novo")
            .toString(),
        "7/321/-9/-9/1");
    EXPECT_EQ(ValorTeste("select flu_data from fluxo_novo").toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    EsvaziaTabelas({"fluxo_novo"});
    InserePessoa({42, "CLIENTE"});
    TdmoB::Movimenta_Estoque(2, Codigo, 1, 5, false, 1, 900, 77, 42, "");
    EXPECT_EQ(ValorTeste("select flu_doc_num||'/'||p_id from fluxo_novo").toString(), "77/42");
    // Without a forced date, the server's clock.
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo where flu_data>current_timestamp-1 and "
                          "flu_data<=current_timestamp"),
              1);
}

TEST_F(Movimento, NadaAconteceSemQuantidadeEstoqueOuDocumento) {
    DefineCusto(5);
    TdmoB::Movimenta_Estoque(2, Codigo, 0, 5, true, 1, 1, -1, -1, "");
    TdmoB::Movimenta_Estoque(0, Codigo, 3, 5, true, 1, 1, -1, -1, "");
    TdmoB::Movimenta_Estoque(2, Codigo, 3, 5, true, 1, 0, -1, -1, "");
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
    EXPECT_EQ(ContaLinhas("select count(*) from materiais_saldo"), 0);

    // The inventory adjustment has no document.
    TdmoB::Movimenta_Estoque(2, Codigo, 3, 5, false, TdmoB::FluxoTransferenciaInterna, 0, -1, -1, "");
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo where flu_doc=0 and flu_tipo=11"), 1);
}

TEST_F(Movimento, SaidaSemSaldoRecusadaSemGravarNada) {
    DefineCusto(5);
    InsereSaldo(1, Produto, 3);
    Roteiro().EsperaMensagem(
        QStringLiteral("O ítem P1 não tem saldo suficiente no estoque 1\r\r. A baixa não foi feita."));
    Move(1, -4);
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 1), Moeda(3));
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
}

// The balance row the movement read is not there for its write (another workstation's movement got to
// it first; here the write's transaction started before the row was committed, so it can't see it): an
// entry is told it was not made, never the exit's shortage.
TEST_F(Movimento, EntradaQueNaoAchaOSaldoLidoTemAMensagemDeEntrada) {
    DefineCusto(5);
    SegundaEstacao escrita;
    Roteiro().EsperaMensagem();
    bool feito = true;
    {
        TransacaoBanco t(escrita.Banco());
        InsereSaldo(1, Produto, 3);
        feito = TdmoB::Movimenta_Estoque(t, 1, Codigo, 4, 5, false, 1, 100, 55, -1, "");
    }
    EXPECT_FALSE(feito);
    EXPECT_EQ(
        Roteiro().Mensagens(),
        QStringList{"O saldo do ítem P1 no estoque 1 foi alterado em outra estação ao mesmo tempo.\r\rA "
                    "entrada não foi feita."});
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 1), Moeda(3));
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
}

// Another workstation moves the product after this one's operation began and before its movement reads
// the balances: the movement starts from what the other left, in the same place or another, so the
// ledger's running balances follow each other.
TEST_F(Movimento, DuasEstacoesMovendoAoMesmoTempoEncadeiamOsSaldos) {
    struct Caso {
        const char* nome;
        int estoqueOutra;
        double saldoEst, saldoTot; // of this workstation's ledger row
    };
    const Caso casos[] = {{"no mesmo estoque", 1, 9, 14}, {"em outro estoque", 2, 6, 14}};
    DefineCusto(5);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"fluxo_novo", "materiais_saldo"});
        InsereSaldo(1, Produto, 5);
        InsereSaldo(2, Produto, 5);
        SegundaEstacao b;
        bool feito = false;
        try {
            TransacaoBanco t;
            Bdfb->SelectUmValor("select 1 from rdb$database");
            b.Faz([&] { TdmoB::Movimenta_Estoque(c.estoqueOutra, Codigo, 3, 5, false, 1, 101, 56, -1, ""); });
            feito = TdmoB::Movimenta_Estoque(t, 1, Codigo, 1, 5, false, 1, 100, 55, -1, "");
            t.Confirma();
        } catch (const AbortaSilencioso&) {
        }
        EXPECT_TRUE(feito);
        const LinhaFluxo l = UltimaLinha();
        EXPECT_EQ(l.saldoEst, c.saldoEst);
        EXPECT_EQ(l.saldoTot, c.saldoTot);
        EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 1), Moeda::DeDouble(c.saldoEst));
        EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 2);
    }
}

TEST_F(Movimento, SaldoZeradoSomeComTodosOsZerados) {
    DefineCusto(5);
    InsereSaldo(2, Produto, 4);
    InsereSaldo(2, 2, 0); // left behind by someone else
    Move(2, -4);
    EXPECT_EQ(ContaLinhas("select count(*) from materiais_saldo"), 0);

    // Fractions that add up to zero in floating point leave no dust behind either.
    for (double q : {0.1, 0.2, -0.3})
        Move(2, Moeda::DeDouble(q), Moeda(5));
    EXPECT_EQ(ContaLinhas("select count(*) from materiais_saldo"), 0);
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo(Produto, 2), Moeda());
}

TEST_F(Movimento, VinculoNaLinhaDoChamador) {
    DefineCusto(5);
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(1,'P1',1,'A')");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant) values(7,1,'P1',1)");
    TdmoB::Movimenta_Estoque(2, Codigo, 1, 5, false, 3, 1, -1, -1, "itemlp", "flu_id", "ilp_id", "7", "");
    EXPECT_EQ(ValorTeste("select flu_id from itemlp where ilp_id=7").toInt(),
              ValorTeste("select max(flu_id) from fluxo_novo").toInt());
}

TEST_F(Movimento, PausaUmaVezDepoisDoCommitNuncaComSaldosPresos) {
    // Twenty movements of one operation: the balance rows stay locked only for the writes, and the short
    // pause comes once, after the commit. Pauses are counted, not timed: a loaded machine changes nothing.
    DefineCusto(5);
    const unsigned long long antes = EsperasFeitas();
    {
        TransacaoBanco t;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(TdmoB::Movimenta_Estoque(t, 2, Codigo, 1, 5, false, 1, 100, 55, -1, {}));
        EXPECT_EQ(EsperasFeitas(), antes);
        t.Confirma();
    }
    EXPECT_EQ(EsperasFeitas(), antes + 1);
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 2), Moeda(20));

    // A refused operation's pause goes with it: the next one still pauses.
    {
        TransacaoBanco t;
        ASSERT_TRUE(TdmoB::Movimenta_Estoque(t, 2, Codigo, 1, 5, false, 1, 100, 55, -1, {}));
    }
    EXPECT_EQ(EsperasFeitas(), antes + 1);
    Move(2, 1);
    EXPECT_EQ(EsperasFeitas(), antes + 2);
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 2), Moeda(21));
}

TEST_F(Movimento, EstoqueNormalReativaProdutoEPedeCustoValido) {
    // An entry into place 2 leaves an inactive product as it is; into place 1 it reactivates it.
    Executa("update materiais set mat_ativo='N' where mat_pk=1");
    DefineCusto(5);
    Move(2, 2);
    EXPECT_EQ(ValorTeste("select mat_ativo from materiais where mat_pk=1").toString().trimmed(), "N");
    Move(1, 2);
    EXPECT_EQ(ValorTeste("select mat_ativo from materiais where mat_pk=1").toString().trimmed(), "S");

    // No valid cost after an entry into place 1: the user is asked for one.
    const struct {
        const char* nome;
        bool responde;
        double valor;
        double custoFinal;
        bool invalido;
        const char* daOutra = nullptr; // while the cost is asked
    } casos[] = {
        {"novo custo gravado", true, 15.25, 15.25, false},
        {"cancelado fica como estava", false, 0, 0, false},
        {"zero recusado", true, 0, 0, true},
        {"o de outra estação fica", true, 15.25, 9, false, "update materiais set mat_prcom=9 where mat_pk=1"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        DefineCusto(0);
        Roteiro().EsperaMensagem(
            QStringLiteral("O custo do ítem \"P1 - PARAFUSO\" está igual a \"0\" e esse valor é inválido."));
        RespostaDialogo r;
        r.confirmado = c.responde;
        r.valor = c.valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o novo custo unitário para o ítem \"P1\".");
        if (c.daOutra) {
            Roteiro().Durante(
                [&outra, sql = QString::fromLatin1(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
            Roteiro().EsperaMensagem(
                "O custo do ítem \"P1\" foi informado em outra estação. Nada foi gravado.");
        }
        if (c.invalido) Roteiro().EsperaMensagem("Valor Inválido.");
        Move(1, 1);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(TdmoB::MAT_PRCOM(Codigo), Moeda::DeDouble(c.custoFinal));
    }
    // Exits never ask.
    Move(1, -1);
}

TEST_F(Movimento, EstoqueDeTerceirosConformeAEmpresa) {
    CNPJEmpresa = "11222333000181";
    DefineCusto(5);
    Move(-1, 2);
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, -1), Moeda(2));
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 1), Moeda());

    const InterruptorTeste grupo(TdmoB::InterruptorTerceirosNoNormal, "11222333");
    Move(-1, 3);
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, -1), Moeda(2));
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 1), Moeda(3));
    EXPECT_EQ(UltimaLinha().estoque, 1);
}

TEST_F(Movimento, Estoque10EncerraOPrograma) {
    int codigoSaida = -1;
    auto encerraAntes = std::exchange(Bdfb->EncerraPrograma, [&](int codigo) { codigoSaida = codigo; });
    Roteiro().EsperaMensagem("Erro estoque 10. Ativo.");
    EXPECT_THROW(Move(10, 1), AbortaSilencioso);
    Bdfb->EncerraPrograma = encerraAntes;
    EXPECT_EQ(codigoSaida, TdmoB::CodigoSaidaEstoqueProibido);
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
}

TEST_F(Movimento, ProdutoDesconhecidoAbandonaSemGravar) {
    Roteiro().EsperaMensagem("O registro a que este se liga não existe mais");
    EXPECT_THROW(TdmoB::Movimenta_Estoque(2, "NAOEXISTE", 1, 1, true, 1, 1, -1, -1, ""), AbortaSilencioso);
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
    EXPECT_EQ(ContaLinhas("select count(*) from materiais_saldo"), 0);
}

TEST_F(Movimento, DataInvalidaNaoGrava) {
    EXPECT_ANY_THROW(Move(2, 1, 5, true, "31/02/2024"));
    EXPECT_EQ(ContaLinhas("select count(*) from fluxo_novo"), 0);
}

// A movement recorded last with an earlier date stands where its date puts it: it carries the balances of
// its day (10 + 1) and the later row carries it in its own (11 - 3), so the readers of the running
// balances, which follow the dates, find one chain: before the 5th 11, after the 3rd it opens at 11.
TEST_F(Movimento, LeitoresDoFluxoPelaOrdemDasDatas) {
    DefineCusto(5);
    Move(2, 10, {}, false, "01/03/2024");
    Move(2, -3, {}, false, "05/03/2024");
    Move(2, 1, {}, false, "02/03/2024"); // recorded last with an earlier date
    const auto dia = [](int d) { return QDateTime(QDate(2024, 3, d), QTime(15, 30)); };
    EXPECT_EQ(
        ValorTeste("select list(cast(flu_saldo_est as integer)||'/'||cast(flu_saldo_tot as integer)||'/'"
                   "||cast(flu_custo_tot as integer),' ') from (select * from fluxo_novo order by "
                   "flu_data,flu_id)")
            .toString(),
        "10/10/50 11/11/55 8/8/40");

    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo(Produto, 2), Moeda(8));
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo(Produto, 1), Moeda());
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo_antes_data(Produto, 2, dia(5)), Moeda(11));
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo_antes_data(Produto, 2, dia(2)), Moeda(10));
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo_antes_data(Produto, 2, dia(1)), Moeda());

    bool semFluxo = false;
    EXPECT_EQ(TdmoB::fluxo_primeiro_saldo_depois_data(Produto, 2, dia(3), semFluxo), Moeda(11));
    EXPECT_FALSE(semFluxo);
    EXPECT_EQ(TdmoB::fluxo_primeiro_saldo_depois_data(Produto, 2, dia(6), semFluxo), Moeda());
    EXPECT_TRUE(semFluxo);
}

TEST_F(Movimento, LeiturasDoProduto) {
    Executa("update materiais set mat_prcom=12.34567 where mat_pk=1");
    InsereSaldo(1, Produto, 4);
    InsereSaldo(2, Produto, 1.5);
    InsereSaldo(999, Produto, 100);
    EXPECT_EQ(TdmoB::SaldoEstoque(Codigo), Moeda::DeDouble(5.5));
    EXPECT_EQ(TdmoB::SaldoEstoque(QStringLiteral("P'1")), Moeda::DeDouble(5.5));
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 999), Moeda(100));
    EXPECT_EQ(TdmoB::SaldoEstoque(Produto, 5), Moeda());
    EXPECT_EQ(TdmoB::mat_id(Produto), Codigo);
    EXPECT_EQ(TdmoB::mat_id(99), "");
    EXPECT_EQ(TdmoB::MATDESCRICAO(2), "PORCA");
    EXPECT_EQ(TdmoB::MAT_PRCOM(" P1 "), Moeda::DeDouble(12.3457));
    EXPECT_EQ(TdmoB::MAT_PRCOM("P2"), Moeda());
}

TEST(CustoMedio, ExatoEmQuatroCasas) {
    const struct {
        double custo, total, pr, quant, esperado;
    } casos[] = {
        {10, 30, 20, 10, 12.5},
        {0.1, 3, 0.2, 3, 0.15},
        {1, 2, 2, 1, 1.3333},          // 1.33333...
        {1, 1, 2, 2, 1.6667},          // 1.66666...
        {1, 0.5, 1.0001, 0.5, 1.0001}, // 1.00005: the half goes up
        // No positive balance before the entry: the entry's own cost, never a mix with the shortfall.
        {10, -5, 20, 10, 20},        // was (10 × -5 + 20 × 10) / 5 = 30
        {10, -10, 20, 5, 20},        // was (−100 + 100) / −5 = 0
        {50, -8, 20, 2, 20},         // was (−400 + 40) / −6 = 60
        {10, 0, 7.5, 3, 7.5},        // nothing held before
        {10, 0.0001, 20, 1, 19.999}, // the smallest balance still averages
    };
    for (const auto& c : casos)
        EXPECT_EQ(CustoMedioApos(Moeda::DeDouble(c.custo), Moeda::DeDouble(c.total), Moeda::DeDouble(c.pr),
                                 Moeda::DeDouble(c.quant)),
                  Moeda::DeDouble(c.esperado))
            << c.custo << " " << c.total << " " << c.pr << " " << c.quant;
}

} // namespace
