#include "finance/conta_entrada.h"

#include "core/bdfb.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/baixas.h"
#include "finance/dmob_financeiro.h"
#include "finance/fluxo_caixa.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <optional>

namespace {

const QDate Dia = QDate(2024, 5, 31);

Moeda M(const char* texto) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(QString::fromLatin1(texto), m)) << texto;
    return m;
}

// An entry of `total` split as the panel splits it, `intervalo` days apart.
ContaEntrada::Entrada Entrada(const QString& total, int n = 1, int intervalo = 30) {
    ContaEntrada::Entrada e;
    e.pr = u'P';
    e.historico = QStringLiteral("ALUGUEL DO GALPAO");
    e.vencimento = Dia;
    e.valor = total;
    e.pessoa = 7101;
    e.titulo = QStringLiteral("  NF 12  ");
    e.dataTitulo = QDate(2024, 5, 2);
    e.nparcelas = n;
    Moeda t;
    ContaEntrada::LeValor(total, t);
    for (const ContaEntrada::Parcela& p : ContaEntrada::DivideParcelas(t, n, Dia, intervalo)) {
        e.vencimentos << p.vencimento;
        e.valores << ContaEntrada::TextoValor(p.valor);
    }
    for (int k = n; k < ContaEntrada::MaxParcelas; ++k) {
        e.vencimentos << Dia;
        e.valores << QStringLiteral("0");
    }
    return e;
}

int Contas() {
    return Contagem("select count(*) from conta_pr");
}

class ContaEntradaTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InserePessoa(7101, "FORNECEDOR DE GALPOES");
        InsereCentro(11, "05.007.0012", "MANUTENCAO");
        InsereContaSped(11, "3.1.1", "DESPESAS GERAIS");
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        ExecutaTeste("delete from notas where not_id between 7900 and 7999");
    }
};

TEST(ContaParcelas, DivisaoSomaOTotalEAvancaPorDias) {
    struct Caso {
        const char* total;
        int n, intervalo;
        std::vector<const char*> valores;
        int diasUltima;
    };
    const Caso casos[] = {
        // Whole cents each, the cents left over on the first (once 33,3334 + 33,3333 + 33,3333).
        {"100", 3, 30, {"33.34", "33.33", "33.33"}, 60},
        {"-100", 3, 30, {"-33.34", "-33.33", "-33.33"}, 60},
        {"1000", 7, 30, {"142.90", "142.85", "142.85", "142.85", "142.85", "142.85", "142.85"}, 180},
        {"0.10", 3, 30, {"0.04", "0.03", "0.03"}, 60},
        {"100", 1, 30, {"100"}, 0},
        {"1200",
         12,
         60,
         {"100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100"},
         660},
        {"0.05", 4, 1, {"0.02", "0.01", "0.01", "0.01"}, 3},
        {"0.03", 4, 1, {"0.03", "0", "0", "0"}, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.total) + " em " + std::to_string(c.n));
        const auto parcelas = ContaEntrada::DivideParcelas(M(c.total), c.n, Dia, c.intervalo);
        ASSERT_EQ(parcelas.size(), qsizetype(c.valores.size()));
        Moeda soma;
        for (int k = 0; k < c.n; ++k) {
            EXPECT_EQ(parcelas[k].valor, M(c.valores[k])) << k;
            EXPECT_EQ(parcelas[k].vencimento, Dia.addDays(qint64(c.intervalo) * k));
            soma += parcelas[k].valor;
        }
        EXPECT_EQ(soma, M(c.total));
        EXPECT_EQ(parcelas.last().vencimento, Dia.addDays(c.diasUltima));
    }
}

TEST(ContaParcelas, TextoDoValor) {
    EXPECT_EQ(ContaEntrada::TextoValor(M("99.9999")), "99,9999");
    EXPECT_EQ(ContaEntrada::TextoValor(M("100")), "100");
    EXPECT_EQ(ContaEntrada::TextoValor(M("-33.5")), "-33,5");
}

TEST_F(ContaEntradaTeste, TresParcelasGravadasNumaTransacao) {
    ContaEntrada::Entrada e = Entrada("100,00", 3);
    e.centroCusto = "05.007.0012";
    e.contaContabil = "3.1.1";
    InsereConta({.id = 40, .vencimento = Dia});
    const ContaEntrada::Resultado r = ContaEntrada::Insere(e);
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(r.id, 41);
    EXPECT_EQ(Contas(), 4);
    EXPECT_EQ(
        TextoTeste("select list(cpr_parcela||'/'||cpr_nparcelas||' '||cast(cpr_vencimento as date)||' '||"
                   "cast(cpr_valor as numeric(18,4)),'; ') from (select * from conta_pr where cpr_id>40 "
                   "order by cpr_id)"),
        "1/3 2024-05-31 33.3400; 2/3 2024-06-30 33.3300; 3/3 2024-07-30 33.3300");
    EXPECT_EQ(Contagem("select count(*) from conta_pr where cpr_id>40 and cpr_tipo='P' and cpr_situacao='A' "
                       "and p_id=7101 and cc_id=11 and spe_id_sped_0500=11 and cpr_num_titulo='NF 12' and "
                       "cast(not_dt as date)='2024-05-02' and cpr_historico='ALUGUEL DO GALPAO' and "
                       "cpr_acres_desc=0 and cpr_valor_pago=0 and cpr_dh_lanc=current_date and usu_id_lanc=" +
                       QString::number(UsuarioFinanceiro)),
              3);
}

// An accounting code kept by two accounts names neither: the first of them used to be written. The entry
// and the change are refused, naming both, and nothing is stored.
TEST_F(ContaEntradaTeste, CodigoContabilDeDuasContasRecusadoNomeandoAsDuas) {
    InsereContaSped(12, "3.1.1", "DESPESAS DE FRETE");
    InsereConta({.id = 40, .vencimento = Dia});
    ContaEntrada::Entrada e = Entrada("100,00");
    e.contaContabil = "3.1.1";
    const QString recusa =
        QStringLiteral("Há mais de uma conta contábil com o código 3.1.1:\rDESPESAS GERAIS\r"
                       "DESPESAS DE FRETE\r\rCorrija o cadastro antes de gravar a conta.");
    Roteiro().EsperaMensagem(recusa);
    EXPECT_FALSE(ContaEntrada::Insere(e).gravado);
    Roteiro().EsperaMensagem(recusa);
    EXPECT_FALSE(ContaEntrada::Altera(40, e).gravado);
    EXPECT_EQ(Roteiro().Mensagens(), QStringList({recusa, recusa}));
    EXPECT_EQ(Contas(), 1);
    EXPECT_EQ(Contagem("select count(*) from conta_pr where spe_id_sped_0500 is not null"), 0);
}

TEST_F(ContaEntradaTeste, PrevisaoFicaForaDosAbertosAteUmAcrescimoAbrirA) {
    ContaEntrada::Entrada previsao = Entrada("300,00", 2);
    previsao.pr = u'R';
    previsao.previsao = true;
    const ContaEntrada::Resultado r = ContaEntrada::Insere(previsao);
    ASSERT_TRUE(r.gravado);
    ContaEntrada::Entrada aberta = Entrada("40,00");
    aberta.pr = u'R';
    ASSERT_TRUE(ContaEntrada::Insere(aberta).gravado);
    EXPECT_EQ(
        TextoTeste("select list(cpr_situacao,'') from (select cpr_situacao from conta_pr order by cpr_id)"),
        "VVA");

    // Only the open one counts: the customer's open value, the cash flow, the write-offs.
    EXPECT_EQ(TdmoB::Total_CR_Cliente(7101), Moeda(40));
    const QStringList fluxo = FluxoCaixa::LinhasFluxoCaixa();
    EXPECT_TRUE(fluxo.last().endsWith(QStringLiteral("40,00"))) << fluxo.last().toStdString();
    Roteiro().EsperaMensagem("Para cadastramento de baixa, a conta deve está em aberto ou parcial.");
    EXPECT_EQ(Baixas::CadastraBaixa(r.id).feito, Baixas::Cadastro::Nada);

    // An addition makes the forecast a real open account.
    RespostaDialogo valor;
    valor.confirmado = true;
    valor.valor = 10;
    Roteiro().Responde(TipoDialogo::PedeValor, valor);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "JUROS");
    EXPECT_EQ(ContaEntrada::InsereAcrescimoDesconto(r.id, false), u'A');
    // What the customer owes counts the addition: 40 + 150 + 10 (it was once left out, 190).
    EXPECT_EQ(TdmoB::Total_CR_Cliente(7101), Moeda(200));
}

TEST_F(ContaEntradaTeste, SomaDasParcelasTemQueConferir) {
    ContaEntrada::Entrada e = Entrada("100,00", 3);
    e.valores[0] = "33,33";
    Roteiro().EsperaMensagem(
        "A soma das parcelas, que é igual a 99,99, não confere com o valor total informado.");
    EXPECT_FALSE(ContaEntrada::Insere(e).gravado);
    EXPECT_EQ(Contas(), 0);
    // The user corrects one instalment and it goes through.
    e.valores[2] = "33,34";
    EXPECT_TRUE(ContaEntrada::Insere(e).gravado);
    EXPECT_EQ(Contas(), 3);
}

// Money is reais and centavos. Total and instalments were read with four decimals: an instalment of 33,3334
// was stored, left 0,0034 open for ever, and its 33,34 was refused as more than was open. A fraction of a
// cent is refused in words; 33,34 is taken and a write-off of 33,34 closes it.
TEST_F(ContaEntradaTeste, ValoresEmReaisECentavos) {
    struct Caso {
        const char* nome;
        const char* total;
        std::array<const char*, 3> parcelas;
        QString mensagem;
        ContaEntrada::Foco foco;
        int parcela;
    };
    const Caso recusas[] = {
        {"total com fracao de centavo",
         "100,0034",
         {"33,3334", "33,3334", "33,3366"},
         MensagemCentavos,
         ContaEntrada::Foco::Valor,
         0},
        {"parcela com fracao de centavo",
         "100,00",
         {"33,3334", "33,3333", "33,3333"},
         MensagemCentavos,
         ContaEntrada::Foco::Parcela,
         1},
        {"terceira casa",
         "100,00",
         {"33,33", "33,335", "33,335"},
         MensagemCentavos,
         ContaEntrada::Foco::Parcela,
         2},
        {"acima do limite",
         "922.337.203.685.478",
         {"1", "1", "1"},
         MensagemValorForaDoLimite,
         ContaEntrada::Foco::Valor,
         0},
        {"texto",
         "100,00",
         {"33,34", "trinta", "33,33"},
         "'trinta' não é um valor válido",
         ContaEntrada::Foco::Parcela,
         2},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.nome);
        ContaEntrada::Entrada e = Entrada(QString::fromUtf8(c.total), 3);
        for (int k = 0; k < 3; ++k)
            e.valores[k] = QString::fromUtf8(c.parcelas[k]);
        Roteiro().EsperaMensagem(c.mensagem);
        const ContaEntrada::Resultado r = ContaEntrada::Insere(e);
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.foco, c.foco);
        if (c.parcela > 0) EXPECT_EQ(r.parcela, c.parcela);
        EXPECT_EQ(Contas(), 0);
        Roteiro().Limpa();
    }
    ContaEntrada::Entrada e = Entrada("100,00", 3);
    e.valores = {"33,34", "33,33", "33,33"};
    for (int k = 3; k < ContaEntrada::MaxParcelas; ++k)
        e.valores << QStringLiteral("0");
    const ContaEntrada::Resultado r = ContaEntrada::Insere(e);
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(
        TextoTeste("select list(cast(cpr_valor as numeric(18,4)),';') from (select cpr_valor from conta_pr "
                   "order by cpr_parcela)"),
        "33.3400;33.3300;33.3300");
    // The first instalment is paid in its 33,34 and closes.
    ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao) values(1,'I','CAIXA GERAL','A')");
    RespostaDialogo valor;
    valor.confirmado = true;
    valor.valor = 33.34;
    Roteiro().Responde(TipoDialogo::PedeValor, valor, "Digite o Valor:");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "PAGO", "Observação:");
    const Baixas::ResultadoCadastro baixa = Baixas::CadastraBaixa(r.id);
    ASSERT_EQ(baixa.feito, Baixas::Cadastro::Registrada);
    EXPECT_EQ(Baixas::Confirma(baixa.cb_id, Dia, 1), u'B');
    EXPECT_EQ(TextoTeste(QStringLiteral("select cpr_situacao||'|'||cast(cpr_valor-cpr_valor_pago as "
                                        "numeric(18,4)) from conta_pr where cpr_id=%1")
                             .arg(r.id)),
              "B|0.0000");
    ExecutaTeste("delete from conta_pr_baixa");
    ExecutaTeste("delete from caixa_mov");
    ExecutaTeste("delete from caixa");
}

// An older database may hold an account with a fraction of a cent (33,3334): a discount of the 33,33
// offered settles it, and a discount with a fraction of a cent is refused in words.
TEST_F(ContaEntradaTeste, FracaoDeCentavoAntigaQuitadaPorDescontoEmCentavos) {
    InsereConta({.id = 1, .tipo = 'R', .pessoa = 7101, .vencimento = Dia, .valor = 33.3334});
    RespostaDialogo fracao;
    fracao.confirmado = true;
    fracao.valor = 33.3334;
    Roteiro().Responde(TipoDialogo::PedeValor, fracao, "Digite o Valor:");
    Roteiro().EsperaMensagem(MensagemCentavos);
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(1, true).isNull());
    RespostaDialogo centavos = fracao;
    centavos.valor = 33.33;
    Roteiro().Responde(TipoDialogo::PedeValor, centavos, "Digite o Valor:");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "ARREDONDAMENTO", "Digite a Descrição:");
    EXPECT_EQ(ContaEntrada::InsereAcrescimoDesconto(1, true), u'B');
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=1"), "B");
}

TEST_F(ContaEntradaTeste, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        std::function<void(ContaEntrada::Entrada&)> muda;
        QString mensagem;
        ContaEntrada::Foco foco;
    };
    const Caso casos[] = {
        {"historico", [](ContaEntrada::Entrada& e) { e.historico = "   "; }, "Histórico obrigatório.",
         ContaEntrada::Foco::Historico},
        {"valor zero", [](ContaEntrada::Entrada& e) { e.valor = "0,00"; }, "Valor Inválido.",
         ContaEntrada::Foco::Valor},
        {"valor texto", [](ContaEntrada::Entrada& e) { e.valor = "cem"; }, "Valor Inválido.",
         ContaEntrada::Foco::Valor},
        {"parcela zero",
         [](ContaEntrada::Entrada& e) {
             e.valores[1] = "0";
             e.valores[0] = "66,67";
         },
         "Valor da parcela 2 inválido.", ContaEntrada::Foco::Parcela},
        {"parcela vazia", [](ContaEntrada::Entrada& e) { e.valores[2] = ""; }, "não é um valor válido",
         ContaEntrada::Foco::Parcela},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ContaEntrada::Entrada e = Entrada("100,00", 3);
        c.muda(e);
        Roteiro().EsperaMensagem(c.mensagem);
        const ContaEntrada::Resultado r = ContaEntrada::Insere(e);
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_EQ(Contas(), 0);
    }
}

TEST_F(ContaEntradaTeste, SemPessoaENegativaPerguntam) {
    ContaEntrada::Entrada e = Entrada("-50", 1);
    e.pessoa = 0;
    Roteiro().RespondeSN(false, "sem definir a pessoa");
    EXPECT_FALSE(ContaEntrada::Insere(e).gravado);
    Roteiro().RespondeSN(true, "sem definir a pessoa");
    Roteiro().RespondeSN(false, "valor negativo");
    EXPECT_EQ(ContaEntrada::Insere(e).foco, ContaEntrada::Foco::Valor);
    EXPECT_EQ(Contas(), 0);
    Roteiro().RespondeSN(true, "sem definir a pessoa");
    Roteiro().RespondeSN(true, "valor negativo");
    ASSERT_TRUE(ContaEntrada::Insere(e).gravado);
    EXPECT_EQ(Contagem("select count(*) from conta_pr where p_id is null and cpr_valor=-50 and cc_id is null "
                       "and spe_id_sped_0500 is null and cpr_parcela=1 and cpr_nparcelas=1"),
              1);
}

TEST_F(ContaEntradaTeste, AlterarSoMudaOsDadosDescritivos) {
    InsereConta({.id = 5, .tipo = 'P', .vencimento = Dia, .valor = 80, .situacao = 'P', .titulo = "77"});
    if (Contagem("select count(*) from usuario where usu_id=72") == 0) InsereUsuario(72, "OUTRO");
    ExecutaTeste("update conta_pr set cpr_parcela=2,cpr_nparcelas=3,usu_id_lanc=72 where cpr_id=5");
    ContaEntrada::Entrada e = Entrada("999", 1);
    e.historico = "  NOVO HISTORICO  ";
    e.titulo = "";
    e.vencimento = QDate(2024, 7, 1);
    e.centroCusto = "05.007.0012";
    const ContaEntrada::Resultado r = ContaEntrada::Altera(5, e);
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(r.id, 5);
    EXPECT_EQ(
        TextoTeste("select cpr_historico||'|'||cast(cpr_vencimento as date)||'|'||cpr_num_titulo||'|'||"
                   "cast(not_dt as date)||'|'||cc_id||'|'||p_id||'|'||usu_id_lanc||'|'||"
                   "cast(cpr_valor as integer)||'|'||cpr_situacao||'|'||cpr_parcela||'/'||cpr_nparcelas "
                   "from conta_pr where cpr_id=5"),
        QStringLiteral("NOVO HISTORICO|2024-07-01||2024-05-02|11|7101|%1|80|P|2/3").arg(UsuarioFinanceiro));
}

TEST_F(ContaEntradaTeste, CancelarEDescancelar) {
    InsereConta({.id = 1, .vencimento = Dia, .situacao = 'B'});
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar o registro selecionado?");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "cliente desistiu", "observação do cancelamento");
    EXPECT_EQ(ContaEntrada::CancelaOuDescancela(1), u'C');
    EXPECT_EQ(
        TextoTeste("select cpr_situacao||'|'||cpr_obs_canc||'|'||usu_id_canc||'|'||"
                   "iif(cast(cpr_dh_canc as date)=current_date,'hoje','outro') from conta_pr where cpr_id=1"),
        QStringLiteral("C|CLIENTE DESISTIU              |%1|hoje").arg(UsuarioFinanceiro));
    // Un-cancelling brings it back open, whatever it was.
    Roteiro().RespondeSN(true, "Tem certeza que deseja descancelar o registro selecionado?");
    EXPECT_EQ(ContaEntrada::CancelaOuDescancela(1), u'A');
    EXPECT_EQ(TextoTeste("select cpr_situacao||coalesce(cpr_obs_canc,'-')||coalesce(usu_id_canc,'-')||"
                         "coalesce(cpr_dh_canc,'-') from conta_pr where cpr_id=1"),
              "A---");
}

TEST_F(ContaEntradaTeste, CancelamentoRecusadoOuAbandonado) {
    InsereConta({.id = 1, .vencimento = Dia, .pago = 0.01, .situacao = 'P'});
    InsereConta({.id = 2, .vencimento = Dia});
    InsereBaixa(1, 2, 100, 'A', Dia); // registered, not confirmed: does not hold the cancellation
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("Essa conta não pode ser cancelar porque já foi paga e influenciou no caixa.");
    EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(1).isNull());
    Roteiro().RespondeSN(false);
    EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(2).isNull());
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "   ");
    EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(2).isNull());
    EXPECT_EQ(Contagem("select count(*) from conta_pr where cpr_situacao='C'"), 0);
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "baixa nao confirmada");
    EXPECT_EQ(ContaEntrada::CancelaOuDescancela(2), u'C');
}

TEST_F(ContaEntradaTeste, ContaMudadaEmOutraEstacaoNaoSeCancelaNemAltera) {
    // What the other workstation does while this one's question is up, and what this one is told.
    const QString pago = "update conta_pr set cpr_valor_pago=100,cpr_situacao='B' where cpr_id=1";
    const struct {
        const char* nome;
        char situacao; // when the button is pressed
        int operacao;  // 0 cancel or un-cancel, 1 "Alterar"
        QString outra;
        QString recusa;
        QString fica; // status and paid value afterwards
    } casos[] = {
        {"baixa confirmada ao cancelar", 'A', 0, pago, ContaEntrada::MsgContaPaga, "B|100"},
        {"cancelada ao cancelar", 'A', 0, "update conta_pr set cpr_situacao='C' where cpr_id=1",
         Baixas::MsgContaAlterada, "C|0"},
        {"apagada ao cancelar", 'A', 0, "delete from conta_pr where cpr_id=1", MsgRegistroApagadoOutraEstacao,
         ""},
        {"descancelada e paga ao descancelar", 'C', 0, pago, Baixas::MsgContaAlterada, "B|100"},
        {"cancelada ao alterar", 'A', 1, "update conta_pr set cpr_situacao='C' where cpr_id=1",
         ContaEntrada::MsgContaCancelada, "C|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaFinanceiro();
        InsereConta({.id = 1, .vencimento = Dia, .situacao = c.situacao});
        SegundaEstacao b;
        b.AntesDaEscrita([&] { Bdfb->ExecSQL(c.outra); });
        if (c.operacao == 0) {
            Roteiro().RespondeSN(true, c.situacao == 'C' ? "descancelar" : "cancelar");
            if (c.situacao != 'C') Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "desistiu");
        }
        Roteiro().EsperaMensagem(c.recusa);
        if (c.operacao == 0)
            EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(1).isNull());
        else
            EXPECT_FALSE(ContaEntrada::Altera(1, Entrada("1")).gravado);
        EXPECT_EQ(
            TextoTeste("select cpr_situacao||'|'||cast(cpr_valor_pago as integer)||coalesce(cpr_obs_canc,"
                       "'')||cpr_historico from conta_pr where cpr_id=1"),
            c.fica.isEmpty() ? QString() : c.fica + "VENDA");
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(ContaEntradaTeste, ContaDeNotaValidaOuCancelada) {
    ExecutaTeste("insert into notas(not_id,not_uf) values(7901,'SP')");
    ExecutaTeste("insert into notas(not_id,not_uf,not_dh_c) values(7902,'SP','2024-05-01')");
    InsereConta({.id = 1, .vencimento = Dia});
    InsereConta({.id = 2, .vencimento = Dia, .situacao = 'C'});
    ExecutaTeste("update conta_pr set not_id=7901 where cpr_id=1");
    ExecutaTeste("update conta_pr set not_id=7902 where cpr_id=2");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("nota fiscal vinculada a ela está válida.");
    Roteiro().RespondeSN(false, "Mesmo assim deseja cancelar o registro selecionado?");
    EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(1).isNull());
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("nota fiscal vinculada a ela está válida.");
    Roteiro().RespondeSN(true, "Mesmo assim");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "assim mesmo");
    EXPECT_EQ(ContaEntrada::CancelaOuDescancela(1), u'C');
    // The note of account 2 is cancelled: only an administrator's authorization lets it back.
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(
        "não pode ser descancelada porque a nota fiscal vinculada a ela está cancelada.");
    AutorizaAdministrador(false);
    EXPECT_TRUE(ContaEntrada::CancelaOuDescancela(2).isNull());
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=2"), "C");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(
        "não pode ser descancelada porque a nota fiscal vinculada a ela está cancelada.");
    AutorizaAdministrador();
    EXPECT_EQ(ContaEntrada::CancelaOuDescancela(2), u'A');
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=2"), "A");
}

// The account of a cancelled note brought back records its authorization with its own write: a wrong
// password or a write that fails leaves it cancelled and nothing recorded.
TEST_F(ContaEntradaTeste, DescancelamentoRegistraAutorizacaoSoComAConta) {
    ExecutaTeste("insert into notas(not_id,not_uf,not_dh_c) values(7903,'SP','2024-05-01')");
    const QString registros = QStringLiteral(
        "select count(*) from autorizacao_operacao where auo_operacao='Descancelar conta de nota cancelada' "
        "and auo_motivo='Conta CPR_ID 3'");
    enum class Fim { SenhaErrada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        ExecutaTeste("delete from autorizacao_operacao");
        ExecutaTeste("delete from conta_pr where cpr_id=3");
        InsereConta({.id = 3, .vencimento = Dia, .situacao = 'C'});
        ExecutaTeste("update conta_pr set not_id=7903 where cpr_id=3");
        Roteiro().RespondeSN(true);
        Roteiro().EsperaMensagem(
            "não pode ser descancelada porque a nota fiscal vinculada a ela está cancelada.");
        AutorizaAdministrador(fim != Fim::SenhaErrada);
        {
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("CONTA_PR"), 2, QStringLiteral("update"));
                Roteiro().EsperaMensagem();
            }
            EXPECT_EQ(ContaEntrada::CancelaOuDescancela(3), fim == Fim::Feita ? QChar(u'A') : QChar())
                << int(fim);
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << int(fim);
        EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=3"),
                  fim == Fim::Feita ? "A" : "C")
            << int(fim);
        EXPECT_EQ(ValorTeste(registros).toInt(), fim == Fim::Feita ? 1 : 0) << int(fim);
    }
}

struct CasoAdicional {
    const char* nome;
    double valorConta, pago, acresAnterior;
    bool desconto;
    double digitado;
    QString mensagem; // empty: stored
    double cadValor;
    char situacao;
};

TEST_F(ContaEntradaTeste, AcrescimosEDescontos) {
    const CasoAdicional casos[] = {
        {"desconto de 10", 100, 0, 0, true, 10, {}, -10, 'A'},
        {"desconto que quita", 100, 0, 0, true, 100, {}, -100, 'B'},
        {"desconto acima do aberto", 100, 0, 0, true, 101, "O limite mínimo foi excedido", 0, 0},
        {"desconto depois de um acrescimo", 100, 0, 5, true, 105, {}, -105, 'B'},
        {"acrescimo em parcial", 100, 30, 0, false, 10, {}, 10, 'P'},
        {"desconto que quita parcial", 100, 30, 0, true, 70, {}, -70, 'B'},
        {"valor negativo em conta positiva", 100, 0, 0, false, -10, "Valor Inválido.", 0, 0},
        {"conta negativa: acrescimo", -50, 0, 0, false, -10, {}, -10, 'A'},
        {"conta negativa: desconto", -50, 0, 0, true, -20, {}, 20, 'A'},
        {"conta negativa: valor positivo", -50, 0, 0, true, 20, "Valor Inválido.", 0, 0},
        {"conta negativa: desconto acima", -50, 0, 0, true, -51, "O limite mínimo foi excedido", 0, 0},
        {"conta negativa paga em parte", -50, -20, 0, false, -5, {}, -5, 'P'},
        {"conta de valor zero", 0, 0, 0, false, -3, {}, -3, 'A'},
    };
    int id = 100;
    for (const CasoAdicional& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        InsereConta({.id = id,
                     .vencimento = Dia,
                     .valor = c.valorConta,
                     .acresDesc = c.acresAnterior,
                     .pago = c.pago,
                     .situacao = c.pago != 0 ? 'P' : 'A'});
        if (c.acresAnterior != 0) InsereAdicional(id, "JUROS", c.acresAnterior, Dia);
        RespostaDialogo valor;
        valor.confirmado = true;
        valor.valor = c.digitado;
        Roteiro().Responde(TipoDialogo::PedeValor, valor, "Digite o Valor:");
        if (c.mensagem != "Valor Inválido.")
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "ajuste combinado", "Digite a Descrição:");
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        const QChar letra = ContaEntrada::InsereAcrescimoDesconto(id, c.desconto);
        const QString conta = QString::number(id);
        if (!c.mensagem.isEmpty()) {
            EXPECT_TRUE(letra.isNull());
            EXPECT_EQ(Contagem("select count(*) from conta_pr_ad where cpr_id=" + conta),
                      c.acresAnterior != 0 ? 1 : 0);
            continue;
        }
        EXPECT_EQ(letra, QChar(c.situacao));
        EXPECT_EQ(TextoTeste("select cast(cad_valor as numeric(18,4))||'|'||cad_descricao||'|'||usu_id||'|'||"
                             "iif(cad_dt=current_date,'hoje','outro') from conta_pr_ad where cpr_id=" +
                             conta + " and cad_descricao starting 'AJUSTE'"),
                  QStringLiteral("%1|%2|%3|hoje")
                      .arg(c.cadValor, 0, 'f', 4)
                      .arg(QStringLiteral("AJUSTE COMBINADO").leftJustified(50))
                      .arg(UsuarioFinanceiro));
        EXPECT_EQ(
            TextoTeste("select cpr_situacao||'|'||cast(cpr_acres_desc as numeric(18,4)) from conta_pr "
                       "where cpr_id=" +
                       conta),
            QStringLiteral("%1|%2").arg(QChar(c.situacao)).arg(c.acresAnterior + c.cadValor, 0, 'f', 4));
        // Nothing reaches a cash box.
        EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa where cpr_id=" + conta), 0);
    }
}

TEST_F(ContaEntradaTeste, AcrescimoRecusadoEmCanceladaEDescontada) {
    InsereConta({.id = 1, .vencimento = Dia, .situacao = 'C'});
    InsereConta({.id = 2, .vencimento = Dia, .situacao = 'D'});
    InsereConta({.id = 3, .vencimento = Dia});
    Roteiro().EsperaMensagem("Esta conta está cancelada.");
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(1, false).isNull());
    Roteiro().EsperaMensagem("Esta conta está descontada.");
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(2, true).isNull());
    Roteiro().Cancela(TipoDialogo::PedeValor);
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(3, true).isNull());
    RespostaDialogo valor;
    valor.confirmado = true;
    valor.valor = 5;
    Roteiro().Responde(TipoDialogo::PedeValor, valor);
    Roteiro().Cancela(TipoDialogo::PedeTexto);
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(3, false).isNull());
    EXPECT_EQ(Contagem("select count(*) from conta_pr_ad"), 0);
}

TEST_F(ContaEntradaTeste, DoisDescontosAoMesmoTempoNaoPassamOLimite) {
    // Each 70.00 fits in 100.00; both together don't.
    InsereConta({.id = 3, .vencimento = Dia});
    const auto pede = [] {
        RespostaDialogo valor;
        valor.confirmado = true;
        valor.valor = 70;
        Roteiro().Responde(TipoDialogo::PedeValor, valor, "Digite o Valor:");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "desconto", "Digite a Descrição:");
    };
    SegundaEstacao b;
    QChar deB;
    pede();
    b.AntesDaEscrita([&] { deB = ContaEntrada::InsereAcrescimoDesconto(3, true); });
    pede();
    Roteiro().EsperaMensagem("A conta foi alterada em outra estação.");
    EXPECT_TRUE(ContaEntrada::InsereAcrescimoDesconto(3, true).isNull());
    EXPECT_EQ(deB, u'A');
    EXPECT_EQ(Contagem("select count(*) from conta_pr_ad where cpr_id=3"), 1);
    EXPECT_EQ(TextoTeste("select cast(cpr_acres_desc as numeric(18,2)) from conta_pr where cpr_id=3"), "-70");
}

} // namespace
