// A reconciliation made on one workstation while another undoes the newest one, both for real through
// the server: the undone reconciliation's movements used to be counted twice (reopened, and inside the
// new one's balance), a box of 180 showing 330.
#include "core/dialogos.h"
#include "core/varglobal.h"
#include "finance/caixas.h"
#include "finance/conciliacao.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/finance/caixa_mov_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <memory>

namespace {

const QDate Marco(2024, 3, 1);
constexpr int Rodadas = 40;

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

// "faz <ms>" or "desfaz <ms>", after a pause of its own; "ok" or the messages seen.
const bool conciliacoes = RegistraAcaoEstacao("concilia_desfaz", [](int, const QString& pedido) {
    IdUsuario = UsuarioFinanceiro;
    Direitos.fill(QChar());
    QThread::msleep(pedido.section(u' ', 1, 1).toULong());
    const auto anterior = InstalaProvedorDialogos(std::make_shared<ClerkSim>());
    const bool feito =
        pedido.startsWith(QStringLiteral("faz")) ? Conciliacao::Faz() > 0 : Conciliacao::Desfaz();
    InstalaProvedorDialogos(anterior);
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (feito) return QStringLiteral("ok");
    return mensagens.isEmpty() ? QStringLiteral("recusa sem mensagem") : mensagens.join(u'|');
});

class CorridaConciliacao : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        EsvaziaCaixas();
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        EsvaziaCaixas();
    }
};

TEST_F(CorridaConciliacao, DuasEstacoesConciliamEDesfazemSemContarDuasVezes) {
    CorridaEstacoes corrida(QStringLiteral("concilia_desfaz"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QStringList recusas{
        QStringLiteral(
            "A conciliação não foi feita: outra estação fez ou desfez uma conciliação ao mesmo tempo."),
        QStringLiteral("O registro foi apagado em outra estação."),
        QStringLiteral("O registro foi alterado em outra estação ao mesmo tempo. A operação não foi feita."),
    };
    int rodadas = 0;
    int feitas[2] = {0, 0};
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        EsvaziaCaixas();
        // Reconciliation 1 holds 100 of box 1; 80 more are open.
        InsereCaixaTeste(1, QStringLiteral("LOJA"));
        InsereConciliacaoTeste(1, Marco);
        ExecutaTeste(
            "insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo)values(1,1,100,0,100)");
        InsereMovimentoTeste(10, 1, "100", Marco, 'L', 1);
        InsereMovimentoTeste(11, 1, "80", Marco);
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("faz %1").arg(r % 8 * 2), QStringLiteral("desfaz %1").arg((r + 4) % 8 * 2)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        // Whatever won, the box holds what it moved.
        EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("180"));
        // Every reconciliation's balance is its predecessor's plus its own movements.
        EXPECT_EQ(ValorTeste("select count(*) from caixa_con c join caixa_con_saldo s on s.cxc_id=c.cxc_id "
                             "where s.cxc_saldo<>coalesce((select sum(m.cxm_valor) from caixa_mov m where "
                             "m.cx_id=s.cx_id and m.cxc_id<=c.cxc_id),0)")
                      .toInt(),
                  0);
        for (int i = 0; i < 2; ++i)
            if (respostas[i] == QLatin1String("ok"))
                ++feitas[i];
            else
                EXPECT_TRUE(recusas.contains(respostas[i]) ||
                            (respostas[i].startsWith(QStringLiteral("A conciliação ")) &&
                             respostas[i].endsWith(
                                 QStringLiteral(" não foi desfeita porque outra foi feita depois dela."))))
                    << respostas[i].toStdString();
    }
    ConfereRodadas(rodadas, Rodadas, "conciliação contra desfazer");
    std::printf("conciliações feitas %d, desfeitas %d em %d rodadas\n", feitas[0], feitas[1], rodadas);
}

} // namespace
