// Stock held in processes with other parties: entries with the weighted cost, exits, the movement rows,
// closing and reopening, the consistency checks that end the program and the availability check.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "stock/estoque_processos.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// An exit beyond what the process holds now: told in words, the program goes on.
QString SemSaldoNoProcesso(int processo, const QString& mat) {
    return QStringLiteral("O processo de industrialização %1 não tem mais saldo suficiente do ítem %2: o "
                          "estoque do processo foi alterado em outra estação. A operação não foi feita.")
        .arg(processo)
        .arg(mat);
}

constexpr int Cliente = 501;
constexpr int Outro = 502;
const QString M1 = QStringLiteral("PR1");
const QString M2 = QStringLiteral("PR2");
const QString Cnpj = QStringLiteral("44555666000177");

const QString NaoFeita = QStringLiteral("\rA operação não foi feita.");

void Processo(int processo, const QString& tipo, int cfop, const QString& situacao = QStringLiteral("A"),
              int p_id = Cliente) {
    Executa(
        QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,ind_cfop)"
                       "values(%1,'%2',%3,'%4',%5)")
            .arg(processo)
            .arg(tipo)
            .arg(p_id)
            .arg(situacao)
            .arg(cfop));
}

void Estoque(int processo, int mat_pk, double quant, double custo) {
    Executa(QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                           "ind_custo)values(gen_id(gen_industrializacao_ind_id,1),%1,%2,%3,0,%4)")
                .arg(processo)
                .arg(mat_pk)
                .arg(quant, 0, 'f', 4)
                .arg(custo, 0, 'f', 4));
}

void Pendente(int processo, double pendente) {
    Executa(QStringLiteral("insert into remessa_subs(rs_id,ind_processo,rs_dh,mat_pk,rs_quant,rs_quant_pen,"
                           "rs_custo)values((select coalesce(max(rs_id),0)+1 from remessa_subs),%1,"
                           "current_timestamp,1,%2,%2,1)")
                .arg(processo)
                .arg(pendente, 0, 'f', 4));
}

int Conta(const QString& sql) {
    return ValorTeste(sql).toInt();
}

QString Situacao(int processo) {
    return ValorTeste(QStringLiteral("select ind_situacao from industrializacao_pro where ind_processo=%1")
                          .arg(processo))
        .toString()
        .trimmed();
}

struct Linha {
    bool existe = false;
    double quant = 0, custo = 0;
};

Linha LinhaDoProcesso(int processo, int mat_pk) {
    const QString filtro = QStringLiteral(" from industrializacao where ind_processo=%1 and mat_pk=%2")
                               .arg(processo)
                               .arg(mat_pk);
    Linha l;
    l.existe = Conta("select count(*)" + filtro) > 0;
    if (!l.existe) return l;
    l.quant = ValorTeste("select ind_quant" + filtro).toDouble();
    l.custo = ValorTeste("select ind_custo" + filtro).toDouble();
    return l;
}

// The newest movement row as "type/doc/material/process/quant/cost/balance/value".
QString UltimoMovimento() {
    return ValorTeste("select flu_tipo||'/'||flu_doc||'/'||mat_pk||'/'||ind_processo||'/'||"
                      "cast(flu_quant as numeric(18,4))||'/'||cast(flu_custo as numeric(18,4))||'/'||"
                      "cast(flu_saldo as numeric(18,4))||'/'||cast(flu_custo_tot as numeric(18,4)) "
                      "from fluxo_remessa where flu_id=(select max(flu_id) from fluxo_remessa)")
        .toString();
}

class Processos : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        EsvaziaBanco();
        InserePessoa({Cliente, "CLIENTE DO PROCESSO"});
        InserePessoa({Outro, "OUTRA PESSOA"});
        InsereMaterial(1, M1, "CHAPA");
        InsereMaterial(2, M2, "TUBO");
        cnpjAntes_ = std::exchange(CNPJEmpresa, Cnpj);
        encerraAntes_ = std::exchange(Bdfb->EncerraPrograma, [this](int codigo) { codigoSaida_ = codigo; });
        fimAntes_ = std::exchange(PedeFimAplicacao, [this] { ++fimPedido_; });
    }
    void TearDown() override {
        Bdfb->EncerraPrograma = encerraAntes_;
        PedeFimAplicacao = fimAntes_;
        CNPJEmpresa = cnpjAntes_;
        EXPECT_FALSE(Roteiro().Pendentes()) << "dialogs expected but not shown";
        // These rows point at products and persons that the other tests delete.
        Limpa();
    }
    static void Limpa() {
        EsvaziaTabelas({"fluxo_remessa", "remessa_subs", "industrializacao", "industrializacao_pro"});
    }

    // A manual movement of the screens: no CFOP, type "C".
    static bool Move(int processo, const QString& mat, Moeda quant, Moeda custo = {}, int p_id = Cliente) {
        return TdmoB::Movimenta_Est_Indust(0, TdmoB::ProcessoContratacao, processo, p_id, mat, quant, custo,
                                           TdmoB::FluxoRemessaManual, 0);
    }

    // The movement must be refused with `mensagem`, write nothing and leave the program running.
    void EsperaRecusa(const QString& mensagem, const std::function<void()>& movimento) {
        const int movimentos = Conta("select count(*) from fluxo_remessa");
        const int linhas = Conta("select count(*) from industrializacao");
        codigoSaida_ = -1;
        fimPedido_ = 0;
        Roteiro().EsperaMensagem(mensagem);
        EXPECT_THROW(movimento(), AbortaSilencioso);
        EXPECT_EQ(codigoSaida_, -1);
        EXPECT_EQ(fimPedido_, 0);
        EXPECT_EQ(Roteiro().Mensagens().value(Roteiro().Mensagens().size() - 1), mensagem);
        EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), movimentos);
        EXPECT_EQ(Conta("select count(*) from industrializacao"), linhas);
    }

    int codigoSaida_ = -1;
    int fimPedido_ = 0;

private:
    QString cnpjAntes_;
    std::function<void(int)> encerraAntes_;
    std::function<void()> fimAntes_;
};

TEST_F(Processos, EntradasFazemCustoPonderadoEGravamMovimento) {
    Processo(7, "C", 5901);
    ASSERT_TRUE(TdmoB::Movimenta_Est_Indust(5901, TdmoB::ProcessoContratacao, 7, Cliente, M1, 5, 20,
                                            TdmoB::FluxoRemessaNota, 3301));
    EXPECT_EQ(UltimoMovimento(), "1/3301/1/7/5.0000/0.0000/5.0000/100.0000");
    EXPECT_EQ(Conta("select count(*) from industrializacao where ind_processo=7 and ind_quant_r=0"), 1);

    ASSERT_TRUE(Move(7, M1, 5, 10));
    const Linha l = LinhaDoProcesso(7, 1);
    EXPECT_DOUBLE_EQ(l.quant, 10);
    EXPECT_DOUBLE_EQ(l.custo, 15);
    EXPECT_EQ(UltimoMovimento(), "0/0/1/7/5.0000/0.0000/10.0000/150.0000");
    EXPECT_EQ(Conta("select count(*) from fluxo_remessa where flu_data is not null"), 2);
}

TEST_F(Processos, QuantidadeEmQuatroCasas) {
    Processo(8, "C", 5901);
    // As a production lot computes it, in floating point.
    ASSERT_TRUE(TdmoB::Movimenta_Est_Indust(0, TdmoB::ProcessoContratacao, 8, Cliente, M1, 1.23456, 2.0,
                                            TdmoB::FluxoRemessaLote, 12));
    EXPECT_DOUBLE_EQ(LinhaDoProcesso(8, 1).quant, 1.2346);
    EXPECT_EQ(UltimoMovimento(), "3/12/1/8/1.2346/0.0000/1.2346/2.4692");
}

TEST_F(Processos, SaidasBaixamOuApagamEFecham) {
    const struct {
        const char* nome;
        double saida;
        bool outroMaterial, pendente;
        bool linhaFica;
        double saldo, valor;
        const char* situacao;
    } casos[] = {
        {"saida parcial mantem o custo", -4, false, false, true, 6, 90, "A"},
        {"saida total fecha o processo vazio", -10, false, false, false, 0, 0, "F"},
        {"outro material segura o processo aberto", -10, true, false, false, 0, 0, "A"},
        {"substituicao pendente segura o processo aberto", -10, false, true, false, 0, 0, "A"},
    };
    int processo = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++processo;
        Processo(processo, "C", 5901);
        Estoque(processo, 1, 10, 15);
        if (c.outroMaterial) Estoque(processo, 2, 1, 1);
        if (c.pendente) Pendente(processo, 2);

        ASSERT_TRUE(Move(processo, M1, Moeda::DeDouble(c.saida), 99));
        const Linha l = LinhaDoProcesso(processo, 1);
        EXPECT_EQ(l.existe, c.linhaFica);
        if (l.existe) {
            EXPECT_DOUBLE_EQ(l.quant, c.saldo);
            EXPECT_DOUBLE_EQ(l.custo, 15); // an exit never changes the cost
        }
        EXPECT_EQ(UltimoMovimento(), QStringLiteral("0/0/1/%1/%2/0.0000/%3/%4")
                                         .arg(processo)
                                         .arg(c.saida, 0, 'f', 4)
                                         .arg(c.saldo, 0, 'f', 4)
                                         .arg(c.valor, 0, 'f', 4));
        EXPECT_EQ(Situacao(processo), c.situacao);
    }
}

TEST_F(Processos, EntradaReabreProcessoFechado) {
    Processo(30, "C", 5901, "F");
    ASSERT_TRUE(Move(30, M2, 3, 4));
    EXPECT_EQ(Situacao(30), "A");
    EXPECT_DOUBLE_EQ(LinhaDoProcesso(30, 2).quant, 3);

    // Emptied again, it closes again.
    ASSERT_TRUE(Move(30, M2, -3));
    EXPECT_EQ(Situacao(30), "F");
}

TEST_F(Processos, QuantidadeZeroSoRegistraOQueOProcessoTem) {
    Processo(31, "C", 5901);
    ASSERT_TRUE(Move(31, M1, 0, 7));
    EXPECT_FALSE(LinhaDoProcesso(31, 1).existe);
    EXPECT_EQ(UltimoMovimento(), "0/0/1/31/0.0000/0.0000/0.0000/0.0000");

    Estoque(31, 2, 5, 2);
    ASSERT_TRUE(Move(31, M2, 0, 7));
    const Linha l = LinhaDoProcesso(31, 2);
    EXPECT_DOUBLE_EQ(l.quant, 5);
    EXPECT_DOUBLE_EQ(l.custo, 2);
    EXPECT_EQ(UltimoMovimento(), "0/0/2/31/0.0000/0.0000/5.0000/10.0000");
    EXPECT_EQ(Situacao(31), "A");
}

// What an exit finds missing at its write another workstation took after the caller's check: refused in
// words, nothing written, the program goes on.
TEST_F(Processos, SaidaAlemDoSaldoRecusadaSemEncerrar) {
    Processo(40, "C", 5901);
    Estoque(40, 1, 2, 3);
    struct Caso {
        QString mat;
        Moeda quant;
    };
    for (const Caso& c : {Caso{M1, Moeda::DeDouble(-2.0001)}, Caso{M2, Moeda(-1)}}) {
        SCOPED_TRACE(c.mat.toStdString());
        const int movimentos = Conta("select count(*) from fluxo_remessa");
        Roteiro().EsperaMensagem(SemSaldoNoProcesso(40, c.mat));
        EXPECT_FALSE(Move(40, c.mat, c.quant));
        EXPECT_EQ(codigoSaida_, -1);
        EXPECT_EQ(fimPedido_, 0);
        EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), movimentos);
        EXPECT_DOUBLE_EQ(LinhaDoProcesso(40, 1).quant, 2);
    }
}

// Two workstations take the same units out of a process, both having seen them there, the other's
// transaction still open while this one writes: this one waits, is told the process lacks them, the
// program goes on and the process keeps what the other left.
TEST_F(Processos, SaidaQueOutraEstacaoLevouAntesRecusadaSemEncerrar) {
    Processo(40, "C", 5901);
    Estoque(40, 1, 3, 2);
    SegundaEstacao b;
    b.AbertaAntesDaEscrita({QStringLiteral("update industrializacao set ind_quant=1 where ind_processo=40 and "
                                           "mat_pk=1")},
                           QStringLiteral("update industrializacao"));
    Roteiro().EsperaMensagem(SemSaldoNoProcesso(40, M1));
    EXPECT_FALSE(Move(40, M1, -2));
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(codigoSaida_, -1);
    EXPECT_EQ(fimPedido_, 0);
    EXPECT_DOUBLE_EQ(LinhaDoProcesso(40, 1).quant, 1);
    EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), 0);
}

TEST_F(Processos, ConferenciasDoProcessoRecusamSemEncerrar) {
    Processo(50, "P", 1901);
    const QString inicio = QStringLiteral("O processo de industrialização ");
    const struct {
        const char* nome;
        int cfop;
        QChar tipo;
        int processo, p_id;
        QString mensagem;
    } casos[] = {
        {"processo inexistente", 1901, u'P', 59, Cliente, inicio + "59 não existe." + NaoFeita},
        {"lote de producao com outro tipo", 0, u'C', 50, Cliente, inicio + "50 não é do tipo C" + NaoFeita},
        {"outra pessoa", 1901, u'P', 50, Outro, inicio + "50 não é da pessoa 502" + NaoFeita},
        {"cfop de outra familia", 5102, u'P', 50, Cliente,
         "O CFOP do processo 50 é incompatível com o CFOP da movimentação. (1901 / 5102)" + NaoFeita},
        {"devolucao de outra familia", 5916, u'P', 50, Cliente,
         "O CFOP do processo 50 é incompatível com o CFOP da movimentação. (1901 / 5916)" + NaoFeita},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EsperaRecusa(c.mensagem, [&] {
            TdmoB::Movimenta_Est_Indust(c.cfop, c.tipo, c.processo, c.p_id, M1, 1, 1, TdmoB::FluxoRemessaLote,
                                        77);
        });
    }
}

TEST_F(Processos, CfopDaFamiliaDispensaOTipo) {
    Processo(60, "P", 1901);
    // The note passes its own letter; with a CFOP only the family counts.
    ASSERT_TRUE(TdmoB::Movimenta_Est_Indust(1901, TdmoB::ProcessoRemessa, 60, Cliente, M1, 4,
                                            Moeda::DeDouble(2.5), TdmoB::FluxoRemessaNota, 10));
    for (int devolucao : {5902, 5903, 5900}) {
        SCOPED_TRACE(devolucao);
        ASSERT_TRUE(TdmoB::Movimenta_Est_Indust(devolucao, TdmoB::ProcessoRemessa, 60, Cliente, M1, -1, 0,
                                                TdmoB::FluxoRemessaNota, 11));
    }
    EXPECT_DOUBLE_EQ(LinhaDoProcesso(60, 1).quant, 1);
    EXPECT_EQ(UltimoMovimento().toStdString(), "1/11/1/60/-1.0000/0.0000/1.0000/2.5000");
}

TEST_F(Processos, PessoaDiferenteSoComInterruptor) {
    Processo(70, "C", 5901);
    Estoque(70, 1, 3, 1);
    const InterruptorTeste entrePessoas(TdmoB::InterruptorProcessosOutraPessoa, Cnpj.left(8));
    ASSERT_TRUE(Move(70, M1, 2, 1, Outro));
    EXPECT_DOUBLE_EQ(LinhaDoProcesso(70, 1).quant, 5);

    // The availability check always compares the person.
    const QString mensagem =
        QStringLiteral("O processo de industrialização 70 não é da pessoa 502") + NaoFeita;
    Roteiro().EsperaMensagem(mensagem);
    EXPECT_FALSE(TdmoB::Checa_Saldo_Indust(5901, TdmoB::ProcessoContratacao, 70, Outro, {M1}, {"1"}));
    EXPECT_EQ(fimPedido_, 0);
    EXPECT_EQ(codigoSaida_, -1);
}

TEST_F(Processos, LoteQueNaoGravaDevolveFalso) {
    Processo(80, "C", 5901);
    Roteiro().EsperaMensagem(); // the gateway's own message after its last attempt
    EXPECT_FALSE(Move(80, QStringLiteral("NAOCADASTRADO"), 1, 1));
    EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), 0);
    EXPECT_EQ(Conta("select count(*) from industrializacao"), 0);
    EXPECT_EQ(codigoSaida_, -1);
}

TEST_F(Processos, ChecaSaldoListaAsFaltas) {
    Processo(90, "P", 1901);
    Estoque(90, 1, 2, 5);
    const struct {
        const char* nome;
        QStringList materiais, quantidades;
        QString faltas; // empty: enough
        QChar fracionada = u'N';
    } casos[] = {
        {"tudo disponivel", {M1}, {"2"}, {}},
        {"meia unidade falta uma", {M1}, {"2,5"}, "     PR1-CHAPA -> Faltam 1\r"},
        {"material fora do processo", {M1, M2}, {"1", "3.2"}, "     PR2-TUBO -> Faltam 4\r"},
        {"duas faltas", {M2, M1}, {"1", "4"}, "     PR2-TUBO -> Faltam 1\r     PR1-CHAPA -> Faltam 2\r"},
        // Sold by weight, half a kilo short is told as such (it was told 1).
        {"por peso falta meio quilo", {M1}, {"2,5"}, "     PR1-CHAPA -> Faltam 0,5\r", u'S'},
        {"por peso falta o exato", {M1, M2}, {"1", "3,25"}, "     PR2-TUBO -> Faltam 3,25\r", u'S'},
    };
    const QChar antes = QuantFracionada;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QuantFracionada = c.fracionada;
        Roteiro().Limpa();
        if (!c.faltas.isEmpty()) Roteiro().EsperaMensagem(c.faltas);
        EXPECT_EQ(TdmoB::Checa_Saldo_Indust(5902, TdmoB::ProcessoPrestacao, 90, Cliente, c.materiais,
                                            c.quantidades),
                  c.faltas.isEmpty());
        if (!c.faltas.isEmpty()) {
            ASSERT_EQ(Roteiro().Mensagens().size(), 1);
            EXPECT_EQ(Roteiro().Mensagens()[0],
                      QStringLiteral("Não existe saldo suficiente no processo 90\rpara o(s) seguinte(s) "
                                     "ítem(ns):\r\r") +
                          c.faltas + QStringLiteral("\rOperação não confirmada."));
        }
    }
    QuantFracionada = antes;
    EXPECT_EQ(fimPedido_, 0);
}

TEST_F(Processos, ChecaSaldoConfereOProcesso) {
    Processo(95, "C", 5901);
    Estoque(95, 1, 10, 1);
    const struct {
        const char* nome;
        int cfop;
        int processo;
        QString mensagem;
    } casos[] = {
        {"processo inexistente", 1902, 96, "O processo de industrialização 96 não existe." + NaoFeita},
        {"cfop de outra familia", 1916, 95,
         "O CFOP do processo 95 é incompatível com o CFOP da devolução. (5901 / 1916)" + NaoFeita},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fimPedido_ = 0;
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(
            TdmoB::Checa_Saldo_Indust(c.cfop, TdmoB::ProcessoContratacao, c.processo, Cliente, {M1}, {"1"}));
        EXPECT_EQ(fimPedido_, 0);
        EXPECT_EQ(codigoSaida_, -1);
    }
}

TEST_F(Processos, ChecaSaldoRecusaQuantidadeIlegivel) {
    Processo(97, "C", 5901);
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida para o ítem PR1: \"12,34,5\"."));
    EXPECT_FALSE(TdmoB::Checa_Saldo_Indust(1902, TdmoB::ProcessoContratacao, 97, Cliente, {M1}, {"12,34,5"}));
    EXPECT_EQ(fimPedido_, 0);
}

} // namespace
