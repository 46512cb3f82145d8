// Two workstations, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h), generating the same month's apportionment at the same instant: one
// row stays, and the other workstation is told that the month was apportioned; adjusting the same month
// at the same instant: both adjustments end in its balances.
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/taxbooks/apuracao_saldos_apoio.h"
#include "tests/taxbooks/banco_livros.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// "<ano> <mes>": the month generated as new; "gravou", or the messages seen.
const bool apura = RegistraAcaoEstacao("apuracao_mes", [](int, const QString& pedido) {
    DataHoraServidor = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    ModoDesenvolvedor = false;
    DialogosEstacao().Mensagens();
    const int id = CalculaApuracao(0, pedido.section(u' ', 0, 0).toInt(), pedido.section(u' ', 1, 1).toInt(),
                                   Moeda(), Moeda());
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return id > 0 && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// "<apu_id> <valor>": an ICMS credit adjustment of that value; "gravou", or the messages seen.
const bool ajusta = RegistraAcaoEstacao("ajuste_apuracao", [](int, const QString& pedido) {
    DialogosEstacao().Mensagens();
    const bool gravou = GravaAjusteIcms(pedido.section(u' ', 0, 0).toInt(), QStringLiteral("BA020014"),
                                        QStringLiteral("CORRIDA"), Moeda(pedido.section(u' ', 1, 1).toInt()));
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return gravou && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// Months of years where no test of the binary has documents.
const QString DosAnos = QStringLiteral(" from apuracao where apu_ano between 2003 and 2007");

TEST(CorridaApuracao, DuasEstacoesApuramOMesmoMes) {
    PreparaBancoLivros();
    ExecutaTeste(QStringLiteral("delete") + DosAnos);
    CorridaEstacoes corrida(QStringLiteral("apuracao_mes"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int ano = 2003 + r / 12, mes = r % 12 + 1;
        const std::string onde = "mês " + std::to_string(mes) + "/" + std::to_string(ano);
        const QString pedido = QStringLiteral("%1 %2").arg(ano).arg(mes);
        const QStringList respostas = corrida.Rodada({pedido, pedido});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from apuracao where apu_ano=%1 and apu_mes=%2")
                                 .arg(ano)
                                 .arg(mes))
                      .toInt(),
                  1)
            << onde;
        EXPECT_EQ(respostas.count(QStringLiteral("gravou")), 1)
            << onde << ": " << respostas.join(" / ").toStdString();
        // The loser meets the winner's row, or its closing mark while the winner still writes the figures.
        const QString mesAno = QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano);
        const QStringList perdedor = {
            QStringLiteral("|O mês %1 já foi apurado em outra estação. Nada foi gravado.").arg(mesAno),
            QStringLiteral("|O mês %1 está sendo apurado em outra estação. Nada foi gravado.").arg(mesAno)};
        for (const QString& resposta : respostas)
            if (resposta != QStringLiteral("gravou"))
                EXPECT_TRUE(perdedor.contains(resposta)) << onde << ": " << resposta.toStdString();
    }
    std::cout << "corrida da apuração: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    ExecutaTeste(QStringLiteral("delete") + DosAnos);
}

TEST(CorridaApuracao, DuasEstacoesAjustamOMesmoMes) {
    PreparaBancoLivros();
    const QString doAno = QStringLiteral(" from apuracao where apu_ano=2008");
    ExecutaTeste(QStringLiteral("delete") + doAno);
    CorridaEstacoes corrida(QStringLiteral("ajuste_apuracao"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int id = 9400 + r;
        const std::string onde = "rodada " + std::to_string(r);
        // One month per round; its balance due before any adjustment is 700.
        InsereApuracaoTeste({id, r % 12 + 1, 2008, 300, 1000});
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("%1 10").arg(id), QStringLiteral("%1 25").arg(id)});
        ASSERT_EQ(respostas, (QStringList{QStringLiteral("gravou"), QStringLiteral("gravou")})) << onde;
        EXPECT_EQ(
            ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=%1").arg(id)), 2)
            << onde;
        EXPECT_EQ(ColunaApuracao(id, QStringLiteral("E110_VL_TOT_AJ_CREDITOS")), Moeda(35)) << onde;
        EXPECT_EQ(ColunaApuracao(id, QStringLiteral("E110_VL_ICMS_RECOLHER")), Moeda(665)) << onde;
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=%1").arg(id));
    }
    std::cout << "corrida dos ajustes da apuração: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    ExecutaTeste(QStringLiteral("delete") + doAno);
}

} // namespace
