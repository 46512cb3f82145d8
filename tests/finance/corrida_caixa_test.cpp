// Two workstations racing for real, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h): money of one box taken twice at the same instant, and a write-off
// cancelled on one workstation while another confirms it.
#include "core/dialogos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/baixas.h"
#include "finance/caixa_movimentos.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <memory>

namespace {

const QDate Dia(2024, 6, 14);
constexpr int Rodadas = 50;

void EstacaoFinanceira() {
    IdUsuario = UsuarioFinanceiro;
    UsaFinanceiro = u'S';
}

// "ok" for an operation that went through, else the messages the workstation saw.
QString Resultado(bool feito) {
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (feito) return QStringLiteral("ok");
    return mensagens.isEmpty() ? QStringLiteral("recusa sem mensagem") : mensagens.join(u'|');
}

// A clerk who answers yes to the question of the operation; messages go to the runner's record.
class ClerkSim : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (pedido.tipo != TipoDialogo::PerguntaSN) return DialogosEstacao().Mostra(pedido);
        RespostaDialogo r;
        r.confirmado = true;
        r.opcao = 1;
        return r;
    }
};

// "saida <ms>": an exit of 60 typed on the cash screen after a pause of its own; "baixa <cb_id>": a
// payable's write-off of 60 confirmed into the same box.
const bool saidas = RegistraAcaoEstacao("caixa_saida", [](int, const QString& pedido) {
    EstacaoFinanceira();
    if (pedido.startsWith(QStringLiteral("baixa ")))
        return Resultado(!Baixas::Confirma(pedido.mid(6).toInt(), Dia, 2).isNull());
    QThread::msleep(pedido.section(u' ', 1, 1).toULong());
    CaixaMovimentos::DadosMovimento d;
    d.op = CaixaMovimentos::InsereSaida;
    d.cx_id = 2;
    d.dia = Dia;
    d.historico = QStringLiteral("SAQUE");
    d.valor = QStringLiteral("60");
    return Resultado(CaixaMovimentos::Grava(d).gravado);
});

// "cancela <cb_id> <ms>" answers yes to "Cancelar Baixa" after a pause of its own; "confirma <cb_id>"
// confirms the row into box 1.
const bool baixas = RegistraAcaoEstacao("baixa_cancela_confirma", [](int, const QString& pedido) {
    EstacaoFinanceira();
    const int cb_id = pedido.section(u' ', 1, 1).toInt();
    if (pedido.startsWith(QStringLiteral("confirma")))
        return Resultado(!Baixas::Confirma(cb_id, Dia, 1).isNull());
    QThread::msleep(pedido.section(u' ', 2, 2).toULong());
    const auto anterior = InstalaProvedorDialogos(std::make_shared<ClerkSim>());
    const bool cancelou = Baixas::CancelaBaixa(cb_id);
    InstalaProvedorDialogos(anterior);
    return Resultado(cancelou);
});

class CorridaCaixa : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        Limpa();
        ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao)values(1,'I','CAIXA GERAL','A')");
        ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao,cx_limite_min)values(2,'I','BANCO "
                     "COM LIMITE','A',0)");
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        Limpa();
    }
    static void Limpa() {
        EsvaziaFinanceiro();
        for (const char* tabela :
             {"caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa_historico", "caixa"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
    // A payable of 60 with its write-off registered; the row's key.
    static int Pagamento(int cpr_id) {
        InsereConta({.id = cpr_id, .tipo = 'P', .vencimento = Dia, .valor = 60});
        InsereBaixa(cpr_id, cpr_id, 60, 'A', QDate());
        return cpr_id;
    }
    static double Numero(const QString& select) { return ValorTeste(select).toDouble(); }
};

TEST_F(CorridaCaixa, DuasEstacoesNaoLevamOCaixaAbaixoDoMinimo) {
    CorridaEstacoes corrida(QStringLiteral("caixa_saida"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QString recusa = QStringLiteral("Limite mínimo excedido para o caixa \"2-BANCO COM LIMITE\".");
    int rodadas = 0;
    int venceu[2] = {0, 0};
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        EsvaziaFinanceiro();
        ExecutaTeste("delete from caixa_mov");
        ExecutaTeste(QStringLiteral("insert into caixa_mov(cxm_id,cx_id,cxm_tipo,cxm_data,cxm_historico,"
                                    "cxm_valor,usu_id)values(1,2,'L','2024-06-01','DEPOSITO',90,%1)")
                         .arg(UsuarioFinanceiro));
        const int baixa = Pagamento(r);
        // A manual exit against a write-off's confirmation: two routines, one rule. The exit set off a
        // little later round by round, so that each is seen winning and waiting on the other.
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("saida %1").arg(r % 10 * 3), QStringLiteral("baixa %1").arg(baixa)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        // Held every round: the box stays on its minimum or above, one exit went through.
        EXPECT_DOUBLE_EQ(Numero("select sum(cxm_valor) from caixa_mov where cx_id=2"), 30);
        EXPECT_EQ(ValorTeste("select count(*) from caixa_mov where cx_id=2").toInt(), 2);
        EXPECT_EQ(respostas.count(QStringLiteral("ok")), 1);
        for (int i = 0; i < 2; ++i)
            if (respostas[i] == QLatin1String("ok"))
                ++venceu[i];
            else
                EXPECT_EQ(respostas[i], recusa);
        // The write-off and its account went with its movement, or not at all.
        const bool pago = respostas[1] == QLatin1String("ok");
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select cb_situacao from conta_pr_baixa where cb_id=%1").arg(baixa))
                .toString()
                .trimmed(),
            pago ? "C" : "A");
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select cpr_valor_pago from conta_pr where cpr_id=%1").arg(r)),
                         pago ? 60 : 0);
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "caixa: " << rodadas << " rodadas, saída manual venceu " << venceu[0] << ", baixa venceu "
              << venceu[1] << std::endl;
}

TEST_F(CorridaCaixa, DuasEstacoesCancelamentoEConfirmacaoDaMesmaBaixa) {
    CorridaEstacoes corrida(QStringLiteral("baixa_cancela_confirma"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, cancelou = 0, confirmou = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        EsvaziaFinanceiro();
        ExecutaTeste("delete from caixa_mov");
        InsereConta({.id = r, .vencimento = Dia});
        InsereBaixa(r, r, 100, 'A', QDate());
        // The cancellation set off a little later round by round, so that it meets the confirmation
        // before, inside and after its transaction.
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("cancela %1 %2").arg(r).arg(r % 10 * 4), QStringLiteral("confirma %1").arg(r)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        const int linhas =
            ValorTeste(QStringLiteral("select count(*) from conta_pr_baixa where cb_id=%1").arg(r)).toInt();
        const int movimentos = ValorTeste("select count(*) from caixa_mov").toInt();
        const double pago =
            Numero(QStringLiteral("select cpr_valor_pago from conta_pr where cpr_id=%1").arg(r));
        if (respostas[0] == QLatin1String("ok")) {
            ++cancelou;
            // Cancelled: no row, no movement, nothing paid; the confirmation told why.
            EXPECT_EQ(linhas, 0);
            EXPECT_EQ(movimentos, 0);
            EXPECT_DOUBLE_EQ(pago, 0);
            // Gone before it was read, or taken from under it while it waited on the row: told so alike.
            EXPECT_EQ(respostas[1], MsgRegistroApagadoOutraEstacao);
        } else {
            ++confirmou;
            // Confirmed: the row points at the one movement and the account is paid.
            EXPECT_EQ(respostas[1], "ok");
            EXPECT_EQ(respostas[0], Baixas::MsgBaixaConfirmadaNaoCancela);
            EXPECT_EQ(linhas, 1);
            EXPECT_EQ(movimentos, 1);
            EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from conta_pr_baixa b join caixa_mov m on "
                                                "m.cxm_id=b.cxm_id where b.cb_id=%1 and b.cb_situacao='C'")
                                     .arg(r))
                          .toInt(),
                      1);
            EXPECT_DOUBLE_EQ(pago, 100);
        }
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "baixa: " << rodadas << " rodadas, cancelada " << cancelou << ", confirmada " << confirmou
              << std::endl;
}

} // namespace
