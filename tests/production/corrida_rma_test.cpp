// A repair order confirmed at one workstation while another adds or removes one of its items, through the
// server: the stock the confirmation moves is always that of the items the confirmed order keeps, never of
// a list read before the other's change.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/varglobal.h"
#include "production/rma.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <iostream>
#include <memory>

namespace {

// Every question answered yes (the confirmation's and the removal's); messages as the workstation records
// them.
class RespondeSim : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (pedido.tipo != TipoDialogo::PerguntaSN) return DialogosEstacao().Mostra(pedido);
        RespostaDialogo r;
        r.confirmado = true;
        return r;
    }
};

// "confirma <rma> <ms>", "insere <rma> <ms>" (an exchange item without serials), "remove <ir_id> <ms>",
// each after a pause of its own: "feito", or the messages seen.
const bool registrada = RegistraAcaoEstacao("rma_itens", [](int, const QString& pedido) {
    const QStringList p = pedido.split(u' ');
    IdUsuario = 9001;
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    DialogosEstacao().Mensagens();
    const auto anterior = InstalaProvedorDialogos(std::make_shared<RespondeSim>());
    QThread::msleep(p.value(2).toULong());
    const int id = p.value(1).toInt();
    bool feito = false;
    try {
        if (p[0] == u"confirma")
            feito = RMA::Confirma(id, {});
        else if (p[0] == u"insere")
            feito = RMA::InsereItem(id, QStringLiteral("CABO"), 1) > 0;
        else
            feito = RMA::RemoveItem(id);
    } catch (const AbortaSilencioso&) {
    }
    InstalaProvedorDialogos(anterior);
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return feito ? QStringLiteral("feito") : mensagens.join(u'|');
});

class CorridaRma : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        for (int e : {1, 2})
            Executa(QStringLiteral("update or insert into estoques(est_id,est_nome) values(%1,'ESTOQUE %1') "
                                   "matching(est_id)")
                        .arg(e));
        InserePessoa(7, "CLIENTE DO CONSERTO");
        InsereUsuario(9001, QStringLiteral("CORRIDA"));
        Executa("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(9001,1,4,100000)");
    }
    static int Ordem() {
        RMA::Ordem o;
        o.p_id = 7;
        o.garantia = true;
        o.mat_id = "PROD1";
        o.equipamento = "PRODUTO MONTADO";
        o.defeitoI = "NAO LIGA";
        return RMA::Insere(o);
    }
    // A board exchanged for a cable, neither with serials; its key.
    static int Item(int rma_id) {
        const int id = RMA::InsereItem(rma_id, QStringLiteral("PLACA"), 1);
        Executa(QStringLiteral("update item_rma set mat_id_troca='CABO',ir_quant_troca=1 where ir_id=%1")
                    .arg(id));
        return id;
    }
};

TEST_F(CorridaRma, DuasEstacoesConfirmamEnquantoOutraMudaOsItens) {
    CorridaEstacoes corrida(QStringLiteral("rma_itens"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, confirmadas = 0, mudadas = 0;
    for (int r = 0; r < 60 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int rma = Ordem();
        Item(rma);
        const int segundo = Item(rma);
        const bool insere = r % 2 == 0;
        const QString atraso = QString::number(r / 2 % 4 * 10);
        const QString edicao = insere ? QStringLiteral("insere %1 ").arg(rma) + atraso
                                      : QStringLiteral("remove %1 ").arg(segundo) + atraso;
        const QString confirma = QStringLiteral("confirma %1 ").arg(rma) + QString::number(r / 8 % 3 * 10);
        const QStringList respostas = corrida.Rodada({confirma, edicao});
        ASSERT_EQ(respostas.size(), 2);
        const std::string onde = "rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString();
        const QString n = QString::number(rma);
        const int itens = Contagem("select count(*) from item_rma where rma_id=" + n);
        const bool confirmada =
            Valor("select trim(rma_situacao) from rma where rma_id=" + n) == QStringLiteral("C");
        // Either may go first; the one that met the other's change meanwhile is refused and told.
        EXPECT_EQ(confirmada, respostas[0] == QStringLiteral("feito")) << onde;
        EXPECT_EQ(itens, respostas[1] == QStringLiteral("feito") ? (insere ? 3 : 1) : 2) << onde;
        // Each item confirmed moves its board into the non-conforming stock and its cable out of the normal.
        const QString movido = "select coalesce(sum(flu_quant),0) from fluxo_novo where flu_tipo=13 and "
                               "flu_doc=" +
                               n + " and est_id=";
        EXPECT_EQ(Contagem(movido + "2"), confirmada ? itens : 0) << onde;
        EXPECT_EQ(Contagem(movido + "1"), confirmada ? -itens : 0) << onde;
        for (const QString& resposta : respostas) {
            EXPECT_FALSE(resposta.isEmpty()) << onde;
            EXPECT_FALSE(resposta.contains(QStringLiteral("QSqlError"))) << onde;
        }
        confirmadas += confirmada;
        mudadas += respostas[1] == QStringLiteral("feito");
    }
    std::cout << "corrida RMA: " << rodadas << " rodadas, " << confirmadas << " confirmados, " << mudadas
              << " itens mudados\n";
    ConfereRodadas(rodadas, 60, "confirmação do RMA contra itens");
}

} // namespace
