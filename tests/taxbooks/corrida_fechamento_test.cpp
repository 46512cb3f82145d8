// Two workstations through the server (tests/support/corrida_estacoes.h): one closes a month (its
// apportionment) while the other types a CT-e into it, straight or through the reopening's authorization.
// Never both succeed with the CT-e outside the closed figures: either the CT-e is refused in words or the
// month's entries include it; never a reopening without an administrator's credentials. And a reopening
// whose operation is killed half-way leaves no record of it.
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/conhecimentos.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_estacao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/taxbooks/banco_livros.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

constexpr int Transportadora = 2708;

// CT-e `numero` of 150,00 taken on the 5th of `mes`/`ano`; true when written.
bool DigitaConhecimento(int numero, int ano, int mes) {
    DocumentoCTC d;
    d.data = d.emissao = QDate(ano, mes, 5);
    d.p_id = Transportadora;
    d.cfop = QStringLiteral("1352");
    d.numero = QString::number(numero);
    d.tipoFrete = TiposFreteCTC().at(0);
    d.modelo = ModelosCTC().first();
    d.total = QStringLiteral("150,00");
    int id = 0;
    CampoCTC campo = CampoCTC::Nenhum;
    try {
        return ConfirmaConhecimento(d, id, campo);
    } catch (...) {
        return false;
    }
}

// "fecha <ano> <mes> [morre]": the month's apportionment generated as new (the process may be killed in
// it). "confirma|cancela|edita <not_id>
// <ano> <mes> <atraso>": after `atraso` ms, the note confirmed, cancelled, or its item's price changed. "cte
// <numero> <ano> <mes> <atraso>": after `atraso` ms, the CT-e typed. "reabre <numero> <ano> <mes> <atraso>":
// the same through the reopening's authorization, with nobody to type an administrator's credentials. "morre
// <numero> <ano> <mes>": reopened with the administrator's credentials, then the CT-e typed (the process may
// be killed in it). "gravou", or the messages seen.
const bool corre = RegistraAcaoEstacao("fechamento_mes", [](int, const QString& pedido) {
    const QStringList p = pedido.split(u' ');
    const bool semNota = p[0] == u"fecha" || p[0] == u"seguinte" || p[0] == u"recalcula";
    const int ano = p.value(semNota ? 1 : 2).toInt(), mes = p.value(semNota ? 2 : 3).toInt();
    DataHoraServidor = QDateTime(QDate(ano, mes, 1).addMonths(1).addDays(9), QTime(9, 0));
    ModoDesenvolvedor = false;
    IdUsuario = 8193;
    UsuarioAtual = QStringLiteral("OPERADOR");
    DialogosEstacao().Mensagens();
    bool gravou = false;
    QString chamadas;
    if (p[0] == u"fecha") {
        if (p.value(3) == u"morre") ArmaMorte();
        gravou = CalculaApuracao(0, ano, mes, Moeda(), Moeda()) > 0;
        if (p.value(3) == u"morre") chamadas = QString::number(ChamadasDesdeArmar());
    } else if (p[0] == u"morre") {
        const auto anterior = InstalaProvedorDialogos(std::make_shared<DigitaAdministrador>());
        AutorizacaoPeriodoFiscal autorizacao;
        // Every round the same reason: each authorization is recorded by its own key, so two rounds within
        // one second are two records.
        if (autorizacao.Pede(QDateTime(QDate(ano, mes, 5), QTime()), QStringLiteral("CORRIDA"))) {
            ArmaMorte();
            // The cancellation's write of the closed month's note.
            gravou = EmTransacao([&](TransacaoBanco& t) {
                t.Reivindica(QStringLiteral("update notas set not_dh_c='") +
                                 QDate(ano, mes, 20).toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("' where not_id=") + p[1] +
                                 QStringLiteral(" and not_dh_c is null"),
                             QStringLiteral("cancelada antes"));
            });
            chamadas = QString::number(ChamadasDesdeArmar());
        }
        InstalaProvedorDialogos(anterior);
    } else if (p[0] == u"seguinte") {
        // "seguinte <ano> <mes>": the next month closed as the screen closes it, on the balances the
        // previous month's row carries as read now.
        QThread::msleep(p.value(4).toULong());
        const QDate anterior = QDate(ano, mes, 1).addMonths(-1);
        int id = 0;
        Moeda icms, ipi;
        {
            TNQuery q(QStringLiteral("select apu_id,e110_vl_sld_credor_transportar,e520_vl_sc_ipi from "
                                     "apuracao where apu_ano=%1 and apu_mes=%2")
                          .arg(anterior.year())
                          .arg(anterior.month()));
            id = q.Fields(0).AsInteger();
            icms = q.Fields(1).AsMoeda();
            ipi = q.Fields(2).AsMoeda();
        }
        gravou = CalculaApuracao(0, ano, mes, icms, ipi, id) > 0;
    } else if (p[0] == u"recalcula") {
        // "recalcula <ano> <mes> <atraso>": "Recalcular Mês" of the latest month, on the balances its row
        // brought forward (typed ones: there is no month before it).
        QThread::msleep(p.value(3).toULong());
        const int id =
            ValorTeste(QStringLiteral("select apu_id from apuracao where apu_ano=%1 and apu_mes=%2")
                           .arg(ano)
                           .arg(mes))
                .toInt();
        gravou = CalculaApuracao(id, ano, mes, Moeda(), Moeda()) == id;
        DialogosEstacao().Mensagens();
        return gravou ? QStringLiteral("gravou") : QStringLiteral("recusada");
    } else if (p[0] == u"cancelafechado") {
        // "cancelafechado <not_id> <ano> <mes> <atraso>": a note of the closed month cancelled under an
        // administrator's authorization, its month redone in the cancellation's transaction.
        QThread::msleep(p.value(4).toULong());
        const auto anterior = InstalaProvedorDialogos(std::make_shared<DigitaAdministrador>());
        AutorizacaoPeriodoFiscal autorizacao;
        // "cancelafechado <not_id> <ano> <mes> morre": killed at some call after the authorization.
        const bool morre = p.value(4) == u"morre";
        if (autorizacao.Pede(QDateTime(QDate(ano, mes, 5), QTime()), QStringLiteral("CORRIDA"))) {
            if (morre) ArmaMorte();
            gravou = EmTransacao([&](TransacaoBanco& t) {
                t.Reivindica(QStringLiteral("update notas set not_dh_c='") +
                                 QDate(ano, mes, 20).toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("' where not_id=") + p[1] +
                                 QStringLiteral(" and not_dh_c is null"),
                             QStringLiteral("cancelada antes"));
                autorizacao.Conclui(t);
            });
            if (morre) chamadas = QString::number(ChamadasDesdeArmar());
        }
        InstalaProvedorDialogos(anterior);
        DialogosEstacao().Mensagens();
        const QString resultado = gravou ? QStringLiteral("gravou") : QStringLiteral("recusada");
        return chamadas.isEmpty() ? resultado : chamadas + u'|' + resultado;
    } else if (p[0] == u"confirma" || p[0] == u"cancela" || p[0] == u"edita") {
        // The writes of the note's screens, through the program's gateway.
        QThread::msleep(p.value(4).toULong());
        const QString nota = p[1];
        gravou = EmTransacao([&](TransacaoBanco& t) {
            if (p[0] == u"confirma")
                t.Reivindica(QStringLiteral("update notas set not_situacao='N' where not_id=") + nota +
                                 QStringLiteral(" and not_situacao='O'"),
                             QStringLiteral("confirmada antes"));
            else if (p[0] == u"cancela")
                t.Reivindica(QStringLiteral("update notas set not_dh_c='") +
                                 QDate(ano, mes, 20).toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("' where not_id=") + nota +
                                 QStringLiteral(" and not_dh_c is null"),
                             QStringLiteral("cancelada antes"));
            else
                t.Executa(
                    QStringList{QStringLiteral("update itemns set itn_prven=130 where not_id=") + nota +
                                    QStringLiteral(" and itn_prven=100"),
                                QStringLiteral("update notas set not_vtotal=130,not_vp=130 where not_id=") +
                                    nota + QStringLiteral(" and not_vtotal=100")});
        });
    } else {
        QThread::msleep(p.value(4).toULong());
        AutorizacaoPeriodoFiscal autorizacao;
        if (p[0] == u"cte" ||
            autorizacao.Pede(QDateTime(QDate(ano, mes, 5), QTime()), QStringLiteral("CORRIDA")))
            gravou = DigitaConhecimento(p[1].toInt(), ano, mes);
    }
    QStringList mensagens = DialogosEstacao().Mensagens();
    // The refusal of the closed month before the credentials nobody typed is no failure of the write's.
    if (!chamadas.isEmpty())
        return chamadas + u'|' + (gravou ? QStringLiteral("gravou") : mensagens.join(u'|'));
    return gravou && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// Months far ahead of every other test's.
const QString DosAnos = QStringLiteral(" where apu_ano>=2091");

class CorridaFechamento : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Limpa();
        InsereParticipante({.id = Transportadora, .nome = QStringLiteral("Transp Fechamento")});
        InsereAdministradorTeste();
    }
    void TearDown() override { Limpa(); }
    static void Limpa() {
        ExecutaTeste(QStringLiteral("delete from ctc where p_id=%1").arg(Transportadora));
        ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(Transportadora));
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 9910000 and 9919999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 9910000 and 9919999"));
        ExecutaTeste(QStringLiteral("delete from apuracao") + DosAnos);
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 9917000 and 9918999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 9917000 and 9918999"));
        ExecutaTeste(QStringLiteral("delete from apuracao_fechamento where apf_ano>=2091"));
        ExecutaTeste(QStringLiteral("delete from periodo_fiscal_reabertura where pfr_ano>=2091"));
    }
    static int Conta(const QString& sql) { return ValorTeste(sql).toInt(); }
};

TEST_F(CorridaFechamento, DuasEstacoesFechamOMesEnquantoOutraEscreveNele) {
    CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    // The CT-e typed straight or through the reopening's authorization (with nobody to authorize it); a
    // note of the month confirmed, cancelled or edited.
    const QString tipos[] = {QStringLiteral("cte"), QStringLiteral("confirma"), QStringLiteral("reabre"),
                             QStringLiteral("cancela"), QStringLiteral("edita")};
    int rodadas = 0, dentro = 0, recusadas = 0;
    for (int r = 0; r < 60 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int ano = 2091 + r / 12, mes = r % 12 + 1, numero = 91000 + r, nota = 9910000 + r;
        const QString tipo = tipos[r % 5];
        const bool deNota = tipo != u"cte" && tipo != u"reabre";
        const std::string onde = tipo.toStdString() + " " + std::to_string(mes) + "/" + std::to_string(ano);
        if (deNota) {
            ExecutaTeste(
                QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                               "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                               "not_seguro,not_desconto) values(%1,5102,'%2-%3-10 10:00:00','S','SP',"
                               "'%4',100,100,0,0,0,0,0,0,0)")
                    .arg(nota)
                    .arg(ano)
                    .arg(mes)
                    .arg(tipo == u"confirma" ? QStringLiteral("O") : QStringLiteral("N")));
            ExecutaTeste(
                QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                               "itn_vipi,itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,"
                               "itn_icms_st,itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',5102,"
                               "1,100,0,0,0,0,0,0,'53',0,0,0,0)")
                    .arg(nota));
        }
        // The write at the same instant, or a little later, into the closing's own steps.
        const QString escrita = QStringLiteral("%1 %2 %3 %4 %5")
                                    .arg(tipo)
                                    .arg(deNota ? nota : numero)
                                    .arg(ano)
                                    .arg(mes)
                                    .arg((r / 5) % 8 * 15);
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("fecha %1 %2").arg(ano).arg(mes), escrita});
        ASSERT_EQ(respostas.size(), 2) << onde;
        const QString mesSql = QStringLiteral(" apu_ano=%1 and apu_mes=%2").arg(ano).arg(mes);
        EXPECT_EQ(respostas[0], QStringLiteral("gravou")) << onde;
        const bool fechado = Conta(QStringLiteral("select count(*) from apuracao where") + mesSql) == 1;
        bool escrito = false;
        double figura = 0, esperada = 0;
        if (deNota) {
            escrito = Conta(QStringLiteral("select count(*) from notas where not_id=%1 and ").arg(nota) +
                            (tipo == u"confirma"  ? QStringLiteral("not_situacao='N'")
                             : tipo == u"cancela" ? QStringLiteral("not_dh_c is not null")
                                                  : QStringLiteral("not_vtotal=130"))) == 1;
            figura = ValorTeste(QStringLiteral("select apu_sai_vc from apuracao where") + mesSql).toDouble();
            esperada =
                ValorTeste(QStringLiteral("select coalesce(sum(not_vtotal),0) from notas where not_id=%1 and "
                                          "not_situacao='N' and not_dh_c is null")
                               .arg(nota))
                    .toDouble();
        } else {
            escrito = Conta(QStringLiteral("select count(*) from ctc where p_id=%1 and ctc_numero=%2")
                                .arg(Transportadora)
                                .arg(numero)) == 1;
            figura = ValorTeste(QStringLiteral("select apu_ent_vc from apuracao where") + mesSql).toDouble();
            esperada = escrito ? 150 : 0;
        }
        EXPECT_EQ(escrito, respostas[1] == QStringLiteral("gravou"))
            << onde << ": " << respostas[1].toStdString();
        // The month's figures hold the documents as they stand: a write that went in is in them.
        if (fechado) EXPECT_EQ(figura, esperada) << onde << ": " << respostas[1].toStdString();
        if (fechado && escrito) ++dentro;
        if (!escrito) {
            ++recusadas;
            EXPECT_TRUE(respostas[1].contains(QStringLiteral("período fiscal")))
                << onde << ": " << respostas[1].toStdString();
        }
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from periodo_fiscal_reabertura where pfr_ano=%1 and "
                                       "pfr_mes=%2")
                            .arg(ano)
                            .arg(mes)),
                  0)
            << onde << ": a reopening nobody authorized";
    }
    std::cout << "corrida do fechamento do mês: " << rodadas << " rodadas, " << dentro
              << " escritas nas figuras fechadas, " << recusadas << " recusadas\n";
    ConfereRodadas(rodadas, 60);
}

// An administrator's cancellation in a closed month while another workstation closes the month after it:
// the cancellation is refused, or it and its month's new figures go in with the next month bringing forward
// the month's new balance; never the next month closed on the balance the cancellation changed (it used to
// commit before its month was redone, and the next month's closing carried the old credit).
TEST_F(CorridaFechamento, CancelamentoNoMesFechadoEnquantoOutraEstacaoFechaOSeguinte) {
    CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const auto nota = [](int id, int ano, int mes, const char* es, int cfop, double icms) {
        ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                                    "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                                    "not_seguro,not_desconto) values(%1,%2,'%3-%4-10 10:00:00','%5','SP','N',"
                                    "100,100,100,%6,0,0,0,0,0)")
                         .arg(id)
                         .arg(cfop)
                         .arg(ano)
                         .arg(mes)
                         .arg(QLatin1String(es))
                         .arg(icms));
        ExecutaTeste(
            QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                           "itn_vipi,itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,"
                           "itn_icms_st,itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',%2,1,"
                           "100,0,0,100,%3,0,0,'53',0,0,0,0)")
                .arg(id)
                .arg(cfop)
                .arg(icms));
    };
    int rodadas = 0, refeitas = 0, recusadas = 0;
    for (int r = 0; r < 24 && corrida.NoPrazo(); ++r, ++rodadas) {
        // Months two by two from January 2093: each round closes its first month here.
        const int periodo = 2093 * 12 + 2 * r;
        const int ano = periodo / 12, mes = periodo % 12 + 1;
        const QDate seguinte = QDate(ano, mes, 1).addMonths(1);
        const int entrada = 9917000 + 2 * r, venda = entrada + 1;
        nota(entrada, ano, mes, "E", 1102, 18);
        nota(venda, ano, mes, "S", 5102, 10);
        DataHoraServidor = QDateTime(QDate(ano, mes, 1).addMonths(1).addDays(9), QTime(9, 0));
        ASSERT_GT(CalculaApuracao(0, ano, mes, Moeda(), Moeda()), 0);
        const std::string onde = std::to_string(mes) + "/" + std::to_string(ano);
        const QStringList respostas = corrida.Rodada(
            {QStringLiteral("seguinte %1 %2").arg(seguinte.year()).arg(seguinte.month()),
             QStringLiteral("cancelafechado %1 %2 %3 %4").arg(venda).arg(ano).arg(mes).arg(r % 6 * 10)});
        ASSERT_EQ(respostas.size(), 2) << onde;
        const QString doMes = QStringLiteral(" from apuracao where apu_ano=%1 and apu_mes=%2");
        const bool cancelada =
            Conta(QStringLiteral("select count(*) from notas where not_id=%1 and not_dh_c is not null")
                      .arg(venda)) == 1;
        EXPECT_EQ(cancelada, respostas[1] == QStringLiteral("gravou")) << onde << respostas[1].toStdString();
        // The month's figures are its documents'.
        EXPECT_EQ(ValorTeste(QStringLiteral("select apu_sai_v_icms") + doMes.arg(ano).arg(mes)).toDouble(),
                  cancelada ? 0 : 10)
            << onde;
        const double transporta =
            ValorTeste(QStringLiteral("select e110_vl_sld_credor_transportar") + doMes.arg(ano).arg(mes))
                .toDouble();
        EXPECT_EQ(transporta, cancelada ? 18 : 8) << onde;
        // The next month, when closed, brings forward what the month carries now.
        if (Conta(QStringLiteral("select count(*)") + doMes.arg(seguinte.year()).arg(seguinte.month())) ==
            1) {
            EXPECT_EQ(ValorTeste(QStringLiteral("select e110_vl_sld_credor_ant") +
                                 doMes.arg(seguinte.year()).arg(seguinte.month()))
                          .toDouble(),
                      transporta)
                << onde << ": " << respostas[0].toStdString() << " / " << respostas[1].toStdString();
        }
        cancelada ? ++refeitas : ++recusadas;
    }
    std::cout << "cancelamento no mês fechado contra o fechamento do seguinte: " << rodadas << " rodadas, "
              << refeitas << " canceladas com os meses refeitos, " << recusadas << " recusadas\n";
    ConfereRodadas(rodadas, 24);
}

// The cancellation of a closed month's note killed at each client call of it: the note is cancelled with its
// month's figures redone, the next month bringing forward the new balance, and the reopening recorded, or
// none of these. (The cancellation committed first and its month was redone after it: a kill between left
// the month unlike its documents, and nobody was told.)
TEST_F(CorridaFechamento, OutraEstacaoMortaNoCancelamentoNaoDeixaOMesPorRefazer) {
    const auto nota = [](int id, const char* es, int cfop, double icms) {
        ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                                    "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                                    "not_seguro,not_desconto) values(%1,%2,'2096-07-10 10:00:00','%3','SP',"
                                    "'N',100,100,100,%4,0,0,0,0,0)")
                         .arg(id)
                         .arg(cfop)
                         .arg(QLatin1String(es))
                         .arg(icms));
        ExecutaTeste(
            QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,"
                           "itn_vipi,itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,"
                           "itn_icms_st,itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',%2,1,"
                           "100,0,0,100,%3,0,0,'53',0,0,0,0)")
                .arg(id)
                .arg(cfop)
                .arg(icms));
    };
    // July 2096 carries its credit into August.
    nota(9918000, "E", 1102, 1000);
    DataHoraServidor = QDateTime(QDate(2096, 8, 10), QTime(9, 0));
    const int julho = CalculaApuracao(0, 2096, 7, Moeda(), Moeda());
    ASSERT_GT(julho, 0);
    DataHoraServidor = QDateTime(QDate(2096, 9, 10), QTime(9, 0));
    ASSERT_GT(CalculaApuracao(0, 2096, 8, Moeda(1000), Moeda(), julho), 0);
    const auto valor = [](const char* sql) { return ValorTeste(QString::fromLatin1(sql)).toDouble(); };
    const char* const saidas = "select apu_sai_v_icms from apuracao where apu_ano=2096 and apu_mes=7";
    const char* const transporta =
        "select e110_vl_sld_credor_transportar from apuracao where apu_ano=2096 and apu_mes=7";
    const char* const traz = "select e110_vl_sld_credor_ant from apuracao where apu_ano=2096 and apu_mes=8";
    const char* const documentos = "select coalesce(sum(not_v_icms),0) from notas where not_es='S' and "
                                   "not_dh_c is null and not_id between 9918000 and 9918999";
    const auto reaberturas = [] {
        return Conta(QStringLiteral(
            "select count(*) from periodo_fiscal_reabertura where pfr_ano=2096 and pfr_mes=7"));
    };
    const auto cancelada = [](int id) {
        return Conta(
            QStringLiteral("select count(*) from notas where not_id=%1 and not_dh_c is not null").arg(id));
    };
    int chamadas = 0;
    {
        CorridaEstacoes contagem(QStringLiteral("fechamento_mes"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        nota(9918001, "S", 5102, 10);
        const QString r = contagem.Rodada({QStringLiteral("cancelafechado 9918001 2096 7 morre")})[0];
        ASSERT_EQ(r.section(u'|', 1), QStringLiteral("gravou")) << r.toStdString();
        chamadas = r.section(u'|', 0, 0).toInt();
    }
    ASSERT_EQ(cancelada(9918001), 1);
    ASSERT_EQ(valor(saidas), valor(documentos));
    ASSERT_EQ(valor(traz), valor(transporta));
    ASSERT_GT(chamadas, 1);
    const QString conexoes = QStringLiteral("select count(*) from mon$attachments where mon$system_flag=0");
    int feitas = 0, mortas = 0, numero = 9918002;
    const PrazoRodadas prazo(PrazoCorridaMs / 2);
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas)) break;
        ++feitas;
        const std::string onde = "chamada " + std::to_string(k);
        // A sale of the closed month, not yet in its figures: cancelling it redoes them as they were.
        nota(numero, "S", 5102, 10);
        const int antes = reaberturas();
        const double saidasAntes = valor(saidas);
        const int abertas = Conta(conexoes);
        {
            CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 1,
                                    {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(corrida.Pronta()) << corrida.Motivo().toStdString();
            mortas += corrida.Rodada({QStringLiteral("cancelafechado %1 2096 7 morre").arg(numero)})[0] ==
                      QLatin1String("morta");
        }
        // The server ends the dead one's transaction once its socket is closed.
        QElapsedTimer espera;
        espera.start();
        while (Conta(conexoes) > abertas && espera.elapsed() < 10000)
            QThread::msleep(50);
        const bool feita = cancelada(numero) == 1;
        EXPECT_EQ(reaberturas() - antes, feita ? 1 : 0) << onde;
        EXPECT_EQ(valor(saidas), feita ? valor(documentos) : saidasAntes) << onde;
        EXPECT_EQ(valor(traz), valor(transporta)) << onde;
        // Cancelled on the side when it was not, so the next round's month counts as its documents do.
        if (!feita)
            ExecutaTeste(
                QStringLiteral("update notas set not_dh_c='2096-07-20' where not_id=%1").arg(numero));
        ++numero;
    }
    std::cout << "morte no cancelamento do mês fechado: " << feitas << " de " << chamadas << " chamadas, "
              << mortas << " estações mortas\n";
    ConfereRodadas(feitas, chamadas, "morte no cancelamento");
}

// "Recalcular Mês" of the latest month raced with an administrator's cancellation of one of its notes: the
// month's figures end as its documents stand whichever writes last (the recalculation read the month
// before its transaction and, written after the cancellation's rebuild, put the cancelled note back in).
TEST_F(CorridaFechamento, RecalculoDoMesContraCancelamentoEmOutraEstacao) {
    CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const auto nota = [](int id) {
        ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                                    "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                                    "not_seguro,not_desconto) values(%1,5102,'2097-07-10 10:00:00','S','SP',"
                                    "'N',100,100,100,10,0,0,0,0,0)")
                         .arg(id));
        InsereItemVendaTeste(id);
    };
    nota(9918500);
    DataHoraServidor = QDateTime(QDate(2097, 8, 10), QTime(9, 0));
    ASSERT_GT(CalculaApuracao(0, 2097, 7, Moeda(), Moeda()), 0);
    const QString figura =
        QStringLiteral("select apu_sai_v_icms from apuracao where apu_ano=2097 and apu_mes=7");
    const QString documentos = QStringLiteral(
        "select coalesce(sum(not_v_icms),0) from notas where not_dh_c is null and not_id between 9918500 and "
        "9918999");
    int rodadas = 0, canceladas = 0;
    for (int r = 0; r < 30 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int id = 9918501 + r;
        const std::string onde = "rodada " + std::to_string(r);
        // The month as its documents stand before the round: the new note in it.
        nota(id);
        ASSERT_EQ(CalculaApuracao(
                      ValorTeste("select apu_id from apuracao where apu_ano=2097 and apu_mes=7").toInt(),
                      2097, 7, Moeda(), Moeda()) > 0,
                  true)
            << onde;
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("recalcula 2097 7 %1").arg(r % 5 * 10),
                            QStringLiteral("cancelafechado %1 2097 7 %2").arg(id).arg((4 - r % 5) * 10)});
        ASSERT_EQ(respostas.size(), 2) << onde;
        canceladas += respostas[1] == QStringLiteral("gravou");
        EXPECT_EQ(ValorTeste(figura).toDouble(), ValorTeste(documentos).toDouble())
            << onde << ": " << respostas[0].toStdString() << " / " << respostas[1].toStdString();
    }
    std::cout << "recálculo do mês contra o cancelamento: " << rodadas << " rodadas, " << canceladas
              << " canceladas\n";
    ConfereRodadas(rodadas, 30);
}

// The reopening is recorded in the transaction of the operation's write: a workstation killed at each
// client call of it leaves either the note cancelled and its one record, or neither.
TEST_F(CorridaFechamento, OutraEstacaoMortaNaReaberturaNaoDeixaRegistro) {
    // July 2095 closed by August's apportionment.
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(9095007,7,2095)"));
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(9095008,8,2095)"));
    const auto reaberturas = [] {
        return Conta(QStringLiteral(
            "select count(*) from periodo_fiscal_reabertura where pfr_ano=2095 and pfr_mes=7"));
    };
    // Notes of July, confirmed.
    const auto nota = [](int id) {
        ExecutaTeste(
            QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,not_vtotal,"
                           "not_vp) values(%1,5102,'2095-07-10 10:00:00','S','SP','N',100,100)")
                .arg(id));
    };
    const auto escrito = [](int id) {
        return Conta(
            QStringLiteral("select count(*) from notas where not_id=%1 and not_dh_c is not null").arg(id));
    };
    int chamadas = 0;
    {
        CorridaEstacoes contagem(QStringLiteral("fechamento_mes"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        nota(9915000);
        const QString r = contagem.Rodada({QStringLiteral("morre 9915000 2095 7")})[0];
        ASSERT_EQ(r.section(u'|', 1), QStringLiteral("gravou")) << r.toStdString();
        chamadas = r.section(u'|', 0, 0).toInt();
    }
    ASSERT_EQ(escrito(9915000), 1);
    ASSERT_EQ(reaberturas(), 1);
    ASSERT_GT(chamadas, 1);
    int feitas = 0, mortas = 0, numero = 9915001;
    const PrazoRodadas prazo(PrazoCorridaMs / 2);
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas)) break;
        ++feitas;
        const std::string onde = "chamada " + std::to_string(k);
        const int antes = reaberturas();
        nota(numero);
        const QString conexoes =
            QStringLiteral("select count(*) from mon$attachments where mon$system_flag=0");
        const int abertas = Conta(conexoes);
        {
            CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 1,
                                    {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(corrida.Pronta()) << corrida.Motivo().toStdString();
            mortas +=
                corrida.Rodada({QStringLiteral("morre %1 2095 7").arg(numero)})[0] == QLatin1String("morta");
        }
        // The server ends the dead one's transaction once its socket is closed.
        QElapsedTimer espera;
        espera.start();
        while (Conta(conexoes) > abertas && espera.elapsed() < 10000)
            QThread::msleep(50);
        EXPECT_EQ(reaberturas() - antes, escrito(numero)) << onde;
        ++numero;
    }
    std::cout << "morte na reabertura: " << feitas << " de " << chamadas << " chamadas, " << mortas
              << " estações mortas\n";
    ConfereRodadas(feitas, chamadas, "morte na reabertura");
}

// A closing killed at each client call of it: the month is either closed with its figures or not closed at
// all, never closed with the zeros its row starts with; a month its mark still holds is told at the next
// start and in the refusals, naming "Recalcular Mês" of it; and the next closing gets it closed whole. (The
// row was committed alone first, so a closing killed before its figures left a closed month of zeros.)
TEST_F(CorridaFechamento, OutraEstacaoMortaNoFechamentoNaoDeixaMesSemFiguras) {
    const auto notaDoMes = [](int id, int ano, int mes) {
        ExecutaTeste(QStringLiteral(
                         "insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,not_vtotal,"
                         "not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,not_seguro,"
                         "not_desconto) values(%1,5102,'%2-%3-10 10:00:00','S','SP','N',100,100,0,0,0,0,0,0,"
                         "0)")
                         .arg(id)
                         .arg(ano)
                         .arg(mes));
        ExecutaTeste(
            QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,itn_vipi,"
                           "itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,itn_icms_st,"
                           "itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',5102,1,100,0,0,0,0,0,0,"
                           "'53',0,0,0,0)")
                .arg(id));
    };
    const auto mesSql = [](int ano, int mes) {
        return QStringLiteral(" from apuracao where apu_ano=%1 and apu_mes=%2").arg(ano).arg(mes);
    };
    int chamadas = 0;
    {
        CorridaEstacoes contagem(QStringLiteral("fechamento_mes"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        notaDoMes(9916000, 2097, 1);
        const QString r = contagem.Rodada({QStringLiteral("fecha 2097 1 morre")})[0];
        ASSERT_EQ(r.section(u'|', 1), QStringLiteral("gravou")) << r.toStdString();
        chamadas = r.section(u'|', 0, 0).toInt();
    }
    ASSERT_EQ(ValorTeste("select apu_sai_vc" + mesSql(2097, 1)).toDouble(), 100);
    ASSERT_GT(chamadas, 1);
    const QString conexoes = QStringLiteral("select count(*) from mon$attachments where mon$system_flag=0");
    int feitas = 0, mortas = 0, fechadas = 0, interrompidos = 0;
    const PrazoRodadas prazo(PrazoCorridaMs);
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas)) break;
        const int ano = 2097 + (feitas + 1) / 12, mes = (feitas + 1) % 12 + 1;
        ++feitas;
        const std::string onde = "chamada " + std::to_string(k);
        notaDoMes(9916000 + feitas, ano, mes);
        const int abertas = Conta(conexoes);
        {
            CorridaEstacoes corrida(QStringLiteral("fechamento_mes"), 1,
                                    {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(corrida.Pronta()) << corrida.Motivo().toStdString();
            mortas += corrida.Rodada({QStringLiteral("fecha %1 %2 morre").arg(ano).arg(mes)})[0] ==
                      QLatin1String("morta");
        }
        // The server ends the dead one's transaction once its socket is closed.
        QElapsedTimer espera;
        espera.start();
        while (Conta(conexoes) > abertas && espera.elapsed() < 10000)
            QThread::msleep(50);
        const int linhas = Conta("select count(*)" + mesSql(ano, mes));
        EXPECT_LE(linhas, 1) << onde;
        if (linhas == 1) {
            ++fechadas;
            EXPECT_EQ(ValorTeste("select apu_sai_vc" + mesSql(ano, mes)).toDouble(), 100) << onde;
        } else {
            // A mark left without figures is told at the next start and in the screens' refusals, with
            // what finishes it.
            const QString mesAno = QDate(ano, mes, 1).toString(QStringLiteral("MM/yyyy"));
            const QString aviso = AvisoFechamentoInterrompido();
            if (Conta(
                    QStringLiteral("select count(*) from apuracao_fechamento where apf_ano=%1 and apf_mes=%2")
                        .arg(ano)
                        .arg(mes)) == 1) {
                ++interrompidos;
                EXPECT_TRUE(aviso.contains(QStringLiteral("O fechamento do período fiscal de ") + mesAno +
                                           QStringLiteral(", começado em ")) &&
                            aviso.contains(QStringLiteral("foi interrompido")) &&
                            aviso.contains(QStringLiteral("\"Recalcular Mês\" de ") + mesAno))
                    << onde << ": " << aviso.toStdString();
                EXPECT_TRUE(MsgPeriodoFiscalFechado(QDate(ano, mes, 10))
                                .contains(QStringLiteral("\"Recalcular Mês\" de ") + mesAno))
                    << onde;
            } else {
                EXPECT_TRUE(aviso.isEmpty()) << onde << ": " << aviso.toStdString();
            }
            // The next closing, here, closes it whole.
            DataHoraServidor = QDateTime(QDate(ano, mes, 1).addMonths(1).addDays(9), QTime(9, 0));
            EXPECT_GT(CalculaApuracao(0, ano, mes, Moeda(), Moeda()), 0) << onde;
            EXPECT_EQ(ValorTeste("select apu_sai_vc" + mesSql(ano, mes)).toDouble(), 100) << onde;
        }
    }
    std::cout << "morte no fechamento: " << feitas << " de " << chamadas << " chamadas, " << mortas
              << " estações mortas, " << fechadas << " meses fechados pela que morreu, " << interrompidos
              << " fechamentos interrompidos ditos no início\n";
    ConfereRodadas(feitas, chamadas, "morte no fechamento");
}

} // namespace
