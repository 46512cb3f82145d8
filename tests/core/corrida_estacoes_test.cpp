// The race runner itself: two workstations of their own processes and connections start together, and
// one started to die does die at the client-library call it was given.
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Writes its station, its connection and the instant it started; "k" in the request arms the death
// first and then runs three statements of their own.
const bool registrada = RegistraAcaoEstacao("marca_instante", [](int estacao, const QString& pedido) {
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
    if (pedido == QStringLiteral("k")) ArmaMorte();
    for (int i = 0; i < (pedido == QStringLiteral("k") ? 3 : 1); ++i)
        ExecutaTeste(QStringLiteral("insert into teste_corrida(estacao,conexao)values(%1,current_connection)")
                         .arg(estacao));
    return QString::number(inicio) + u' ' + QString::number(ChamadasDesdeArmar());
});

// Both workstations of a round are let go by the one release: each read that round's token on the race's
// release line, and neither started before it was written. How far apart they start is the machine's
// scheduling, not the runner's.
TEST(CorridaEstacoes, DuasEstacoesLargamJuntasComConexoesProprias) {
    RecriaTabelaTeste(QStringLiteral("teste_corrida"), QStringLiteral("estacao integer,conexao bigint"));
    CorridaEstacoes corrida(QStringLiteral("marca_instante"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    for (int r = 0; r < 5; ++r) {
        const QStringList respostas = corrida.Rodada({QString(), QString()});
        ASSERT_EQ(respostas.size(), 2);
        const qint64 a = respostas[0].section(u' ', 0, 0).toLongLong();
        const qint64 b = respostas[1].section(u' ', 0, 0).toLongLong();
        ASSERT_GT(a, 0) << respostas[0].toStdString();
        ASSERT_GT(b, 0) << respostas[1].toStdString();
        EXPECT_EQ(corrida.Largadas(), QStringList(2, corrida.FichaLargada())) << "rodada " << r;
        EXPECT_GE(a, corrida.InstanteLargada()) << "rodada " << r;
        EXPECT_GE(b, corrida.InstanteLargada()) << "rodada " << r;
    }
    EXPECT_EQ(ValorTeste("select count(distinct conexao) from teste_corrida").toInt(), 2);
    EXPECT_EQ(ValorTeste("select count(*) from teste_corrida where conexao=current_connection").toInt(), 0);
    EXPECT_EQ(ValorTeste("select count(*) from teste_corrida").toInt(), 10);
}

TEST(CorridaEstacoes, OutraEstacaoMorreNaChamadaPedida) {
    RecriaTabelaTeste(QStringLiteral("teste_corrida"), QStringLiteral("estacao integer,conexao bigint"));
    {
        CorridaEstacoes contagem(QStringLiteral("marca_instante"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        // Three statements, each committed on its own: at least one call each.
        EXPECT_GE(contagem.Rodada({QStringLiteral("k")})[0].section(u' ', 1).toInt(), 3);
    }
    ExecutaTeste("delete from teste_corrida");
    CorridaEstacoes corrida(QStringLiteral("marca_instante"), 1, {CorridaEstacoes::MorteNaChamada(1)});
    EXPECT_EQ(corrida.Rodada({QStringLiteral("k")})[0], "morta");
    EXPECT_EQ(ValorTeste("select count(*) from teste_corrida").toInt(), 0);
}

} // namespace
