// Two workstations listing the same component serial with the same lot at once (tests/support/
// corrida_estacoes.h): the database keeps the serial once in the lot's list, as the screen does; the other
// workstation is told in Portuguese.
#include "core/aborta.h"
#include "core/varglobal.h"
#include "production/serie_lote_outros.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <iostream>
#include <map>

namespace {

constexpr int Rodadas = 30;

// "<lote> <serial> <ms>": the serial added to the lot's other serials after a pause of its own; "feito",
// or the messages the workstation saw.
const bool registrada = RegistraAcaoEstacao("ns_lote_adiciona", [](int, const QString& pedido) {
    const QStringList partes = pedido.split(u' ');
    IdUsuario = 9001;
    DialogosEstacao().Mensagens();
    QThread::msleep(partes.value(2).toULong());
    QString inicial = partes.value(1), final = inicial;
    bool feito = false;
    try {
        feito = SerieLoteOutros::AdicionaIntervalo(partes.value(0).toInt(), inicial, final);
    } catch (const AbortaSilencioso&) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (!mensagens.isEmpty()) return mensagens.join(u'|');
    return feito ? QStringLiteral("feito") : QStringLiteral("nada");
});

class CorridaSerieLote : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        InsereLote({.id = 70, .produto = "PROD1"});
        Comp(101, "E");
    }
};

TEST_F(CorridaSerieLote, DuasEstacoesListandoOMesmoNSNoLoteSoUmaLista) {
    CorridaEstacoes corrida(QStringLiteral("ns_lote_adiciona"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QStringList perdedor = {
        QStringLiteral("O NS 101 já foi definido para esse lote."),
        QStringLiteral("O NS 101 no lote 70 já foi definido. Nada foi gravado."),
    };
    std::map<std::string, int> vistos;
    int rodadas = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        Executa("delete from ns_lote");
        // The second set off a little later round by round, to meet the first before, inside and after
        // its transaction.
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("70 101 0"), QStringLiteral("70 101 %1").arg(r % 6 * 3)});
        ++rodadas;
        ASSERT_EQ(respostas.size(), 2);
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        EXPECT_EQ(respostas.count(QStringLiteral("feito")), 1) << "nunca as duas, nem nenhuma";
        for (const QString& resposta : respostas)
            if (resposta != u"feito") {
                EXPECT_TRUE(perdedor.contains(resposta)) << resposta.toStdString();
            }
        EXPECT_EQ(Contagem("select count(*) from ns_lote where lop_id=70 and nsc_id=101"), 1);
        ++vistos[respostas.join(" / ").toStdString()];
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "o mesmo NS na lista do lote: " << rodadas << " rodadas";
    for (const auto& [desfecho, vezes] : vistos)
        std::cout << " [" << desfecho << "] " << vezes;
    std::cout << std::endl;
}

} // namespace
