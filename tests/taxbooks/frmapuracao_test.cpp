#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/frmapuracao.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/sem_chave_unica.h"
#include "tests/taxbooks/apuracao_saldos_apoio.h"
#include "tests/taxbooks/banco_livros.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

// The screen works on the whole table (latest month, highest key): each test starts from an empty one.
// Its months lie in 2014 and 2015, where no other test of the binary has documents.
class TelaApuracao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        DataHoraServidor = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        ModoDesenvolvedor = false;
        SoDireitos({46, 33});
        UFEmpresa = QStringLiteral("BA");
    }
    void TearDown() override {
        RestauraDireitos();
        UFEmpresa = QStringLiteral("SP");
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static bool BotoesHabilitados(const TfrmApuracao& f) {
        for (QPushButton* b : {f.cmdGA, f.cmdRM, f.cmdCred, f.cmdRf, f.cmdAA})
            if (!b->isEnabled()) return false;
        return true;
    }
    static int Apuracoes() { return ContaTeste(QStringLiteral("select count(*) from apuracao")); }
    static int IdDoMes(int mes, int ano) {
        return ContaTeste(
            QStringLiteral("select apu_id from apuracao where apu_mes=%1 and apu_ano=%2").arg(mes).arg(ano));
    }
    static void RespondeMesAno(int mes, int ano) {
        RespondeValor(mes, QStringLiteral("Informe o mês:"));
        RespondeValor(ano, QStringLiteral("Informe o ano:"));
    }
};

TEST_F(TelaApuracao, PrimeiraApuracaoPedeMesAnoESaldos) {
    TfrmApuracao f;
    f.FormActivate();
    EXPECT_EQ(f.Linhas(), 0);
    EXPECT_EQ(f.lbx->count(), 0);
    // A balance is money in cents: 100,456 was taken and rounded to 100,46 unseen; it is refused in words.
    RespondeMesAno(12, 2014);
    RespondeValor(100.456, QStringLiteral("Informe o saldo credor anterior de ICMS a transportar:"));
    Roteiro().EsperaMensagem(MensagemCentavos);
    f.cmdGAClick();
    EXPECT_EQ(Apuracoes(), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    Roteiro().Limpa();
    RespondeMesAno(12, 2014);
    RespondeValor(100.46, QStringLiteral("Informe o saldo credor anterior de ICMS a transportar:"));
    RespondeValor(20, QStringLiteral("Informe o saldo credor anterior de IPI a transportar:"));
    f.cmdGAClick();
    const auto& vistos = Roteiro().Mostrados();
    ASSERT_GE(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].valorInicial, 11); // the month before today
    EXPECT_EQ(vistos[1].valorInicial, 2026);
    EXPECT_EQ(Apuracoes(), 1);
    const int id = IdDoMes(12, 2014);
    EXPECT_EQ(f.ApuracaoAtual(), id);
    EXPECT_EQ(ColunaApuracao(id, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(100.46));
    EXPECT_EQ(ColunaApuracao(id, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(100.46));
    EXPECT_EQ(ColunaApuracao(id, QStringLiteral("E520_VL_SC_IPI")), M(20));
    EXPECT_TRUE(BotoesHabilitados(f));
    EXPECT_EQ(f.lbx->count(), 38);
    EXPECT_TRUE(f.lbx->item(37)->text().endsWith(QStringLiteral("100,46")));
}

struct CasoSaldoMes {
    const char* nome;
    ApuracaoTeste dezembro;
    double credorJaneiro, ipiJaneiro;
};

TEST_F(TelaApuracao, DezembroGeraJaneiroComOSaldoCredorTransportado) {
    const CasoSaldoMes casos[] = {
        {"credito transportado", {9201, 12, 2014, 1000, 300, 50, 400, 100, 0}, 750, 300},
        {"debito a pagar nao passa", {9201, 12, 2014, 300, 1000, 0, 100, 400, 0}, 0, 0},
    };
    for (const CasoSaldoMes& c : casos) {
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        InsereApuracaoTeste(c.dezembro);
        ASSERT_TRUE(RecalculaSaldosApuracao(c.dezembro.id));
        TfrmApuracao f;
        f.FormActivate();
        f.cmdGAClick();
        const int janeiro = IdDoMes(1, 2015);
        ASSERT_NE(janeiro, 0) << c.nome;
        EXPECT_EQ(f.ApuracaoAtual(), janeiro) << c.nome;
        EXPECT_EQ(ColunaApuracao(janeiro, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(c.credorJaneiro))
            << c.nome;
        EXPECT_EQ(ColunaApuracao(janeiro, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")),
                  M(c.credorJaneiro))
            << c.nome;
        EXPECT_EQ(ColunaApuracao(janeiro, QStringLiteral("E520_VL_SD_ANT_IPI")), M(c.ipiJaneiro)) << c.nome;
        EXPECT_EQ(ColunaApuracao(janeiro, QStringLiteral("E520_VL_SC_IPI")), M(c.ipiJaneiro)) << c.nome;
        EXPECT_TRUE(BotoesHabilitados(f));
    }
    EXPECT_EQ(ColunaApuracao(9201, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(700));
}

TEST_F(TelaApuracao, MesAtualRecusadoEBotoesVoltam) {
    DataHoraServidor = QDateTime(QDate(2015, 2, 10), QTime(9, 0));
    InsereApuracaoTeste({9211, 1, 2015});
    TfrmApuracao f;
    f.FormActivate();
    Roteiro().EsperaMensagem(QStringLiteral("mês anterior ao mês atual"));
    f.cmdGAClick();
    EXPECT_EQ(Apuracoes(), 1);
    EXPECT_TRUE(BotoesHabilitados(f));
}

// The month is checked as soon as it is known: the balances are never asked for a month that can't be
// generated.
TEST_F(TelaApuracao, MesAtualRecusadoAntesDosSaldos) {
    DataHoraServidor = QDateTime(QDate(2015, 1, 5), QTime(9, 0));
    TfrmApuracao f;
    f.FormActivate();
    RespondeMesAno(1, 2015);
    Roteiro().EsperaMensagem(QStringLiteral("mês anterior ao mês atual"));
    f.cmdGAClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mostrados().size(), 3u) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Apuracoes(), 0);
    EXPECT_TRUE(BotoesHabilitados(f));
}

// A month holding an own NF-e the authority never received is refused naming it, before the balances.
TEST_F(TelaApuracao, NotaNuncaAutorizadaNomeadaAntesDosSaldos) {
    ExecutaTeste(QStringLiteral("delete from notas where not_id=929901"));
    ExecutaTeste(QStringLiteral(
        "insert into "
        "notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,not_lan_emi,not_modelo,not_serie,"
        "not_num,not_status_xml,not_vtotal,not_bc_icms,not_v_icms) values(929901,5102,'2014-06-10 10:00:00',"
        "'S','BA','N','E','55',1,601,1,85.67,85.67,15.42)"));
    TfrmApuracao f;
    f.FormActivate();
    RespondeMesAno(6, 2014);
    Roteiro().EsperaMensagem(QStringLiteral("NF-e modelo 55 série 1 número 601"));
    f.cmdGAClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mostrados().size(), 3u) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Apuracoes(), 0);
    EXPECT_TRUE(BotoesHabilitados(f));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=929901"));
}

TEST_F(TelaApuracao, RecalcularMesTomaOSaldoAtualDoMesAnterior) {
    // November's balances worked out while it was the latest month: December closes it.
    InsereApuracaoTeste({9221, 11, 2014, 1000, 0});
    ASSERT_TRUE(RecalculaSaldosApuracao(9221));
    InsereApuracaoTeste({9222, 12, 2014});
    TfrmApuracao f;
    f.FormActivate();
    Roteiro().RespondeSN(false, QStringLiteral("recalcular a apuração de um mês especifico"));
    f.cmdRMClick();
    EXPECT_EQ(ColunaApuracao(9222, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), Moeda());

    Roteiro().RespondeSN(true, QStringLiteral("recalcular a apuração de um mês especifico"));
    RespondeMesAno(12, 2014);
    f.cmdRMClick();
    EXPECT_EQ(Apuracoes(), 2);
    EXPECT_EQ(Roteiro().Mostrados()[2].valorInicial, 12); // the latest month proposed
    EXPECT_EQ(ColunaApuracao(9222, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(1000));
    EXPECT_EQ(ColunaApuracao(9222, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(1000));
    EXPECT_EQ(f.ApuracaoAtual(), 9222);
}

// A month with a later one: "Recalcular Mês" asks an administrator (it refused the month, while the
// cancellation's message sent the user there) and rebuilds the later month's balances with it.
TEST_F(TelaApuracao, RecalcularMesComSeguintesPedeAdministradorERefazACadeia) {
    InsereAdministradorTeste();
    InsereApuracaoTeste({9226, 10, 2014, 1000, 0});
    ASSERT_TRUE(RecalculaSaldosApuracao(9226));
    InsereApuracaoTeste({9227, 11, 2014, 0, 0, 1000});
    ASSERT_TRUE(RecalculaSaldosApuracao(9227));
    TfrmApuracao f;
    f.FormActivate();
    // Without the administrator nothing is recalculated.
    Roteiro().RespondeSN(true, QStringLiteral("recalcular a apuração de um mês especifico"));
    RespondeMesAno(10, 2014);
    RespondeAdministrador(LoginAdministradorTeste, QStringLiteral("ERRADA"));
    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
    f.cmdRMClick();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(ColunaApuracao(9226, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(1000));

    // With him, October is rebuilt from its documents (none here) and November brings forward its credit.
    Roteiro().RespondeSN(true, QStringLiteral("recalcular a apuração de um mês especifico"));
    RespondeMesAno(10, 2014);
    RespondeAdministrador();
    RespondeValor(0, QStringLiteral("ICMS"));
    RespondeValor(0, QStringLiteral("IPI"));
    Roteiro().EsperaMensagem(
        QStringLiteral("Os saldos credores que a apuração de 10/2014 transporta mudaram: "
                       "a apuração de 11/2014 foi refeita com eles."));
    f.cmdRMClick();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(ColunaApuracao(9226, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(0));
    EXPECT_EQ(ColunaApuracao(9227, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(0));
    EXPECT_EQ(
        ContaTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura where pfr_ano=2014 and "
                                  "pfr_mes=10 and pfr_motivo='Recalcular Mês 10/2014'")),
        1);
}

TEST_F(TelaApuracao, RecalcularPrimeiroMesPedeOsSaldos) {
    InsereApuracaoTeste({9231, 11, 2014, 0, 0, 77});
    TfrmApuracao f;
    f.FormActivate();
    Roteiro().RespondeSN(true);
    RespondeMesAno(11, 2014);
    RespondeValor(5, QStringLiteral("ICMS"));
    RespondeValor(6, QStringLiteral("IPI"));
    f.cmdRMClick();
    EXPECT_EQ(ColunaApuracao(9231, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(5));
    EXPECT_EQ(ColunaApuracao(9231, QStringLiteral("E520_VL_SC_IPI")), M(6));
}

// A missing earlier month created later keeps every later closed month closed: the lock goes by the
// calendar, no longer by the newest key (which reopened December here, unnoticed). Its balances are
// written with it: a second write of them into the closed month was refused, and they stayed at zero.
// Creating it is asked first, "Não" the default (it was created without a word): no creates nothing.
TEST_F(TelaApuracao, MesNovoAnteriorNaoMoveOBloqueioFiscalEGuardaSeusSaldos) {
    InsereApuracaoTeste({9241, 12, 2014});
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2014, 12, 31));
    TfrmApuracao f;
    f.FormActivate();
    const QString pergunta =
        QStringLiteral("O mês 06/2014 não tem apuração e fica antes do último mês apurado, 12/2014");
    Roteiro().RespondeSN(true);
    RespondeMesAno(6, 2014);
    Roteiro().RespondeSN(false, pergunta);
    f.cmdRMClick();
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");
    EXPECT_EQ(Apuracoes(), 1);
    EXPECT_TRUE(BotoesHabilitados(f));

    Roteiro().RespondeSN(true);
    RespondeMesAno(6, 2014);
    Roteiro().RespondeSN(true, pergunta);
    RespondeValor(7);
    RespondeValor(3);
    f.cmdRMClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    const int junho = IdDoMes(6, 2014);
    EXPECT_GT(junho, 9241);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal().date(), QDate(2014, 12, 31));
    EXPECT_EQ(ColunaApuracao(junho, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(7));
    EXPECT_EQ(ColunaApuracao(junho, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(7));
    EXPECT_EQ(ColunaApuracao(junho, QStringLiteral("E520_VL_SD_ANT_IPI")), M(3));
    EXPECT_EQ(ColunaApuracao(junho, QStringLiteral("E520_VL_SC_IPI")), M(3));
}

TEST_F(TelaApuracao, PromptInvalidoOuAbandonadoDevolveOsBotoes) {
    // Two rows of a month, as an older database may hold them.
    const SemChaveUnica antiga("UN_APURACAO_MES", QStringLiteral("delete from apuracao"));
    InsereApuracaoTeste({9251, 11, 2014});
    InsereApuracaoTeste({9252, 11, 2014});
    TfrmApuracao f;
    f.FormActivate();
    struct Caso {
        std::function<void()> roteiro;
    };
    const Caso casos[] = {
        {[] {
            RespondeValor(13);
            Roteiro().EsperaMensagem(QStringLiteral("Mês inválido."));
        }},
        {[] { Roteiro().Cancela(TipoDialogo::PedeValor, QStringLiteral("Informe o mês:")); }},
        {[] {
            RespondeMesAno(5, 2010);
            Roteiro().EsperaMensagem(QStringLiteral("Ano inválido."));
        }},
        {[] {
            RespondeMesAno(5, 2013);
            Roteiro().RespondeSN(true, QStringLiteral("não tem apuração"));
            RespondeValor(-1);
            Roteiro().EsperaMensagem(QStringLiteral("Valor inválido."));
        }},
        {[] {
            RespondeMesAno(11, 2014);
            Roteiro().EsperaMensagem(QStringLiteral(
                "Erro grave. Já existem duas apurações para o mês solicitado. Contate o suporte."));
        }},
    };
    for (const Caso& c : casos) {
        Roteiro().RespondeSN(true);
        c.roteiro();
        f.cmdRMClick();
        EXPECT_TRUE(BotoesHabilitados(f));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Apuracoes(), 2);
}

TEST_F(TelaApuracao, ApagarApagaSempreOUltimoMesDoCalendario) {
    InsereApuracaoTeste({9261, 12, 2014});
    InsereApuracaoTeste({9262, 3, 2014}); // highest key, earlier month
    TfrmApuracao f;
    f.FormActivate();
    EXPECT_EQ(f.ApuracaoAtual(), 9261);
    f.SelecionaApuracao(9262);
    Roteiro().RespondeSN(false, QStringLiteral("Tem certeza que deseja apagar a ultima apuração?"));
    f.cmdAAClick();
    EXPECT_EQ(Apuracoes(), 2);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");
    f.SelecionaApuracao(9262);
    // Deleting the latest month reopens it: the reason is asked, an administrator authorizes it, and it is
    // recorded and shown.
    InsereAdministradorTeste();
    const int reaberturas = ContaTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura"));
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("NOTA ESQUECIDA"),
                            QStringLiteral("Motivo da reabertura do período fiscal de 12/2014:"));
    RespondeAdministrador();
    Roteiro().EsperaMensagem(QStringLiteral("12/2014 reaberto em "));
    f.cmdAAClick();
    EXPECT_EQ(IdDoMes(12, 2014), 0);
    EXPECT_EQ(f.ApuracaoAtual(), 9262);
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from periodo_fiscal_reabertura")), reaberturas + 1);
    EXPECT_EQ(
        ContaTeste(
            QStringLiteral(
                "select count(*) from periodo_fiscal_reabertura where pfr_mes=12 and "
                "pfr_ano=2014 and pfr_motivo='NOTA ESQUECIDA' and pfr_administrador='CHEFE' and usu_id=") +
            QString::number(IdUsuario)),
        1);
    EXPECT_TRUE(Roteiro().Mostrados().back().texto.contains(QStringLiteral("NOTA ESQUECIDA")));
    ExecutaTeste(QStringLiteral("delete from apuracao"));
    f.cmdAAClick(); // nothing to delete: no question
    EXPECT_EQ(f.Linhas(), 0);
}

TEST_F(TelaApuracao, AcoesSemDireitoRecusadas) {
    InsereApuracaoTeste({9271, 12, 2014});
    TfrmApuracao f;
    f.FormActivate();
    SoDireitos({46});
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.cmdAAClick();
    SoDireitos({33});
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.cmdGAClick();
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.cmdRMClick();
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.Button5Click();
    EXPECT_EQ(Apuracoes(), 1);
}

TEST_F(TelaApuracao, AjusteDaTelaAtualizaResumo) {
    InsereApuracaoTeste({9281, 12, 2014, 100, 500});
    TfrmApuracao f;
    f.FormActivate();
    f.RecalculaSaldos();
    EXPECT_TRUE(f.lbx->item(35)->text().endsWith(QStringLiteral("400,00")));
    RespondeOpcao(1, QStringLiteral("Escolha o código do ajuste:")); // BA000001, other debits
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("TRANSFERENCIA"));
    RespondeValor(25);
    f.Button1Click();
    EXPECT_EQ(ColunaApuracao(9281, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(425));
    ASSERT_EQ(f.lbx->count(), 39);
    EXPECT_TRUE(f.lbx->item(5)->text().startsWith(QStringLiteral("   1 BA000001 - TRANSFERENCIA")));
    EXPECT_TRUE(f.lbx->item(36)->text().endsWith(QStringLiteral("425,00")));
    EXPECT_EQ(f.labSai_V_ICMS->text(), QStringLiteral("500,00"));
}

// Moving through the months shows each one's summary, as the user clicks the grid.
TEST_F(TelaApuracao, MudarDeMesNaGradeMostraOMes) {
    InsereApuracaoTeste({9295, 11, 2014, 100, 500});
    InsereApuracaoTeste({9296, 12, 2014, 300, 1234.56});
    TfrmApuracao f;
    f.FormActivate();
    ASSERT_EQ(f.ApuracaoAtual(), 9296);
    f.RecalculaSaldos();
    const auto textos = [&f] {
        QStringList t;
        for (int i = 0; i < f.lbx->count(); ++i)
            t << f.lbx->item(i)->text();
        return t;
    };
    const QStringList dezembro = textos();
    f.ZorbDBGrid1->setCurrentIndex(f.ZorbDBGrid1->model()->index(0, 0));
    ASSERT_EQ(f.ApuracaoAtual(), 9295);
    const QStringList novembro = textos();
    EXPECT_NE(novembro, dezembro);
    f.qAfterScroll();
    EXPECT_EQ(textos(), novembro);
}

TEST_F(TelaApuracao, TelaDesenhada) {
    InsereApuracaoTeste({9291, 11, 2014, 100, 500});
    InsereApuracaoTeste({9292, 12, 2014, 300, 1234.56});
    ExecutaTeste(
        QStringLiteral("insert into apuracao_item(api_id,apu_id,api_cfop,api_vc,api_bc_icms,api_v_icms,"
                       "api_bc_ipi,api_v_ipi) values((select coalesce(max(api_id),0)+1 from "
                       "apuracao_item),9292,5102,6858.67,6858.67,1234.56,0,0)"));
    TfrmApuracao f;
    f.show();
    f.RecalculaSaldos();
    EXPECT_EQ(f.pc->currentIndex(), 0);
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath(QStringLiteral("frmapuracao.png"))));
    f.pc->setCurrentIndex(1);
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath(QStringLiteral("frmapuracao_icms.png"))));
}

} // namespace
