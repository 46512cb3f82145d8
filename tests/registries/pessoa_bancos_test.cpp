// A person's bank accounts and occurrence history, and how the registry opens them.
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/frmpessoa.h"
#include "registries/pessoa_bancos.h"
#include "tests/registries/pessoa_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <functional>

namespace {

class ContasEHistorico : public Pessoas {
protected:
    void SetUp() override {
        Pessoas::SetUp();
        InserePessoa({10, "FORNECEDOR BOM", "11222333000181"});
        InserePessoa({11, "OUTRO", "11144477735"});
    }

    static void Conta(TfrmIBancaria& f, const QString& banco, const QString& agencia, const QString& conta) {
        f.cmdNovoClick();
        f.edtN->setEditText(banco);
        f.edtA->setText(agencia);
        f.edtNC->setText(conta);
    }

    static QString Contas() {
        QStringList linhas;
        const int n = Contagem("select count(*) from conta_for");
        for (int i = 1; i <= n; ++i)
            linhas << Valor(
                          QStringLiteral("select c_id||':'||p_id||':'||c_banco||':'||c_ag||':'||c_conta from "
                                         "conta_for order by c_id rows %1 to %1")
                              .arg(i))
                          .toString();
        return linhas.join(u'|');
    }

    static QString Historico(int pessoa) {
        QStringList linhas;
        const int n = Contagem(QStringLiteral("select count(*) from pessoa_his where p_id=%1").arg(pessoa));
        for (int i = 1; i <= n; ++i)
            linhas << Valor(QStringLiteral(
                                "select ph_obs from pessoa_his where p_id=%1 order by ph_dh rows %2 to %2")
                                .arg(pessoa)
                                .arg(i))
                          .toString();
        return linhas.join(u'|');
    }
};

TEST_F(ContasEHistorico, ContaInseridaComProximaChaveAlteradaEApagada) {
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    Conta(f, "ITAU", "0123", "45678-9");
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_TRUE(f.panB->isHidden());
    EXPECT_TRUE(f.cmdOkClick());
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_EQ(Contas(), "1:10:ITAU:0123:45678-9");

    Conta(f, "  BB D'OESTE \"X\" ", " 9 ", " 1 ");
    EXPECT_TRUE(f.cmdOkClick());
    EXPECT_EQ(Contas(), "1:10:ITAU:0123:45678-9|2:10:BB DOESTE X:9:1");
    EXPECT_EQ(f.ContaSelecionada(), 1) << "reopened on its last row, in bank order";
    EXPECT_EQ(f.Linhas(), 2);

    f.grade(); // ordered by bank: BB first
    EXPECT_EQ(f.ContaSelecionada(), 2);
    f.cmdModificarClick();
    EXPECT_EQ(f.op, u'A');
    EXPECT_EQ(f.edtN->currentText(), "BB DOESTE X");
    f.edtNC->setText("222");
    EXPECT_TRUE(f.cmdOkClick());
    EXPECT_EQ(Contas(), "1:10:ITAU:0123:45678-9|2:10:BB DOESTE X:9:222");
    EXPECT_EQ(f.ContaSelecionada(), 2);

    Roteiro().RespondeSN(false, "Tem certeza que deseja apagar \ra conta selecionada?");
    f.cmdAClick();
    EXPECT_EQ(Contagem("select count(*) from conta_for"), 2);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Sim");
    Roteiro().RespondeSN(true);
    f.cmdAClick();
    EXPECT_EQ(Contas(), "1:10:ITAU:0123:45678-9");
    EXPECT_EQ(f.Linhas(), 1);
}

TEST_F(ContasEHistorico, ContaRecusaCamposVaziosNaOrdem) {
    struct Caso {
        QString banco, agencia, conta, mensagem;
    };
    const Caso casos[] = {
        {" ", "", "", "O preenchimento do campo Nome do Banco é obrigatório."},
        {"HSBC", " ", "", "O preenchimento do campo Agência é obrigatório."},
        {"HSBC", "1", " ", "O preenchimento do campo Nº da Conta é obrigatório."},
    };
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        Conta(f, c.banco, c.agencia, c.conta);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(f.cmdOkClick());
        EXPECT_FALSE(f.pan->isHidden());
    }
    EXPECT_EQ(Contagem("select count(*) from conta_for"), 0);
}

TEST_F(ContasEHistorico, ContaSemDireitoNemAbreAEdicao) {
    Executa("insert into conta_for(c_id,p_id,c_banco,c_ag,c_conta) values(7,10,'REAL','1','2')");
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    Direitos.fill(QChar('N'));
    for (auto acao :
         {&TfrmIBancaria::cmdNovoClick, &TfrmIBancaria::cmdModificarClick, &TfrmIBancaria::cmdAClick}) {
        Roteiro().EsperaMensagem("Acesso negado.");
        (f.*acao)();
        EXPECT_TRUE(f.pan->isHidden());
    }
    EXPECT_EQ(Contagem("select count(*) from conta_for"), 1);
}

TEST_F(ContasEHistorico, FalhaAoGravarContaMantemOPainelAberto) {
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    Conta(f, QStringLiteral("BANCO 漢"), "1", "2");
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(f.cmdOkClick());
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_EQ(f.edtN->currentText(), QStringLiteral("BANCO 漢"));
    EXPECT_EQ(Contagem("select count(*) from conta_for"), 0);
}

TEST_F(ContasEHistorico, HistoricoRemoveExatamenteOSelecionado) {
    TfrmPesHis f;
    f.edtC->setText("10");
    f.CarregaHistorico();
    f.edtO->setText("  ");
    f.cmdIClick();
    EXPECT_EQ(Contagem("select count(*) from pessoa_his"), 0);

    f.edtO->setText("ligou cobrando D'AGUA");
    f.cmdIClick();
    EXPECT_TRUE(f.edtO->text().isEmpty());
    f.edtO->setText("LIGOU COBRANDO DAGUA");
    f.cmdIClick();
    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(10,current_timestamp-2,'LIGOU COBRANDO "
            "DAGUA',1)");
    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(11,current_timestamp,'LIGOU COBRANDO "
            "DAGUA',1)");
    f.CarregaHistorico();
    ASSERT_EQ(f.Linhas(), 3);
    EXPECT_EQ(Historico(10), "LIGOU COBRANDO DAGUA|LIGOU COBRANDO DAGUA|LIGOU COBRANDO DAGUA");
    EXPECT_EQ(Contagem("select count(*) from pessoa_his where p_id=10 and usu_id=1"), 3);

    f.SelecionaLinha(2);
    f.cmdRClick();
    EXPECT_EQ(f.Linhas(), 2);
    EXPECT_EQ(Contagem("select count(*) from pessoa_his where p_id=10"), 2);
    EXPECT_EQ(Contagem("select count(*) from pessoa_his where p_id=11"), 1);

    f.SelecionaLinha(0); // the old one
    f.cmdRClick();
    EXPECT_EQ(Contagem("select count(*) from pessoa_his where p_id=10 and ph_dh<current_timestamp-1"), 0);
    EXPECT_EQ(Contagem("select count(*) from pessoa_his where p_id=10"), 1);
}

TEST_F(ContasEHistorico, RegistroAbreComAPessoaMostradaOuPelaBusca) {
    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(10,'01/02/2026 10:00','SEGUNDO',1)");
    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(10,'01/01/2026 10:00','PRIMEIRO',1)");
    Executa("insert into conta_for(c_id,p_id,c_banco,c_ag,c_conta) values(3,11,'REAL','1','2')");
    Buscas buscas;
    QStringList abertas;
    buscas.outros = [&](QDialog& f) {
        if (auto* h = qobject_cast<TfrmPesHis*>(&f)) {
            abertas
                << h->edtC->text() + ":" + QString::number(h->Linhas()) + ":" +
                       qobject_cast<QSqlQueryModel*>(h->grd->model())->record(0).value("PH_OBS").toString();
        } else if (auto* b = qobject_cast<TfrmIBancaria*>(&f)) {
            abertas << b->edtP->text() + ":" + QString::number(b->Linhas()) + ":" + b->windowTitle();
        }
        return 0;
    };
    TfrmPessoa registro;
    registro.setWindowTitle("EMPRESA TESTE");

    // Nothing shown and the search abandoned: no screen.
    buscas.Responde(u'A', 0);
    registro.mnuHistoricoOcorrenciasClick();
    EXPECT_TRUE(abertas.isEmpty());

    buscas.Responde(u'L', 10);
    registro.cmdConsClick();
    registro.mnuHistoricoOcorrenciasClick();
    EXPECT_EQ(abertas, QStringList{"10:2:PRIMEIRO"});

    // Not in the consultation state: the screen's own search.
    registro.cmdC1Click();
    buscas.Responde(u'L', 11);
    registro.mnuInformacoesBancariasClick();
    EXPECT_EQ(abertas.last(), "11:1:EMPRESA TESTE");
    EXPECT_EQ(buscas.titulos.last(), "Selecione a Pessoa:");
}

// The account or the history entry deleted on another workstation after the list showed it: told.
TEST_F(ContasEHistorico, ContaOuHistoricoApagadoEmOutraEstacaoAvisado) {
    SegundaEstacao outra;
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    Conta(f, "ITAU", "0123", "45678-9");
    ASSERT_TRUE(f.cmdOkClick());
    Roteiro().RespondeSN(true, "Tem certeza que deseja apagar \ra conta selecionada?");
    Roteiro().Durante([&outra] { outra.Faz([] { Bdfb->ExecSQL("delete from conta_for"); }); });
    Roteiro().EsperaMensagem("O registro foi apagado em outra estação.");
    f.cmdAClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(f.Linhas(), 0);

    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(10,current_timestamp,'LIGOU',1)");
    TfrmPesHis h;
    h.edtC->setText("10");
    h.CarregaHistorico();
    ASSERT_EQ(h.Linhas(), 1);
    outra.Faz([] { Bdfb->ExecSQL("delete from pessoa_his where p_id=10"); });
    h.SelecionaLinha(0);
    Roteiro().EsperaMensagem("O registro foi apagado em outra estação.");
    h.cmdRClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(h.Linhas(), 0);
}

// The account changed or deleted on another workstation while this one edits it: told "saved" and never
// written, or written over the other's change. Now the change is claimed on the row as read.
TEST_F(ContasEHistorico, DuasEstacoesContaMudadaOuApagadaDuranteAAlteracaoNaoEhGravadaPorCima) {
    const struct {
        const char* daOutra;
        QString mensagem;
        const char* contas;
    } casos[] = {
        {"update conta_for set c_conta='999' where c_id=1", MsgRegistroMudouOutraEstacao,
         "1:10:ITAU:0123:999"},
        {"update conta_for set c_banco='REAL' where c_id=1", MsgRegistroMudouOutraEstacao,
         "1:10:REAL:0123:45678-9"},
        {"update conta_for set p_id=11 where c_id=1", MsgRegistroMudouOutraEstacao, "1:11:ITAU:0123:45678-9"},
        {"delete from conta_for where c_id=1", MsgRegistroApagadoOutraEstacao, ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        Executa("delete from conta_for");
        Executa("insert into conta_for(c_id,p_id,c_banco,c_ag,c_conta) values(1,10,'ITAU','0123','45678-9')");
        TfrmIBancaria f;
        f.edtP->setText("10");
        f.grade();
        f.cmdModificarClick();
        f.edtA->setText("5555");
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(f.cmdOkClick());
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contas(), c.contas);
        Roteiro().Limpa();
    }
}

// The list was read before another change of the account: the edit starts from the account as it is now,
// so saving keeps that change.
TEST_F(ContasEHistorico, AlteracaoComecaDaContaComoEstaAgora) {
    Executa("insert into conta_for(c_id,p_id,c_banco,c_ag,c_conta) values(1,10,'ITAU','0123','45678-9')");
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    // The grid is older than the row: the edit starts from the row as it is.
    Executa("update conta_for set c_conta='111' where c_id=1");
    f.cmdModificarClick();
    EXPECT_EQ(f.edtNC->text(), "111");
    f.edtA->setText("5555");
    EXPECT_TRUE(f.cmdOkClick());
    EXPECT_EQ(Contas(), "1:10:ITAU:5555:111");
}

// The account changed on another workstation while the question was up: the change is not deleted unseen.
TEST_F(ContasEHistorico, DuasEstacoesContaAlteradaDuranteAPerguntaNaoEhApagada) {
    Executa("insert into conta_for(c_id,p_id,c_banco,c_ag,c_conta) values(1,10,'ITAU','0123','45678-9')");
    SegundaEstacao outra;
    TfrmIBancaria f;
    f.edtP->setText("10");
    f.grade();
    Roteiro().RespondeSN(true, "Tem certeza que deseja apagar \ra conta selecionada?");
    Roteiro().Durante(
        [&outra] { outra.Faz([] { Bdfb->ExecSQL("update conta_for set c_conta='999' where c_id=1"); }); });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    f.cmdAClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contas(), "1:10:ITAU:0123:999");
    EXPECT_EQ(f.Linhas(), 1);
}

} // namespace
