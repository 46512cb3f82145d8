// Two lots that take the same component, confirmed on two workstations at once. A workstation that met
// the other's movement of the component only starts again on what it committed: when both fit in the
// stock both are confirmed; when one doesn't, it is told the stock is short, never that the record was
// changed at the same time. Once as a real race (tests/support/corrida_estacoes.h), once with the other
// workstation's confirmation held open while this one confirms.
#include "core/moeda.h"
#include "core/transacao_banco.h"
#include "production/lotes_confirmacao.h"
#include "tests/production/banco_producao.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/escrita_aberta.h"

#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

constexpr int Rodadas = 30;

const QString SemSaldo =
    QStringLiteral("O ítem C1 não tem saldo suficiente no estoque 1\r\r. A baixa não foi "
                   "feita.|Os movimentos de estoque do lote foram desfeitos.\rLote não "
                   "confirmado.");

// The lot confirmed as the screen's confirmation does once its questions are answered: its quantity as
// stored, no notes, the company's own possession. "ok", or the messages the workstation saw.
QString ConfirmaLote(int lote) {
    const Moeda quant = Moeda::DeDouble(
        Valor(QStringLiteral("select lop_quant from lotep where lop_id=%1").arg(lote)).toDouble());
    const bool feito =
        ConfirmaComEstoque(lote, QString(), quant, QString(), QString(), [](TransacaoBanco& t, int l) {
            Moeda custo;
            return MovimentaConfirmacaoLote(t, l, custo);
        });
    return feito ? QStringLiteral("ok") : QString();
}

// "<lot> <ms>": the lot confirmed after a pause of its own.
const bool registrada = RegistraAcaoEstacao("confirma_lote", [](int, const QString& pedido) {
    DialogosEstacao().Mensagens();
    QThread::msleep(pedido.section(u' ', 1, 1).toULong());
    const QString feito = ConfirmaLote(pedido.section(u' ', 0, 0).toInt());
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return mensagens.isEmpty() ? feito : mensagens.join(u'|');
});

class CorridaConfirmacaoLotes : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        Executa("update materiais set mat_pm='S' where mat_pk=1");
        Executa("update materiais set mat_prcom=5 where mat_pk=2");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        Roteiro().Limpa();
    }
    void TearDown() override {
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    static void Limpa() {
        Executa("delete from materiais_saldo");
        Executa("delete from fluxo_novo");
        EsvaziaProducao();
    }
    // Lots 100 and 101, 2 units of PROD1 each, each unit taking 2 of C1 (4 a lot, separated); `saldo` of C1.
    static void Prepara(int saldo) {
        for (const char* tabela : {"materiais_saldo", "fluxo_novo", "itemlp", "lotep"})
            Executa(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        for (const int lote : {100, 101}) {
            InsereLote({lote, "E", "2024-05-20 09:00:00", "PROD1", 2});
            InsereItemLote(lote - 99, lote, "C1", 2, 0, 4);
        }
        InsereSaldo(1, 2, saldo);
    }
    static QString Situacoes() {
        return Valor("select list(lop_situacao,'') from (select lop_situacao from lotep order by lop_id)");
    }
};

// Both fit (8 of C1 for 4 + 4) or one alone (6): the second to move C1 starts again on the first's
// commit; it goes through, or is told the stock is short.
TEST_F(CorridaConfirmacaoLotes, DuasEstacoesConfirmamLotesDoMesmoComponente) {
    CorridaEstacoes corrida(QStringLiteral("confirma_lote"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const struct {
        const char* caso;
        int saldo;
    } casos[] = {{"os dois cabem", 8}, {"só um cabe", 6}};
    int rodadas = 0;
    for (const auto& c : casos) {
        std::map<std::string, int> vistos;
        const PrazoRodadas prazo(PrazoCorridaMs / int(std::size(casos)));
        for (int r = 1; r <= Rodadas && prazo.Continua(r - 1); ++r, ++rodadas) {
            Prepara(c.saldo);
            // the second set off a little later round by round: before, inside and after the first
            const QStringList respostas =
                corrida.Rodada({QStringLiteral("100 0"), QStringLiteral("101 %1").arg(r % 6 * 5)});
            ASSERT_EQ(respostas.size(), 2);
            const QString situacoes = Situacoes(), saldo = SaldoDe(1, 2);
            SCOPED_TRACE(std::string(c.caso) + ", rodada " + std::to_string(r) + ": " +
                         respostas.join(" / ").toStdString() + " -> " + situacoes.toStdString() + " " +
                         saldo.toStdString());
            for (const QString& resposta : respostas)
                EXPECT_FALSE(resposta.contains(MsgRegistroAlteradoOutraEstacao))
                    << "a estação que encontrou a outra não começou de novo";
            if (c.saldo == 8) {
                EXPECT_EQ(respostas, QStringList({"ok", "ok"}));
                EXPECT_EQ(situacoes, "CC");
                EXPECT_EQ(saldo, "0");
            } else {
                EXPECT_TRUE(respostas == QStringList({"ok", SemSaldo}) ||
                            respostas == QStringList({SemSaldo, "ok"}));
                EXPECT_TRUE(situacoes == "CE" || situacoes == "EC");
                EXPECT_EQ(saldo, "2");
            }
            EXPECT_EQ(SaldoDe(1, 1), c.saldo == 8 ? "4" : "2");
            ++vistos[respostas.join(" / ").toStdString()];
        }
        std::cout << c.caso << ":";
        for (const auto& [desfecho, vezes] : vistos)
            std::cout << " [" << desfecho << "] " << vezes;
        std::cout << std::endl;
    }
    ConfereRodadas(rodadas, 2 * Rodadas);
    std::cout << "lotes do mesmo componente: " << rodadas << " rodadas" << std::endl;
}

// The other workstation's confirmation of lot 101 holds C1 (its lock, its exit, the lot confirmed) in a
// transaction still open while this one confirms lot 100: this one waits; committed, it starts again and
// goes through, or is told the stock is short; undone, it goes through.
TEST_F(CorridaConfirmacaoLotes, OutraEstacaoComOComponenteAbertoEsperaEComecaDeNovo) {
    const struct {
        const char* caso;
        int saldo;
        bool confirma;    // the other's transaction committed (else undone)
        const char* fica; // C1 afterwards
    } casos[] = {
        {"os dois cabem", 8, true, "0"},
        {"só o outro cabe", 6, true, "2"},
        {"o outro desfeito", 6, false, "2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Prepara(c.saldo);
        const bool cabe = c.saldo == 8 || !c.confirma;
        EscritaAberta outra({"update materiais set mat_descricao=mat_descricao where mat_pk=2",
                             "update materiais_saldo set ms_saldo=ms_saldo-4 where mat_pk=2 and est_id=1",
                             "update lotep set lop_situacao='C' where lop_id=101"},
                            QStringLiteral("update materiais set mat_descricao"), c.confirma);
        ASSERT_TRUE(outra.Escrita()) << outra.Falha().toStdString();
        if (!cabe) {
            for (const QString& m : SemSaldo.split(u'|'))
                Roteiro().EsperaMensagem(m);
        }
        EXPECT_EQ(ConfirmaLote(100), cabe ? "ok" : "");
        outra.Termina();
        EXPECT_TRUE(outra.Esperada());
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Valor("select lop_situacao from lotep where lop_id=100"), cabe ? "C" : "E");
        EXPECT_EQ(SaldoDe(1, 2), QString::fromUtf8(c.fica));
    }
}

} // namespace
