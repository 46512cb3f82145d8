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

#include <QAction>
#include <QLineEdit>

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
