// The program's writers on a document of a closed fiscal month: refused before the question where the
// screen asks, or by the database in its words; nothing changed. On an open month: done.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/periodo_fiscal_banco.h"
#include "core/resposta_motor.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/xml_nota_arquivos.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxbooks/aluguel_creditos.h"
#include "taxbooks/apuracao.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/apuracao_saldos_apoio.h"
#include "tests/taxbooks/banco_livros.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QString Recusa = QStringLiteral("O período fiscal de 05/2012 está fechado. Nada foi gravado.");

// May 2012 closed by the apportionment of June; August open. Parents of both months for the child rows.
class PeriodoFechado : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        // The lock is the latest month of the whole table.
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        Limpa();
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981001,5,2012)"));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981002,6,2012)"));
        InsereParticipante({981001, QStringLiteral("TRANSPORTADORA FECHADA")});
        InsereMaterialSped(981001, QStringLiteral("PF1"), QStringLiteral("PRODUTO"), QStringLiteral("UN"),
                           QStringLiteral("84713012"), QString());
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip) values(981)"));
        ExecutaTeste(
            QStringLiteral("insert into sped_0450(cod_inf,txt) values(981001,'INFORMACAO FECHADA')"));
        for (const auto& [id, dh] : {std::pair{981001, "2012-05-15 10:00"}, {981002, "2012-08-15 10:00"}}) {
            const QString k = QString::number(id), d = QLatin1String(dh);
            ExecutaTeste(QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh,not_vtotal)"
                                        "values(%1,'SP','N','%2',10)")
                             .arg(k, d));
            ExecutaTeste(
                QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_valor)values(%1,981,'%2',5)")
                    .arg(k, d));
            ExecutaTeste(
                QStringLiteral(
                    "insert into ecf_red_z(erz_id,num_equip,erz_dt_doc,erz_vl_brt)values(%1,981,'%2',5)")
                    .arg(k, d));
            ExecutaTeste(
                QStringLiteral("insert into sped_a100(spe_id,spe_dt_doc,spe_vl_doc)values(%1,'%2',5)")
                    .arg(k, d));
        }
        outra_ = NovaConexaoTeste();
    }
    void TearDown() override {
        FechaConexaoFirebird(outra_);
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static void Limpa() {
        for (const char* t :
             {"apuracao where apu_id between 981000 and 981999",
              "notas where not_id between "
              "981000 and 981999",
              "ecf where cf_id between 981000 and 981999", "ecf_red_z where erz_id between 981000 and 981999",
              "sped_a100 where spe_id between 981000 and 981999",
              "sped_f100 where spe_id between 981000 and 981999",
              "ctc where ctc_id between 981000 and 981999", "ecf_equip where num_equip=981",
              "sped_0450 where cod_inf=981001", "materiais where mat_pk=981001", "cliente where p_id=981001"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    }
    // The statement on the other connection: empty when done, else the words the user would read.
    QString Outra(const QString& comando) {
        QSqlQuery q(outra_);
        if (q.exec(comando)) return {};
        return MensagemErroSQL(q.lastError(), comando);
    }
    QSqlDatabase outra_;
};

// The program's writers tried on a document of the closed month: refused, nothing changed; on the open
// month: done.
TEST_F(PeriodoFechado, RenumerarNotaLancadaDoMesFechadoRecusado) {
    SoDireitos({0, 27, 28});
    for (const int id : {981001, 981002})
        ExecutaTeste(
            QStringLiteral("update notas set not_lan_emi='L',not_ct=101,not_num=50 where not_id=%1").arg(id));
    Roteiro().EsperaMensagem(MsgPeriodoFiscalFechado);
    EXPECT_FALSE(NotaS::AlterarNmerodeNota1Click(981001));
    EXPECT_EQ(ContaTeste(QStringLiteral("select not_num from notas where not_id=981001")), 50);

    Roteiro().RespondeSN(true, QStringLiteral("alterar o número"));
    RespondeValor(51, QStringLiteral("Digite o Número da Nota:"));
    Roteiro().EsperaMensagem(QStringLiteral("Atualize o Contas a Pagar/Receber"));
    EXPECT_TRUE(NotaS::AlterarNmerodeNota1Click(981002));
    EXPECT_EQ(ContaTeste(QStringLiteral("select not_num from notas where not_id=981002")), 51);
    RestauraDireitos();
}

TEST_F(PeriodoFechado, RecalcularMesFechadoNaoReescreveRateioDeFrete) {
    DataHoraServidor = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    ModoDesenvolvedor = false;
    // A June note whose items' freight shares are stale: June is the latest month, closed.
    ExecutaTeste(
        QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_dh,not_es,not_frete,not_seguro,"
                       "not_desconto,not_vp,not_vtotal,not_bc_ipi)values(981020,'SP','N','2012-06-10','S',"
                       "10,0,0,100,110,0)"));
    ExecutaTeste(
        QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,itn_quant,"
                       "itn_prven,itn_fret_seg)values(981020,981020,'N',5102,0,0,1,100,0)"));
    Roteiro().EsperaMensagem(QStringLiteral("O período fiscal de 06/2012 está fechado. Nada foi gravado."));
    EXPECT_EQ(CalculaApuracao(981002, 2012, 6, Moeda(), Moeda()), 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select itn_fret_seg from itemns where itn_id=981020")).toDouble(),
              0);
    // May is followed by June: its apportionment is final.
    Roteiro().EsperaMensagem(Recusa);
    EXPECT_EQ(CalculaApuracao(981001, 2012, 5, Moeda(), Moeda()), 0);
    // August, the month after, is generated with the shares written.
    ExecutaTeste(QStringLiteral("update notas set not_dh='2012-07-10' where not_id=981020"));
    Roteiro().Limpa();
    const int julho = CalculaApuracao(0, 2012, 7, Moeda(), Moeda());
    EXPECT_GT(julho, 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select itn_fret_seg from itemns where itn_id=981020")).toDouble(),
              10);
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=%1").arg(julho));
}

TEST_F(PeriodoFechado, AluguelDoMesFechadoNaoEApagado) {
    for (const auto& [id, dia] : {std::pair{981030, "2012-05-20"}, {981031, "2012-08-20"}})
        ExecutaTeste(QStringLiteral("insert into sped_f100(spe_id,spe_dt_oper,spe_vl_oper)values(%1,'%2',1)")
                         .arg(id)
                         .arg(QLatin1String(dia)));
    Roteiro().EsperaMensagem(MsgPeriodoFiscalFechado);
    EXPECT_FALSE(ApagaUltimoAluguel(981030));
    Roteiro().RespondeSN(true, QStringLiteral("apagar"));
    EXPECT_TRUE(ApagaUltimoAluguel(981031));
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from sped_f100 where spe_id in(981030,981031)")), 1);
}

} // namespace
