// Two workstations racing for real, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h): a purchase order cancelled on one while the other receives it, and
// an account cancelled on one while the other confirms its write-off. Each round ends in one of the two
// sound states, and the loser is told in its own words.
#include "core/dialogos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/baixas.h"
#include "finance/conta_entrada.h"
#include "finance/pedidos_compra.h"
#include "finance/pedidos_compra_rec.h"
#include "tests/finance/pedidos_compra_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <memory>

namespace {

const QDate Dia(2024, 6, 14);
constexpr int Rodadas = 50;

// A clerk who goes through with the operation: yes to its question, a note number, a remark; messages
// go to the runner's record.
class ClerkDecidido : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        RespostaDialogo r;
        r.confirmado = true;
        switch (pedido.tipo) {
        case TipoDialogo::PerguntaSN:
            r.opcao = 1;
            return r;
        case TipoDialogo::PedeValor:
            r.valor = 4321;
            return r;
        case TipoDialogo::PedeTexto:
        case TipoDialogo::PedeObs:
            r.texto = QStringLiteral("CORRIDA");
            return r;
        default:
            return DialogosEstacao().Mostra(pedido);
        }
    }
};

// "ok" for an operation that went through, else the messages the workstation saw.
QString Resultado(bool feito) {
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (feito) return QStringLiteral("ok");
    return mensagens.isEmpty() ? QStringLiteral("recusa sem mensagem") : mensagens.join(u'|');
}

// The action of `pedido` ("<verbo> <chave> <pausa ms>") after its pause, with the clerk answering.
QString Decidido(const QString& pedido, const std::function<bool(int chave)>& acao) {
    IdUsuario = UsuarioFinanceiro;
    UsaFinanceiro = u'S';
    QThread::msleep(pedido.section(u' ', 2, 2).toULong());
    const auto anterior = InstalaProvedorDialogos(std::make_shared<ClerkDecidido>());
    const bool feito = acao(pedido.section(u' ', 1, 1).toInt());
    InstalaProvedorDialogos(anterior);
    return Resultado(feito);
}

// "cancela <oc_id> <ms>": the delete button on the invoiced list; "recebe <oc_id> <ms>": the total receipt.
const bool pedidos = RegistraAcaoEstacao("pedido_cancela_recebe", [](int, const QString& pedido) {
    if (pedido.startsWith(QStringLiteral("cancela")))
        return Decidido(pedido, [](int oc) {
            return PedidosCompra::ApagaOuCancela(oc, u'F') == PedidosCompra::Remocao::Cancelada;
        });
    return Decidido(pedido, [](int oc) { return !PedidosCompra::RecebimentoTotal(oc).isNull(); });
});

// "cancela <cpr_id> <ms>": the list's cancel button; "confirma <cb_id> <ms>": the write-off confirmed
// into box 1.
const bool contas = RegistraAcaoEstacao("conta_cancela_baixa", [](int, const QString& pedido) {
    if (pedido.startsWith(QStringLiteral("cancela")))
        return Decidido(pedido, [](int cpr) { return !ContaEntrada::CancelaOuDescancela(cpr).isNull(); });
    return Decidido(pedido, [](int cb) { return !Baixas::Confirma(cb, Dia, 1).isNull(); });
});

// Which of the two sets off later, and by how much: each is seen winning and waiting on the other.
QStringList Pausas(int r) {
    const int desvio = (r % 10) * 5 - 20;
    return {QString::number(std::max(desvio, 0)), QString::number(std::max(-desvio, 0))};
}

double Numero(const QString& select) {
    return ValorTeste(select).toDouble();
}

class CorridaPedidos : public BancoPedidos {};

TEST_F(CorridaPedidos, DuasEstacoesCancelamentoERecebimentoDaMesmaOrdem) {
    CorridaEstacoes corrida(QStringLiteral("pedido_cancela_recebe"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, cancelada = 0, recebida = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        const int oc = CriaOrdem(CabecalhoPadrao());
        ASSERT_TRUE(PedidosCompra::GravaItem(oc, QStringLiteral("OC-A"), QStringLiteral("X"), 10, 1.0));
        ASSERT_TRUE(PedidosCompra::GravaItem(oc, QStringLiteral("OC-B"), QStringLiteral("Y"), 4, 2.0));
        ForcaSituacao(oc, 'F');
        const QStringList pausa = Pausas(r);
        const QStringList respostas = corrida.Rodada({QStringLiteral("cancela %1 %2").arg(oc).arg(pausa[0]),
                                                      QStringLiteral("recebe %1 %2").arg(oc).arg(pausa[1])});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        const QString situacao =
            ValorTeste(QStringLiteral("select oc_situacao from ordcompra where oc_id=%1").arg(oc))
                .toString()
                .trimmed();
        const int recebido =
            ValorTeste(QStringLiteral("select sum(ioc_quant_r) from ordcompra_item where oc_id=%1").arg(oc))
                .toInt();
        const int jornal =
            Contagem(QStringLiteral("select count(*) from ordcompra_rec where oc_id=%1").arg(oc));
        if (situacao == QLatin1String("C")) {
            ++cancelada;
            // Cancelled with nothing received; the receipt was told the order is cancelled.
            EXPECT_EQ(respostas[0], "ok");
            EXPECT_EQ(recebido, 0);
            EXPECT_EQ(jornal, 0);
            EXPECT_EQ(respostas[1], PedidosCompra::MsgOrdemCancelada);
        } else {
            ++recebida;
            // Received and not cancelled; the cancellation was told what the order became.
            EXPECT_EQ(situacao, "R");
            EXPECT_EQ(respostas[1], "ok");
            EXPECT_EQ(recebido, 14);
            EXPECT_EQ(jornal, 2);
            EXPECT_EQ(respostas[0], PedidosCompra::MsgSituacaoMudou(u'R'));
        }
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "ordem: " << rodadas << " rodadas, cancelada " << cancelada << ", recebida " << recebida
              << std::endl;
}

class CorridaContas : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        Limpa();
        ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao)values(1,'I','CAIXA GERAL','A')");
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        Limpa();
    }
    static void Limpa() {
        EsvaziaFinanceiro();
        for (const char* tabela : {"caixa_mov", "caixa_historico", "caixa"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
};

TEST_F(CorridaContas, DuasEstacoesCancelamentoDaContaEConfirmacaoDaBaixa) {
    CorridaEstacoes corrida(QStringLiteral("conta_cancela_baixa"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    // The cancellation's own refusal: read as paid, or paid while it asked.
    const QStringList recusasCancelamento = {
        QStringLiteral("Essa conta não pode ser cancelar porque já foi paga e influenciou no caixa."),
        ContaEntrada::MsgContaPaga};
    // The confirmation's: read as cancelled, or cancelled while it checked.
    const QStringList recusasBaixa = {QStringLiteral("Esta conta está cancelada."), Baixas::MsgContaAlterada};
    int rodadas = 0, cancelada = 0, paga = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        EsvaziaFinanceiro();
        ExecutaTeste("delete from caixa_mov");
        InsereConta({.id = r, .vencimento = Dia});
        InsereBaixa(r, r, 100, 'A', QDate());
        const QStringList pausa = Pausas(r);
        const QStringList respostas = corrida.Rodada({QStringLiteral("cancela %1 %2").arg(r).arg(pausa[0]),
                                                      QStringLiteral("confirma %1 %2").arg(r).arg(pausa[1])});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        const QString situacao =
            ValorTeste(QStringLiteral("select cpr_situacao from conta_pr where cpr_id=%1").arg(r))
                .toString()
                .trimmed();
        const double pago =
            Numero(QStringLiteral("select cpr_valor_pago from conta_pr where cpr_id=%1").arg(r));
        const int movimentos = Contagem("select count(*) from caixa_mov");
        if (situacao == QLatin1String("C")) {
            ++cancelada;
            // Cancelled and unpaid: no money in the box, the write-off still registered.
            EXPECT_EQ(respostas[0], "ok");
            EXPECT_DOUBLE_EQ(pago, 0);
            EXPECT_EQ(movimentos, 0);
            EXPECT_EQ(
                TextoTeste(QStringLiteral("select cb_situacao from conta_pr_baixa where cb_id=%1").arg(r)),
                "A");
            EXPECT_TRUE(recusasBaixa.contains(respostas[1])) << respostas[1].toStdString();
        } else {
            ++paga;
            // Paid and not cancelled: the movement in the box, the account written off.
            EXPECT_EQ(respostas[1], "ok");
            EXPECT_EQ(situacao, "B");
            EXPECT_DOUBLE_EQ(pago, 100);
            EXPECT_EQ(movimentos, 1);
            EXPECT_TRUE(recusasCancelamento.contains(respostas[0])) << respostas[0].toStdString();
        }
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "conta: " << rodadas << " rodadas, cancelada " << cancelada << ", paga " << paga
              << std::endl;
}

} // namespace
