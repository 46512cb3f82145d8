// Two workstations creating the same manufacturer serial by hand at once (tests/support/corrida_estacoes.h):
// the product's lock and the database's unique key let one of them create it; the other is told in
// Portuguese and writes nothing.
#include "core/aborta.h"
#include "core/varglobal.h"
#include "production/serie_avulsa.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/corrida_estacoes.h"

#include <QThread>

#include <iostream>
#include <map>

namespace {

constexpr int Rodadas = 30;

// "<serial> <ms>": "Criar NS" of the serial for the manufacturer-serial product HD after a pause of its
// own. The result line, or the messages the workstation saw.
const bool registrada = RegistraAcaoEstacao("ns_avulso_cria", [](int, const QString& pedido) {
    const QStringList partes = pedido.split(u' ');
    IdUsuario = 9001;
    DialogosEstacao().Mensagens();
    QThread::msleep(partes.value(1).toULong());
    SerieAvulsa::Painel p;
    p.opA = u'C';
    p.serieA = u'F';
    p.mat_id = QStringLiteral("HD");
    p.comDocumento = SerieAvulsa::TemDocumento(p.opA, p.serieA, p.entrada);
    p.opcao = QStringLiteral("Avulso");
    QStringList resultado;
    try {
        resultado = SerieAvulsa::Aplica(p, {partes.value(0)});
    } catch (const AbortaSilencioso&) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (!mensagens.isEmpty()) return mensagens.join(u'|');
    return resultado.isEmpty() ? QStringLiteral("nada") : resultado.last();
});

class CorridaSeriesAvulsas : public SerieTela {};

TEST_F(CorridaSeriesAvulsas, DuasEstacoesCriandoOMesmoFabricanteSoUmaCria) {
    CorridaEstacoes corrida(QStringLiteral("ns_avulso_cria"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QString criado = QStringLiteral("\"SN-R\"  -> CRIADO");
    const QStringList perdedor = {
        QStringLiteral("O NS  \"SN-R\"  ja existe e nao foi recriado."),
        QStringLiteral(
            "O NS SN-R foi criado em outra estação enquanto a operação era feita.\rNada foi gravado."),
        QStringLiteral("Esse número de série de fabricante já existe para o produto. Nada foi gravado."),
    };
    std::map<std::string, int> vistos;
    int rodadas = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        Executa("delete from ns_fab_mov");
        Executa("delete from ns_fab");
        // The second set off a little later round by round, to meet the first before, inside and after
        // its transaction.
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("SN-R 0"), QStringLiteral("SN-R %1").arg(r % 6 * 3)});
        ++rodadas;
        ASSERT_EQ(respostas.size(), 2);
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        EXPECT_EQ(respostas.count(criado), 1) << "nunca as duas, nem nenhuma";
        for (const QString& resposta : respostas)
            if (resposta != criado) {
                EXPECT_TRUE(perdedor.contains(resposta)) << resposta.toStdString();
            }
        EXPECT_EQ(Contagem("select count(*) from ns_fab where ns_id='SN-R' and mat_pk=3"), 1);
        EXPECT_EQ(Contagem("select count(*) from ns_fab_mov"), 1) << "um só histórico de entrada";
        ++vistos[respostas.join(" / ").toStdString()];
    }
    ConfereRodadas(rodadas, Rodadas);
    std::cout << "criação avulsa do mesmo fabricante: " << rodadas << " rodadas";
    for (const auto& [desfecho, vezes] : vistos)
        std::cout << " [" << desfecho << "] " << vezes;
    std::cout << std::endl;
}

} // namespace
