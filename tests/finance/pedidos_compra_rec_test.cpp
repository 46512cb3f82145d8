#include "finance/pedidos_compra_rec.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "tests/finance/pedidos_compra_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

using namespace PedidosCompra;

namespace {

class RecebimentosTeste : public BancoPedidos {
protected:
    // An invoiced order with the items (code, quantity, received).
    int Faturada(std::initializer_list<std::tuple<const char*, int, int>> itens) {
        const int id = CriaOrdem(CabecalhoPadrao());
        for (const auto& [mat, quant, recebido] : itens) {
            EXPECT_TRUE(GravaItem(id, QLatin1String(mat), QStringLiteral("X"), quant, 1.0));
            ExecutaTeste(
                QStringLiteral("update ordcompra_item set ioc_quant_r=%1 where oc_id=%2 and mat_id='%3'")
                    .arg(recebido)
                    .arg(id)
                    .arg(QLatin1String(mat)));
        }
        ForcaSituacao(id, 'F');
        return id;
    }
    static QString Situacao(int id) {
        return ValorTeste(QStringLiteral("select oc_situacao from ordcompra where oc_id=%1").arg(id))
            .toString()
            .trimmed();
    }
    static int Recebido(int id, const char* mat) {
        return ValorTeste(
                   QStringLiteral("select ioc_quant_r from ordcompra_item where oc_id=%1 and mat_id='%2'")
                       .arg(id)
                       .arg(QLatin1String(mat)))
            .toInt();
    }
    static int Jornal(int id) {
        return Contagem(QStringLiteral("select count(*) from ordcompra_rec where oc_id=%1").arg(id));
    }
    // Sum of the journal of one item must equal its received total.
    static void ConfereJornal(int id, const char* mat) {
        EXPECT_EQ(ValorTeste(QStringLiteral(
                                 "select coalesce(sum(ioc_quant),0) from ordcompra_rec where oc_id=%1 and "
                                 "mat_id='%2'")
                                 .arg(id)
                                 .arg(QLatin1String(mat)))
                      .toInt(),
                  Recebido(id, mat))
            << mat;
    }
    static void Nota(double numero, const QString& obs = QStringLiteral("ok")) {
        DigitaNumero(numero, QStringLiteral("Digite o número da nota fiscal:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, obs, QStringLiteral("Observações:"));
    }
    static void Parcial(double quant, double nota) {
        Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja informar o recebimento?"));
        DigitaNumero(quant, QStringLiteral("Digite a quantidade:"));
        Nota(nota);
    }
};

} // namespace

TEST_F(RecebimentosTeste, ParcialDeixaAbertoEDepoisFechaAOrdem) {
    const int id = Faturada({{"OC-A", 10, 0}});
    const int item = ItemDe(id, QStringLiteral("OC-A"));
    Parcial(4, 1234);
    Roteiro().EsperaMensagem(
        QStringLiteral("A situação dessa ordem de compra foi alterada para \"RECEBIDA PARCIAL\"."));
    EXPECT_EQ(RecebimentoParcial(id, item), QChar(u'P'));
    EXPECT_EQ(Recebido(id, "OC-A"), 4);
    EXPECT_EQ(Jornal(id), 1);
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_num from ordcompra_rec where oc_id=%1").arg(id)).toInt(),
              1234);
    EXPECT_EQ(ValorTeste(QStringLiteral("select usu_id from ordcompra_rec where oc_id=%1").arg(id)).toInt(),
              UsuarioFinanceiro);
    EXPECT_EQ(Situacao(id), "P");
    Parcial(6, 1300);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoParcial(id, item), QChar(u'R'));
    EXPECT_EQ(Situacao(id), "R");
    ConfereJornal(id, "OC-A");
    Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
    Roteiro().EsperaMensagem(QStringLiteral("Esse ítem já foi recebido."));
    EXPECT_TRUE(RecebimentoParcial(id, item).isNull());
}

TEST_F(RecebimentosTeste, DuasEstacoesNaoRecebemAlemDoPedido) {
    // 6 of 10 on each workstation at once: only the first counts, the journal says the same.
    const int id = Faturada({{"OC-A", 10, 0}});
    const int item = ItemDe(id, QStringLiteral("OC-A"));
    SegundaEstacao b;
    QChar deB;
    Parcial(6, 1234);
    b.AntesDaEscrita([&] { deB = RecebimentoParcial(id, item); });
    Parcial(6, 1235);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA PARCIAL\"."));
    Roteiro().EsperaMensagem(QStringLiteral("alterado em outra estação"));
    EXPECT_TRUE(RecebimentoParcial(id, item).isNull());
    EXPECT_EQ(deB, QChar(u'P'));
    EXPECT_EQ(Recebido(id, "OC-A"), 6);
    EXPECT_EQ(Jornal(id), 1);
    ConfereJornal(id, "OC-A");
    EXPECT_EQ(Situacao(id), "P");
}

TEST_F(RecebimentosTeste, ParcialEmOrdemJaParcialSoSomaSemMensagem) {
    const int id = Faturada({{"OC-A", 10, 2}, {"OC-B", 5, 0}});
    ForcaSituacao(id, 'P');
    Parcial(3, 77);
    EXPECT_EQ(RecebimentoParcial(id, ItemDe(id, QStringLiteral("OC-B"))), QChar(u'P'));
    EXPECT_EQ(Recebido(id, "OC-B"), 3);
    EXPECT_EQ(Situacao(id), "P");
}

TEST_F(RecebimentosTeste, QuantidadeParcialForaDoAbertoRecusada) {
    const int id = Faturada({{"OC-A", 10, 4}});
    const int item = ItemDe(id, QStringLiteral("OC-A"));
    for (double q : {0.0, 7.0, -1.0}) {
        Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
        DigitaNumero(q, QStringLiteral("Digite a quantidade:"));
        Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida."));
        EXPECT_TRUE(RecebimentoParcial(id, item).isNull()) << q;
        // The prompt starts at the open quantity.
        bool achou = false;
        for (const PedidoDialogo& p : Roteiro().Mostrados())
            if (p.tipo == TipoDialogo::PedeValor) {
                EXPECT_EQ(p.valorInicial, 6);
                achou = true;
            }
        EXPECT_TRUE(achou);
    }
    EXPECT_EQ(Jornal(id), 0);
    EXPECT_EQ(Recebido(id, "OC-A"), 4);
}

TEST_F(RecebimentosTeste, NumeroDeNotaForaDosLimitesNadaGrava) {
    const int id = Faturada({{"OC-A", 10, 0}});
    for (double numero : {0.0, 1000000000.0}) {
        Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
        DigitaNumero(4, QStringLiteral("Digite a quantidade:"));
        DigitaNumero(numero, QStringLiteral("Digite o número da nota fiscal:"));
        Roteiro().EsperaMensagem(QStringLiteral("Número inválido."));
        EXPECT_TRUE(RecebimentoParcial(id, ItemDe(id, QStringLiteral("OC-A"))).isNull());
        Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
        DigitaNumero(numero, QStringLiteral("Digite o número da nota fiscal:"));
        Roteiro().EsperaMensagem(QStringLiteral("Número inválido."));
        EXPECT_TRUE(RecebimentoTotal(id).isNull());
    }
    EXPECT_EQ(Jornal(id), 0);
    EXPECT_EQ(Recebido(id, "OC-A"), 0);
    EXPECT_EQ(Situacao(id), "F");
}

TEST_F(RecebimentosTeste, TotalRecebeSoOQueEstaAberto) {
    const int id = Faturada({{"OC-A", 4, 4}, {"OC-B", 5, 3}});
    ForcaSituacao(id, 'P');
    Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
    Nota(555, QStringLiteral("  chegou tudo, conferido pelo almoxarifado central  "));
    Roteiro().EsperaMensagem(
        QStringLiteral("A situação dessa ordem de compra foi alterada para \"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoTotal(id), QChar(u'R'));
    EXPECT_EQ(Jornal(id), 1);
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select ioc_quant from ordcompra_rec where oc_id=%1 and mat_id='OC-B'").arg(id))
            .toInt(),
        2);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select ocr_obs from ordcompra_rec where oc_id=%1").arg(id)).toString(),
        QStringLiteral("chegou tudo, conferido pelo al"));
    EXPECT_EQ(Recebido(id, "OC-A"), 4);
    EXPECT_EQ(Recebido(id, "OC-B"), 5);

    // Again on a received order: no journal row, the message again.
    Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
    Nota(556);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoTotal(id), QChar(u'R'));
    EXPECT_EQ(Jornal(id), 1);
}

TEST_F(RecebimentosTeste, OrdemNaoFaturadaNaoRecebe) {
    const int id = Faturada({{"OC-A", 4, 0}});
    for (char s : {'0', 'A', 'C'}) {
        ForcaSituacao(id, s);
        // The list showed it invoiced: a cancellation since is told, the other states are not offered.
        if (s == 'C') Roteiro().EsperaMensagem(MsgOrdemCancelada);
        EXPECT_TRUE(RecebimentoTotal(id).isNull()) << s;
        if (s == 'C') Roteiro().EsperaMensagem(MsgOrdemCancelada);
        EXPECT_TRUE(RecebimentoParcial(id, ItemDe(id, QStringLiteral("OC-A"))).isNull()) << s;
        EXPECT_FALSE(Roteiro().Pendentes()) << s;
    }
    EXPECT_EQ(Jornal(id), 0);
}

TEST_F(RecebimentosTeste, CanceladaEmOutraEstacaoDuranteORecebimentoNadaRecebe) {
    // The other workstation cancels the order after this one asked everything, before it writes.
    for (const bool total : {true, false}) {
        SCOPED_TRACE(total ? "total" : "parcial");
        const int id = Faturada({{"OC-A", 10, 0}});
        SegundaEstacao b;
        b.AntesDaEscrita([&] {
            Bdfb->ExecSQL(QStringLiteral("update ordcompra set oc_situacao='C' where oc_id=%1").arg(id));
        });
        if (total) {
            Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja informar o recebimento?"));
            Nota(1234);
        } else {
            Parcial(3, 1234);
        }
        Roteiro().EsperaMensagem(MsgOrdemCancelada);
        EXPECT_TRUE(
            (total ? RecebimentoTotal(id) : RecebimentoParcial(id, ItemDe(id, QStringLiteral("OC-A"))))
                .isNull());
        EXPECT_EQ(Situacao(id), "C");
        EXPECT_EQ(Recebido(id, "OC-A"), 0);
        EXPECT_EQ(Jornal(id), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(RecebimentosTeste, EstornoDevolveTudoDoItemEAcertaASituacao) {
    const int id = Faturada({{"OC-A", 10, 4}, {"OC-B", 5, 2}});
    ForcaSituacao(id, 'P');
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("devolvido"),
                            QStringLiteral("Observações:"));
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA PARCIAL\"."));
    EXPECT_EQ(RemoveRecebimento(id, ItemDe(id, QStringLiteral("OC-A"))), QChar(u'P'));
    EXPECT_EQ(Recebido(id, "OC-A"), 0);
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select ioc_quant from ordcompra_rec where oc_id=%1 and mat_id='OC-A'").arg(id))
            .toInt(),
        -4);
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select not_num from ordcompra_rec where oc_id=%1").arg(id)).isNull());

    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QString(), QStringLiteral("Observações:"));
    Roteiro().EsperaMensagem(
        QStringLiteral("A situação dessa ordem de compra foi alterada para \"FATURADA\"."));
    EXPECT_EQ(RemoveRecebimento(id, ItemDe(id, QStringLiteral("OC-B"))), QChar(u'F'));
    EXPECT_EQ(Situacao(id), "F");
    EXPECT_EQ(Jornal(id), 2);

    // In "F", or for an item with nothing received, nothing happens.
    EXPECT_TRUE(RemoveRecebimento(id, ItemDe(id, QStringLiteral("OC-B"))).isNull());
    ForcaSituacao(id, 'P');
    EXPECT_TRUE(RemoveRecebimento(id, ItemDe(id, QStringLiteral("OC-B"))).isNull());
    EXPECT_EQ(Jornal(id), 2);
}

TEST_F(RecebimentosTeste, RecebimentoExigeDireito) {
    const int id = Faturada({{"OC-A", 4, 0}});
    Direitos.fill(u'N');
    Direitos[DireitoIA] = u'S';
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_TRUE(RecebimentoTotal(id).isNull());
    Direitos[DireitoRecebe] = u'S';
    Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
    Nota(12);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoTotal(id), QChar(u'R'));
}

namespace {

// Goods sold by weight: fractional quantities switched on for one test, back as they were after.
class RecebimentosFracionados : public RecebimentosTeste {
protected:
    void SetUp() override {
        RecebimentosTeste::SetUp();
        fracAntes_ = std::exchange(QuantFracionada, QChar(u'S'));
        InsereMaterial(7603, QStringLiteral("OC-S"), QStringLiteral("PLACA SERIADA"));
        ExecutaTeste(QStringLiteral("update materiais set mat_ns='P' where mat_pk=7603"));
    }
    void TearDown() override {
        QuantFracionada = fracAntes_;
        RecebimentosTeste::TearDown();
    }
    static double RecebidoExato(int id, const char* mat) {
        return ValorTeste(
                   QStringLiteral("select ioc_quant_r from ordcompra_item where oc_id=%1 and mat_id='%2'")
                       .arg(id)
                       .arg(QLatin1String(mat)))
            .toDouble();
    }
    static double JornalExato(int id, const char* mat) {
        return ValorTeste(
                   QStringLiteral("select coalesce(sum(ioc_quant),0) from ordcompra_rec where oc_id=%1 "
                                  "and mat_id='%2'")
                       .arg(id)
                       .arg(QLatin1String(mat)))
            .toDouble();
    }
    QChar fracAntes_;
};

} // namespace

TEST_F(RecebimentosFracionados, PesoRecebidoEmPartesFicaExatoEAbertoSegueOResto) {
    // Ordered 10 kg: 2,5 received leaves 7,5 open (the order partial), the prompt then proposes 7,5
    // and states that range; 7,5 closes it. Each figure as typed, journal and item alike.
    const int id = Faturada({{"OC-A", 10, 0}});
    const int item = ItemDe(id, QStringLiteral("OC-A"));
    Parcial(2.5, 1234);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA PARCIAL\"."));
    EXPECT_EQ(RecebimentoParcial(id, item), QChar(u'P'));
    EXPECT_DOUBLE_EQ(RecebidoExato(id, "OC-A"), 2.5);
    EXPECT_DOUBLE_EQ(JornalExato(id, "OC-A"), 2.5);
    EXPECT_EQ(Situacao(id), "P");

    Parcial(7.5, 1235);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoParcial(id, item), QChar(u'R'));
    const PedidoDialogo* ultimo = nullptr;
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        if (p.tipo == TipoDialogo::PedeValor && p.texto.startsWith(QStringLiteral("Digite a quantidade:")))
            ultimo = &p;
    ASSERT_NE(ultimo, nullptr);
    EXPECT_DOUBLE_EQ(ultimo->valorInicial, 7.5);
    EXPECT_EQ(ultimo->texto, QStringLiteral("Digite a quantidade: (de 0,0001 a 7,5)"));
    EXPECT_DOUBLE_EQ(RecebidoExato(id, "OC-A"), 10);
    EXPECT_DOUBLE_EQ(JornalExato(id, "OC-A"), 10);
    EXPECT_EQ(Situacao(id), "R");

    // The reversal takes back exactly what was received.
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("devolvido"),
                            QStringLiteral("Observações:"));
    Roteiro().EsperaMensagem(QStringLiteral("\"FATURADA\"."));
    EXPECT_EQ(RemoveRecebimento(id, item), QChar(u'F'));
    EXPECT_DOUBLE_EQ(RecebidoExato(id, "OC-A"), 0);
    EXPECT_DOUBLE_EQ(JornalExato(id, "OC-A"), 0);
}

TEST_F(RecebimentosFracionados, TotalRecebeOAbertoFracionadoComoLido) {
    const int id = Faturada({{"OC-A", 10, 0}});
    Parcial(2.5, 1234);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA PARCIAL\"."));
    ASSERT_EQ(RecebimentoParcial(id, ItemDe(id, QStringLiteral("OC-A"))), QChar(u'P'));
    Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
    Nota(1300);
    Roteiro().EsperaMensagem(QStringLiteral("\"RECEBIDA\"."));
    EXPECT_EQ(RecebimentoTotal(id), QChar(u'R'));
    EXPECT_DOUBLE_EQ(
        ValorTeste(
            QStringLiteral("select ioc_quant from ordcompra_rec where oc_id=%1 and not_num=1300").arg(id))
            .toDouble(),
        7.5);
    EXPECT_DOUBLE_EQ(RecebidoExato(id, "OC-A"), 10);
}

TEST_F(RecebimentosFracionados, FracaoRecusadaOndeAQuantidadeEInteira) {
    // A serial-controlled product, or any product with fractional quantities switched off, takes whole
    // numbers only: 2,5 is refused with the range, nothing received.
    const struct {
        const char* mat;
        QChar fracionada;
    } casos[] = {{"OC-S", u'S'}, {"OC-A", u'N'}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mat);
        QuantFracionada = c.fracionada;
        const int id = Faturada({{c.mat, 10, 0}});
        Roteiro().RespondeSN(true, QStringLiteral("informar o recebimento"));
        DigitaNumero(2.5, QStringLiteral("Digite a quantidade:"));
        Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida.\rO valor aceito vai de 1 a 10."));
        EXPECT_TRUE(RecebimentoParcial(id, ItemDe(id, QLatin1String(c.mat))).isNull());
        EXPECT_EQ(Jornal(id), 0);
        EXPECT_DOUBLE_EQ(RecebidoExato(id, c.mat), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}
