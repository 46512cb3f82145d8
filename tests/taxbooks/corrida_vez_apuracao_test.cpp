// Two workstations through the server (tests/support/corrida_estacoes.h) on the apportionment's chain of
// months, at the same instant or a few milliseconds apart in either order: the latest month deleted while
// the next one is closed on its balances; the latest month recalculated (its balances change) while the next
// one is closed on the balances read before; a long write of the next month while a month is closed. Never
// both of a pair succeed, never a month closed on a deleted one or on balances its previous month no longer
// carries; the closing waits for the writes of its own month and never for a later month's.
#include "core/dialogos.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_fechamento.h"
#include "tests/support/administrador_estacao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/taxbooks/banco_livros.h"

#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

// "apaga <apu_id> <atraso>": after `atraso` ms, the latest month deleted with an administrator's
// credentials. "fecha <ano> <mes> <anterior> <saldo> <atraso> <prazo>": after `atraso` ms, the month
// closed on `saldo` (ICMS) brought forward from row `anterior` (0: typed), waiting at most `prazo` ms for
// the other workstations' writes. "recalcula <apu_id> <ano> <mes> <atraso>": that month rebuilt, its
// balances typed as zero (its previous month has no row). "escreve <not_id> <ano> <mes> <duracao>": a
// confirmed note of 100,00 dated in the month, its transaction held `duracao` ms before the commit.
// "gravou", or the messages seen.
const bool corre = RegistraAcaoEstacao("vez_apuracao", [](int, const QString& pedido) {
    const QStringList p = pedido.split(u' ');
    const int ano = p.value(p[0] == u"fecha" ? 1 : 2).toInt();
    ModoDesenvolvedor = false;
    IdUsuario = 8193;
    UsuarioAtual = QStringLiteral("OPERADOR");
    DataHoraServidor = QDateTime(QDate(2199, 1, 10), QTime(9, 0));
    DialogosEstacao().Mensagens();
    bool gravou = false;
    if (p[0] == u"apaga") {
        QThread::msleep(p[2].toULong());
        const auto anterior = InstalaProvedorDialogos(std::make_shared<DigitaAdministrador>());
        const RegistroLido lido(QStringLiteral("apuracao"), QStringLiteral("apu_id"), p[1]);
        gravou = ApagaUltimaApuracao(p[1].toInt(), lido, QStringLiteral("CORRIDA"));
        InstalaProvedorDialogos(anterior);
    } else if (p[0] == u"fecha") {
        QThread::msleep(p[5].toULong());
        PrazoEsperaEscritasMs = p[6].toInt();
        gravou = CalculaApuracao(0, ano, p[2].toInt(), Moeda(p[4].toInt()), Moeda(), p[3].toInt()) > 0;
    } else if (p[0] == u"recalcula") {
        QThread::msleep(p[4].toULong());
        gravou = CalculaApuracao(p[1].toInt(), ano, p[3].toInt(), Moeda(), Moeda(), 0) > 0;
    } else {
        gravou = EmTransacao([&](TransacaoBanco& t) {
            t.Executa(
                QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                               "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                               "not_seguro,not_desconto) values(%1,5102,'%2-%3-10 10:00:00','S','SP','N',"
                               "100,100,0,0,0,0,0,0,0)")
                    .arg(p[1])
                    .arg(ano)
                    .arg(p[3]));
            t.Executa(
                QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                               "itn_vipi,itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,"
                               "itn_icms_st,itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',5102,"
                               "1,100,0,0,0,0,0,0,'53',0,0,0,0)")
                    .arg(p[1]));
            QThread::msleep(p[4].toULong());
        });
    }
    QStringList mensagens = DialogosEstacao().Mensagens();
    // The deletion's own notice that the month is closed, before the credentials, is no refusal.
    mensagens.removeIf([](const QString& m) { return m.contains(QStringLiteral("Só um administrador")); });
    return gravou && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// Months far ahead of every other test's, one after another across the rounds: each round's latest month
// follows whatever the last round left.
constexpr int PrimeiroAno = 2101;

class CorridaVezApuracao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Limpa();
        InsereAdministradorTeste();
    }
    void TearDown() override { Limpa(); }
    static void Limpa() {
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 9920000 and 9929999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 9920000 and 9929999"));
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano>=%1").arg(PrimeiroAno));
        ExecutaTeste(QStringLiteral("delete from apuracao_fechamento where apf_ano>=%1").arg(PrimeiroAno));
        ExecutaTeste(
            QStringLiteral("delete from periodo_fiscal_reabertura where pfr_ano>=%1").arg(PrimeiroAno));
    }
    static int Conta(const QString& sql) { return ValorTeste(sql).toInt(); }
    static QString NoMes(int periodo) {
        return QStringLiteral(" from apuracao where apu_ano=%1 and apu_mes=%2")
            .arg((periodo - 1) / 12)
            .arg((periodo - 1) % 12 + 1);
    }
    // The month's row, carrying `saldo` of ICMS credit, keyed as the program keys its rows: its key.
    static int Mes(int periodo, int saldo) {
        const int id = ValorTeste(QStringLiteral("select ") +
                                  SQLProximoId(QStringLiteral("APURACAO"), QStringLiteral("APU_ID")) +
                                  QStringLiteral(" from rdb$database"))
                           .toInt();
        ExecutaTeste(
            QStringLiteral("insert into apuracao(apu_id,apu_ano,apu_mes,e110_vl_sld_credor_transportar,"
                           "e520_vl_sc_ipi) values(%1,%2,%3,%4,0)")
                .arg(id)
                .arg((periodo - 1) / 12)
                .arg((periodo - 1) % 12 + 1)
                .arg(saldo));
        return id;
    }
    static QString Pedido(const char* acao, int periodo) {
        return QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(acao))
            .arg((periodo - 1) / 12)
            .arg((periodo - 1) % 12 + 1);
    }
    // The month's brought-forward ICMS balance equals what its previous month's row carries.
    static void ConfereCadeia(int periodo, const std::string& onde) {
        EXPECT_EQ(ValorTeste(QStringLiteral("select e110_vl_sld_credor_ant") + NoMes(periodo)).toDouble(),
                  ValorTeste(QStringLiteral("select e110_vl_sld_credor_transportar") + NoMes(periodo - 1))
                      .toDouble())
            << onde;
    }
};

// Who goes first, and by how much.
constexpr int Atrasos[][2] = {{0, 0}, {0, 20}, {20, 0}, {0, 40}, {40, 0}, {10, 10}};

TEST_F(CorridaVezApuracao, DuasEstacoesApagamOUltimoMesEFechamOSeguinte) {
    CorridaEstacoes corrida(QStringLiteral("vez_apuracao"), 2, {}, PrazoCorridaMs / 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, apagados = 0, fechados = 0;
    for (int r = 0; r < 40 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int periodo = PrimeiroAno * 12 + 1 + 3 * r;
        const std::string onde = "rodada " + std::to_string(r);
        const int id = Mes(periodo, 7);
        const auto& atraso = Atrasos[r % 6];
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("apaga %1 %2").arg(id).arg(atraso[0]),
             Pedido("fecha", periodo + 1) + QStringLiteral(" %1 7 %2 30000").arg(id).arg(atraso[1])});
        ASSERT_EQ(respostas.size(), 2) << onde;
        const bool apagado = Conta(QStringLiteral("select count(*)") + NoMes(periodo)) == 0;
        const bool fechado = Conta(QStringLiteral("select count(*)") + NoMes(periodo + 1)) == 1;
        EXPECT_EQ(respostas[0] == u"gravou", apagado) << onde << ": " << respostas[0].toStdString();
        EXPECT_EQ(respostas[1] == u"gravou", fechado) << onde << ": " << respostas[1].toStdString();
        // Never both; and the loser only loses to the other.
        EXPECT_EQ(int(apagado) + int(fechado), 1) << onde << ": " << respostas.join(" / ").toStdString();
        if (fechado) ConfereCadeia(periodo + 1, onde);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_fechamento where apf_ano>=%1")
                            .arg(PrimeiroAno)),
                  0)
            << onde;
        apagados += apagado;
        fechados += fechado;
    }
    std::cout << "apagar contra fechar o mês seguinte: " << rodadas << " rodadas, " << apagados
              << " apagados, " << fechados << " fechados\n";
    ConfereRodadas(rodadas, 40, "apagar contra fechar");
}

// The month's row written with zeros; a note of the month takes 18,00 of ICMS credit, which its rebuild
// carries forward.
TEST_F(CorridaVezApuracao, DuasEstacoesRecalculamOMesEFechamOSeguinte) {
    CorridaEstacoes corrida(QStringLiteral("vez_apuracao"), 2, {}, PrazoCorridaMs / 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, recalculados = 0, fechados = 0;
    for (int r = 0; r < 40 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int periodo = PrimeiroAno * 12 + 1 + 3 * r, nota = 9921000 + r;
        const std::string onde = "rodada " + std::to_string(r);
        const int id = Mes(periodo, 0);
        ExecutaTeste(
            QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                           "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                           "not_seguro,not_desconto) values(%1,1102,'%2-%3-10 10:00:00','E','SP','N',"
                           "100,100,100,18,0,0,0,0,0)")
                .arg(nota)
                .arg((periodo - 1) / 12)
                .arg((periodo - 1) % 12 + 1));
        ExecutaTeste(
            QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                           "itn_vipi,itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,"
                           "itn_icms_st,itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',1102,"
                           "1,100,0,0,100,18,0,0,'53',0,0,0,0)")
                .arg(nota));
        const auto& atraso = Atrasos[r % 6];
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("recalcula %1 %2 %3 %4")
                 .arg(id)
                 .arg((periodo - 1) / 12)
                 .arg((periodo - 1) % 12 + 1)
                 .arg(atraso[0]),
             Pedido("fecha", periodo + 1) + QStringLiteral(" %1 0 %2 30000").arg(id).arg(atraso[1])});
        ASSERT_EQ(respostas.size(), 2) << onde;
        const bool recalculado =
            ValorTeste(QStringLiteral("select e110_vl_sld_credor_transportar") + NoMes(periodo)).toDouble() ==
            18;
        const bool fechado = Conta(QStringLiteral("select count(*)") + NoMes(periodo + 1)) == 1;
        EXPECT_EQ(respostas[0] == u"gravou", recalculado) << onde << ": " << respostas[0].toStdString();
        EXPECT_EQ(respostas[1] == u"gravou", fechado) << onde << ": " << respostas[1].toStdString();
        EXPECT_EQ(int(recalculado) + int(fechado), 1) << onde << ": " << respostas.join(" / ").toStdString();
        if (fechado) ConfereCadeia(periodo + 1, onde);
        recalculados += recalculado;
        fechados += fechado;
    }
    std::cout << "recalcular contra fechar o mês seguinte: " << rodadas << " rodadas, " << recalculados
              << " recalculados, " << fechados << " fechados\n";
    ConfereRodadas(rodadas, 40, "recalcular contra fechar");
}

// Even rounds: a write of the next month held 1,5 s while the month closes waiting at most 0,4 s: the
// closing goes on (it waited for it, named as a writer "do mês", and gave up). Odd rounds: a write of the
// month itself held 0,3 s: the closing waits for it and counts it, or the write is refused.
TEST_F(CorridaVezApuracao, DuasEstacoesEscritaLongaDeOutroMesNaoSeguraOFechamento) {
    CorridaEstacoes corrida(QStringLiteral("vez_apuracao"), 2, {}, PrazoCorridaMs / 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0, contadas = 0, recusadas = 0;
    for (int r = 0; r < 30 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int periodo = PrimeiroAno * 12 + 1 + 3 * r, nota = 9922000 + r;
        const bool doSeguinte = r % 2 == 0;
        const std::string onde = "rodada " + std::to_string(r) + (doSeguinte ? " (mês seguinte)" : " (mês)");
        const QStringList respostas =
            corrida.Rodada({Pedido("fecha", periodo) +
                                (doSeguinte ? QStringLiteral(" 0 0 0 400") : QStringLiteral(" 0 0 0 20000")),
                            QStringLiteral("escreve %1 ").arg(nota) +
                                Pedido("", doSeguinte ? periodo + 1 : periodo).trimmed() +
                                (doSeguinte ? QStringLiteral(" 1500") : QStringLiteral(" 300"))});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(respostas[0], QStringLiteral("gravou")) << onde;
        const bool escrita =
            Conta(QStringLiteral("select count(*) from notas where not_id=%1").arg(nota)) == 1;
        EXPECT_EQ(respostas[1] == u"gravou", escrita) << onde << ": " << respostas[1].toStdString();
        const double vendas = ValorTeste(QStringLiteral("select apu_sai_vc") + NoMes(periodo)).toDouble();
        if (doSeguinte) {
            EXPECT_TRUE(escrita) << onde << ": " << respostas[1].toStdString();
            EXPECT_EQ(vendas, 0) << onde;
        } else {
            // In the closed figures, or refused in words.
            EXPECT_EQ(vendas, escrita ? 100 : 0) << onde;
            if (!escrita)
                EXPECT_TRUE(respostas[1].contains(QStringLiteral("período fiscal")))
                    << onde << ": " << respostas[1].toStdString();
            contadas += escrita;
            recusadas += !escrita;
        }
    }
    std::cout << "escrita longa contra fechamento: " << rodadas << " rodadas, " << contadas
              << " escritas do mês nas figuras, " << recusadas << " recusadas\n";
    ConfereRodadas(rodadas, 30, "escrita longa contra fechamento");
}

} // namespace
