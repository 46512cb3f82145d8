// Two workstations through the server (tests/support/corrida_estacoes.h): one rebuilds a closed month's
// apportionment ("Recalcular Mês") while the other refreshes the note screen's list of that month. The
// list shows every note of the month, or says in words why it could not.
#include "core/aborta.h"
#include "core/moeda.h"
#include "core/varglobal.h"
#include "notes/frmnotas.h"
#include "notes/notas_lista.h"
#include "taxbooks/apuracao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/taxbooks/banco_livros.h"

#include <QComboBox>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int Ano = 2092, Mes = 6;
constexpr int PrimeiraNota = 9915100, Notas = 6;

// "lista <atraso> <vezes>": after `atraso` ms, the list of notes chosen again as the user chooses it, `vezes`
// times one after the other; each time "<rows>|" followed by the messages seen, the different ones joined by
// ";". "recalcula <atraso>": after `atraso` ms, "Recalcular Mês" of the month, "gravou" or "recusada".
const bool registrada = RegistraAcaoEstacao("lista_notas_recalculo", [](int, const QString& pedido) {
    const QStringList p = pedido.split(u' ');
    DataHoraServidor = QDateTime(QDate(Ano, Mes, 1).addMonths(1), QTime(9, 0));
    ModoDesenvolvedor = false;
    IdUsuario = 8193;
    UsuarioAtual = QStringLiteral("OPERADOR");
    Direitos.fill(u'S');
    DialogosEstacao().Mensagens();
    QThread::msleep(p.value(1).toULong());
    if (p[0] == u"recalcula") {
        const int id =
            ValorTeste(QStringLiteral("select apu_id from apuracao where apu_ano=%1 and apu_mes=%2")
                           .arg(Ano)
                           .arg(Mes))
                .toInt();
        const bool gravou = CalculaApuracao(id, Ano, Mes, Moeda(), Moeda()) == id;
        DialogosEstacao().Mensagens();
        return gravou ? QStringLiteral("gravou") : QStringLiteral("recusada");
    }
    static TfrmNotaS* tela = new TfrmNotaS;
    QStringList vistas;
    for (int i = 0; i < p.value(2, QStringLiteral("1")).toInt(); ++i) {
        ExecutaProtegido([] {
            tela->cbo->setCurrentIndex(int(TipoListaNotas::Notas));
            tela->cboChange(tela->cbo);
        });
        vistas << QString::number(tela->Linhas()) + u'|' + DialogosEstacao().Mensagens().join(u'|');
    }
    vistas.removeDuplicates();
    return vistas.join(u';');
});

class CorridaListaNotas : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Limpa();
    }
    void TearDown() override { Limpa(); }
    static void Limpa() {
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between %1 and %2")
                         .arg(PrimeiraNota)
                         .arg(PrimeiraNota + Notas - 1));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between %1 and %2")
                         .arg(PrimeiraNota)
                         .arg(PrimeiraNota + Notas - 1));
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano=%1").arg(Ano));
        ExecutaTeste(QStringLiteral("delete from apuracao_fechamento where apf_ano=%1").arg(Ano));
    }
};

// The month's notes on its last days, where the list's first date (three days back) takes them all.
TEST_F(CorridaListaNotas, DuasEstacoesListaDeNotasEnquantoOutraRefazOMesFechado) {
    CorridaEstacoes corrida(QStringLiteral("lista_notas_recalculo"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    for (int i = 0; i < Notas; ++i) {
        const int id = PrimeiraNota + i;
        ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                                    "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                                    "not_seguro,not_desconto,not_ct,not_tipo) values(%1,5102,'%2-%3-29 "
                                    "10:00:00','S','SP','N',100,100,100,10,0,0,%4,0,0,203,'V')")
                         .arg(id)
                         .arg(Ano)
                         .arg(Mes, 2, 10, QLatin1Char('0'))
                         .arg(i % 2 ? 10 : 0));
        InsereItemVendaTeste(id);
    }
    DataHoraServidor = QDateTime(QDate(Ano, Mes, 1).addMonths(1), QTime(9, 0));
    ASSERT_GT(CalculaApuracao(0, Ano, Mes, Moeda(), Moeda()), 0);
    const QString todas = QString::number(ValorTeste(QStringLiteral("select count(*) from notas where "
                                                                    "not_situacao='N' and not_dh_c is null "
                                                                    "and not_dh>='%1-%2-28'")
                                                         .arg(Ano)
                                                         .arg(Mes, 2, 10, QLatin1Char('0')))
                                              .toInt());
    int rodadas = 0;
    for (int r = 0; r < 40 && corrida.NoPrazo() && !HasFailure(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        const QStringList respostas = corrida.Rodada({QStringLiteral("lista %1 5").arg(r % 5 * 10),
                                                      QStringLiteral("recalcula %1").arg((4 - r % 5) * 10)});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(respostas[0], todas + u'|') << onde << ", recálculo: " << respostas[1].toStdString();
        EXPECT_EQ(respostas[1], QStringLiteral("gravou")) << onde;
    }
    ConfereRodadas(rodadas, 40, "lista de notas contra o recálculo do mês");
}

} // namespace
