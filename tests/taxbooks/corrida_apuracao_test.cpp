// Two workstations, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h), generating the same month's apportionment at the same instant: one
// row stays, and the other workstation is told that the month was apportioned.
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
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

// Months of years where no test of the binary has documents.
const QString DosAnos = QStringLiteral(" from apuracao where apu_ano between 2003 and 2007");

TEST(CorridaApuracao, DuasEstacoesApuramOMesmoMes) {
    PreparaBancoLivros();
    ExecutaTeste(QStringLiteral("delete") + DosAnos);
    CorridaEstacoes corrida(QStringLiteral("apuracao_mes"), 2, {}, 900000);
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
        const QString jaApurado =
            QStringLiteral("|O mês %1/%2 já foi apurado em outra estação. Nada foi gravado.")
                .arg(mes, 2, 10, QLatin1Char('0'))
                .arg(ano);
        for (const QString& resposta : respostas)
            if (resposta != QStringLiteral("gravou")) EXPECT_EQ(resposta, jaApurado) << onde;
    }
    std::cout << "corrida da apuração: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    ExecutaTeste(QStringLiteral("delete") + DosAnos);
}

} // namespace
