// Two workstations, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h), counting the same product in the same month's inventory at the same
// instant: one line stays, and the other workstation is told in the screen's own words.
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_tela.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/administrador_estacao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <utility>

namespace {

const QString JaInventariado =
    QStringLiteral("Esse ítem já faz parte desse inventário e não pode ser inserido novamente.");

// "<produto> <propriedade> <pessoa>": the line of March 2024 typed on the inventory panel and confirmed;
// "gravou", or the messages seen.
const bool confirma = RegistraAcaoEstacao("inventario_confirma", [](int, const QString& pedido) {
    DialogosEstacao().Mensagens();
    InventarioTela::Linha l;
    l.op = 'I';
    l.mes = {2024, 3};
    l.mat_id = pedido.section(u' ', 0, 0);
    l.propriedade = pedido.section(u' ', 1, 1).toInt();
    l.p_id = pedido.section(u' ', 2, 2).toInt();
    l.descricao = QStringLiteral("X");
    l.saldo = QStringLiteral("10");
    l.custo = QStringLiteral("2,5");
    const bool gravou = InventarioTela::Confirma(l) == InventarioTela::Confirmacao::Gravada;
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return gravou && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// The monthly snapshot at a workstation's start; "fim" when it asked the program to end, then the messages.
const bool mensal = RegistraAcaoEstacao("inventario_mensal", [](int, const QString&) {
    DialogosEstacao().Mensagens();
    bool fim = false;
    const std::function<void()> antes = std::exchange(PedeFimAplicacao, [&fim] { fim = true; });
    TdmoB::Salva_Inventario_Mensal();
    PedeFimAplicacao = antes;
    return (fim ? QStringLiteral("fim") : QString()) + u'|' + DialogosEstacao().Mensagens().join(u'|');
});

// The removal of February 2024's whole inventory, sure of it and authorised by the administrator: "apagou",
// or the messages seen.
class ConfirmaRemocao : public DigitaAdministrador {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (pedido.tipo != TipoDialogo::PerguntaSN) return DigitaAdministrador::Mostra(pedido);
        RespostaDialogo r;
        r.confirmado = true;
        return r;
    }
};
const bool apaga = RegistraAcaoEstacao("inventario_apaga", [](int, const QString&) {
    IdUsuario = 8190;
    DialogosEstacao().Mensagens();
    const auto anterior = InstalaProvedorDialogos(std::make_shared<ConfirmaRemocao>());
    const bool apagou = InventarioTela::ApagaMes({2024, 2}, {2024, 2});
    InstalaProvedorDialogos(anterior);
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return apagou && mensagens.isEmpty() ? QStringLiteral("apagou") : u'|' + mensagens.join(u'|');
});

// Two workstations remove the newest month's inventory at the same instant: it is removed once, with one
// authorization recorded; the other is told that another workstation removed it, and records none.
TEST(CorridaInventario, DuasEstacoesApagamOInventarioDoMesUmaVez) {
    PreparaInventario();
    InsereAdministradorTeste();
    CorridaEstacoes corrida(QStringLiteral("inventario_apaga"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QString jaApagado =
        QStringLiteral("|O inventário de 2/2024 já foi apagado em outra estação. Nada foi apagado.");
    int rodadas = 0;
    for (int r = 0; r < 40 && corrida.NoPrazo(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        EsvaziaTabelas({"inventario", "autorizacao_operacao"});
        InsereInventario(2024, 1, "P1", 1, 1);
        for (const char* mat : {"P1", "P2"})
            for (int titular = 0; titular < 3; ++titular)
                InsereInventario(2024, 2, QLatin1String(mat), 10 + titular, 1, titular, titular ? 5 : 0);
        const QStringList respostas = corrida.Rodada({QString(), QString()});
        ASSERT_EQ(respostas.size(), 2) << onde;
        const std::string ditas = respostas.join(" / ").toStdString();
        EXPECT_EQ(respostas.count(QStringLiteral("apagou")), 1) << onde << ": " << ditas;
        EXPECT_EQ(respostas.count(jaApagado), 1) << onde << ": " << ditas;
        EXPECT_EQ(ValorTeste("select count(*) from inventario where inv_mes=2").toInt(), 0) << onde;
        EXPECT_EQ(ValorTeste("select count(*) from inventario where inv_mes=1").toInt(), 1) << onde;
        EXPECT_EQ(
            RegistrosAutorizacao(QStringLiteral("Apagar o inventário do mês"), QStringLiteral("2/2024")), 1)
            << onde;
    }
    std::cout << "corrida da remoção do inventário do mês: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 40);
    EsvaziaTabelas({"inventario", "autorizacao_operacao"});
}

TEST(CorridaInventario, DuasEstacoesContamOMesmoProdutoNoMesmoMes) {
    PreparaInventario();
    CorridaEstacoes corrida(QStringLiteral("inventario_confirma"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    // The own stock (whoever holds it) and a third party's stock held by person 5.
    const QString linhas[] = {QStringLiteral("P1 0 0"), QStringLiteral("P2 2 5")};
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        EsvaziaTabelas({"inventario"});
        const QString pedido = linhas[r % 2];
        const QStringList respostas = corrida.Rodada({pedido, pedido});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(ValorTeste("select count(*) from inventario").toInt(), 1) << onde;
        const int vencedoras = respostas.count(QStringLiteral("gravou"));
        EXPECT_EQ(vencedoras, 1) << onde << ": " << respostas.join(" / ").toStdString();
        for (const QString& resposta : respostas)
            if (resposta != QStringLiteral("gravou")) EXPECT_EQ(resposta, u'|' + JaInventariado) << onde;
    }
    std::cout << "corrida do inventário: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    EsvaziaTabelas({"inventario"});
}

// Two workstations start at the same instant in a month whose snapshot is due: the month's lines are
// written once and the month moves once; the other finds it saved, or is sent away while it is being saved,
// in words.
TEST(CorridaInventario, DuasEstacoesSalvamOInventarioDoMesUmaVez) {
    PreparaInventario();
    InsereEstoque(1, QStringLiteral("NORMAL"));
    InsereSaldo(1, 1, 10);
    InsereSaldo(1, 2, 4);
    CorridaEstacoes corrida(QStringLiteral("inventario_mensal"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QDate hoje = ValorTeste("select current_date from rdb$database").toDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QDate anterior = inicio.addDays(-1);
    const QString mandada = QStringLiteral(
        "fim|O inventário está sendo salvo automaticamente. Acesse novamente daqui a 5 minutos");
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        EsvaziaTabelas({"inventario"});
        ExecutaTeste(QStringLiteral("update config set dh_inventario_sendo_salvo=null,mes_inventario='%1'")
                         .arg(inicio.addMonths(-1).toString("yyyy-MM-dd")));
        const QStringList respostas = corrida.Rodada({QString(), QString()});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from inventario where inv_ano=%1 and inv_mes=%2")
                                 .arg(anterior.year())
                                 .arg(anterior.month()))
                      .toInt(),
                  2)
            << onde;
        EXPECT_EQ(ValorTeste("select mes_inventario from config").toDate(), inicio) << onde;
        EXPECT_TRUE(ValorTeste("select dh_inventario_sendo_salvo from config").isNull()) << onde;
        for (const QString& resposta : respostas)
            EXPECT_TRUE(resposta == u"|" || resposta == mandada) << onde << ": " << resposta.toStdString();
    }
    std::cout << "corrida do inventário mensal: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    EsvaziaTabelas({"inventario"});
}

} // namespace
