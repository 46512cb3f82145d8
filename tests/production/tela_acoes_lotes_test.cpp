// The lot screen's new actions reached from its menus: "Acessar Desmonte" opening the dismantling form
// serial after serial, and the stock audits' guards.
#include "core/formularios.h"
#include "core/varglobal.h"
#include "production/frmdesmonte.h"
#include "production/frmproducao1.h"
#include "tests/production/lotes_apoio.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QAction>
#include <QLineEdit>

#include <optional>

#include <gtest/gtest.h>

namespace {

class TelaAcoesLotes : public TesteLotes {
protected:
    TelaAcoesLotes() : TesteLotes(QStringLiteral("TELA"), SemDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        Executa("update materiais set mat_ns='P' where mat_pk=1");
        InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2});
        InsereItemLote(90001, 100, "C1", 1);
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        InsereSaldo(1, 1, 2);
        Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(1001,1,'L',100,'E')");
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        TesteLotes::TearDown();
    }
    void LimpaTabelas() override {
        Executa("delete from fluxo_novo");
        Executa("delete from lotep_cancel");
        Executa("delete from materiais_saldo");
    }
    static void Serie(double ns) {
        RespondeValor(ns, QStringLiteral("Nº de Série do produto a ser desmontado"));
    }
};

TEST_F(TelaAcoesLotes, AcessarDesmonteAbreOFormularioSerieAposSerie) {
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    QStringList vistos;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        auto* form = qobject_cast<TfrmDesmonte*>(&d);
        if (!form) return int(QDialog::Rejected);
        vistos << QStringLiteral("%1/%2/%3/%4")
                      .arg(form->lote)
                      .arg(qint64(form->ns_id))
                      .arg(form->edtM->text(), form->edtMD->text());
        form->FormActivate();
        form->BitBtn3Click();
        return int(QDialog::Rejected);
    });
    Serie(1001);
    Serie(0);
    Roteiro().EsperaMensagem("Nº de Série Inválido");
    f.Item(QStringLiteral("Acessar Desmonte"))->trigger();
    EXPECT_EQ(vistos, QStringList({"100/1001/PROD1/PRODUTO MONTADO"}));
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel where des_situacao='A' and ns_id=1001"), 1)
        << "a requisição existe desde que o formulário abriu";

    // A lot in another party's possession: nothing is asked.
    Executa("update lotep set lop_posse='C' where lop_id=100");
    f.LocalizaLote(100);
    f.Item(QStringLiteral("Acessar Desmonte"))->trigger();
}

TEST_F(TelaAcoesLotes, AuditoriasPedemCodigoOuSeguemCaladas) {
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    AutorizaAdministrador(false);
    f.Au1Click();

    // The selected lot in another party's possession isn't audited: nothing shown, the lot still selected.
    Executa("update lotep set lop_posse='C' where lop_id=100");
    f.LocalizaLote(100);
    f.AuditoriaEstoqueNotaSelecionada1Click();
    EXPECT_EQ(f.LoteSelecionado(), 100);
}

// The audit of the confirmed lots of a period records its authorization with the first lot it writes, in
// that lot's transaction: a wrong password or an adjustment failing in the database leave no record and
// the stock as it was.
TEST_F(TelaAcoesLotes, AuditoriaDoPeriodoRegistraAutorizacaoSoComOAjuste) {
    const QString operacao = NomeOperacao(OperacaoGuardada::ReabrirLotesConfirmados);
    Executa("update materiais set mat_prcom=5");
    InsereSaldo(1, 2, 5);
    enum class Fim { SenhaErrada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        Executa("delete from autorizacao_operacao");
        Executa("delete from fluxo_novo");
        TfrmProducao1 f;
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                // The lot was confirmed with no stock movement: the audit moves its components and product.
                RespostaDialogo periodo;
                periodo.confirmado = true;
                periodo.data1 = periodo.data2 = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
                Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "Informe o período:");
            }
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("FLUXO_NOVO"), 2, QStringLiteral("insert"));
                Roteiro().EsperaMensagem();
            }
            if (fim == Fim::Feita)
                Roteiro().EsperaMensagem("Ajuste feito. Execute a auditoria do lote novamente.");
            f.Au1Click();
            EXPECT_EQ(administrador.operacoes, QStringList{operacao});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Contagem("select count(*) from fluxo_novo where flu_doc=100"), feita ? 2 : 0);
        EXPECT_EQ(SaldoDe(1, 2), feita ? "3" : "5");
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao where auo_operacao='" + operacao + "'"),
                  feita ? 1 : 0);
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
    }
}

TEST_F(TelaAcoesLotes, PedidoWebSemEnderecoConfiguradoNaoBuscaNada) {
    const bool desenvolvedor = ModoDesenvolvedor;
    ModoDesenvolvedor = false;
    Executa("update config set ip_webvesko1=null");
    TfrmProducao1 f;
    RespondeValor(77, "Digite o Número do pedido:");
    Roteiro().EsperaMensagem("Ip WebVesko não cadastrado.");
    f.ImportaPedidoWeb(); // no "Pedido incompleto." after it, no listing window
    ModoDesenvolvedor = desenvolvedor;
    EXPECT_EQ(Contagem("select count(*) from lotep"), 1);
}

} // namespace
