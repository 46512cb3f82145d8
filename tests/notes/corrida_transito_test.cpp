// "Movimentar estoque de nota em TRÂNSITO" and the reservation of quotes from two workstations at the
// same instant, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h): the stock moves once, the last unit is reserved once.
#include "core/varglobal.h"
#include "notes/estoque_nota.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

namespace {

constexpr int Rodadas = 50;

// The note of the request moved by a user with the right to; "ok", else the messages seen.
const bool transito = RegistraAcaoEstacao("nota_transito", [](int, const QString& pedido) {
    Direitos.fill(u'S');
    IdUsuario = 8170;
    CNPJEmpresa = QStringLiteral("11222333000181");
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    const bool moveu = NotaS::MovimentaNotaTransito(pedido.toInt());
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (moveu) return QStringLiteral("ok");
    return mensagens.isEmpty() ? QStringLiteral("recusa sem mensagem") : mensagens.join(u'|');
});

// The quote of the request reserved; "ok", else the messages seen.
const bool reserva = RegistraAcaoEstacao("reserva_orcamento", [](int, const QString& pedido) {
    QString faltas;
    const bool reservou = NotaS::ReservaOrcamento(pedido.toInt(), false, &faltas);
    if (reservou) return QStringLiteral("ok");
    return faltas.isEmpty() ? QStringLiteral("recusa sem o que falta") : faltas;
});

class CorridaTransito : public BancoEstoqueNota {
protected:
    void SetUp() override {
        BancoEstoqueNota::SetUp();
        Pessoa(8070, "CLIENTE ESTOQUE");
    }
};

TEST_F(CorridaTransito, DuasEstacoesMovemOTransitoUmaVez) {
    CorridaEstacoes corrida(QStringLiteral("nota_transito"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    // A quote's lines bring the products in.
    Nota(7799);
    Item(7799, {.quant = 1, .mat = "ENH"});
    Item(7799, {.quant = 1, .mat = "ENJ"});
    DefineSaldo(1, "ENH", 1000);
    DefineSaldo(1, "ENJ", 1000);
    int rodadas = 0;
    int venceu[2] = {0, 0};
    for (int r = 0; r < Rodadas && corrida.NoPrazo(); ++r) {
        const int id = 7800 + r;
        Nota(id, "not_situacao='N',not_posicao='T',est_id=1,not_num=500,p_id=8070,not_maquina='ESTACAO'");
        Item(id, {.quant = 2, .mat = "ENH"});
        Item(id, {.quant = 1, .mat = "ENJ"});
        const QStringList respostas = corrida.Rodada({QString::number(id), QString::number(id)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        // Held every round: the note's goods left once, and the note is out of transit.
        EXPECT_EQ(Saldo(1, "ENH"), Moeda(1000 - 2 * (r + 1)));
        EXPECT_EQ(Saldo(1, "ENJ"), Moeda(1000 - (r + 1)));
        EXPECT_DOUBLE_EQ(Razao(id, "ENH"), -2);
        EXPECT_DOUBLE_EQ(Razao(id, "ENJ"), -1);
        EXPECT_EQ(ValorTeste(QStringLiteral("select not_posicao from notas where not_id=%1").arg(id))
                      .toString()
                      .trimmed(),
                  "S");
        EXPECT_EQ(respostas.count(QStringLiteral("ok")), 1);
        for (int i = 0; i < 2; ++i)
            if (respostas[i] == QLatin1String("ok"))
                ++venceu[i];
            else
                EXPECT_EQ(respostas[i], "Esta não é uma Nota Fiscal em Trânsito");
    }
    ConfereRodadas(rodadas, Rodadas, "trânsito");
    std::cout << "trânsito: " << rodadas << " rodadas, estação 1 venceu " << venceu[0]
              << ", estação 2 venceu " << venceu[1] << std::endl;
}

// Two quotes of one unit each against the last unit in stock: one is reserved, the other refused and told.
TEST_F(CorridaTransito, DuasEstacoesReservamAUltimaUnidadeUmaVez) {
    CorridaEstacoes corrida(QStringLiteral("reserva_orcamento"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    Nota(7899);
    Item(7899, {.quant = 1, .mat = "ENR"});
    int rodadas = 0;
    for (int r = 0; r < Rodadas && corrida.NoPrazo(); ++r) {
        ExecutaTeste("update itemns set itn_reservado=null where mat_id='ENR'");
        DefineSaldo(1, "ENR", 1);
        const int a = 7900 + 2 * r, b = a + 1;
        for (int id : {a, b}) {
            Nota(id, "est_id=1,p_id=8070");
            Item(id, {.quant = 1, .mat = "ENR"});
        }
        const QStringList respostas = corrida.Rodada({QString::number(a), QString::number(b)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        EXPECT_EQ(ValorTeste("select count(*) from itemns where mat_id='ENR' and itn_reservado='S'").toInt(),
                  1);
        EXPECT_EQ(respostas.count(QStringLiteral("ok")), 1);
        for (const QString& resposta : respostas) {
            if (resposta != QLatin1String("ok")) {
                EXPECT_TRUE(resposta.startsWith("     ENR-") &&
                            resposta.endsWith(" -> Pedido 1, Disponível 0, Faltam 1\r"))
                    << resposta.toStdString();
            }
        }
    }
    EXPECT_GE(rodadas, Rodadas);
}

} // namespace
