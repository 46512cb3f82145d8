#include "finance/frmcontapr.h"
#include "finance/pancontaentrada.h"

#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class TelaEntrada : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InserePessoa(7201, "CLIENTE DA TELA");
        tela = std::make_unique<TfrmContaPR>();
        tela->DefinePr("R");
        tela->show();
        hoje = tela->dtpApartir->date().addDays(10);
    }
    void TearDown() override {
        tela.reset();
        BancoFinanceiro::TearDown();
    }
    std::unique_ptr<TfrmContaPR> tela;
    QDate hoje;
};

TEST_F(TelaEntrada, InsereEmParcelasPeloPainel) {
    EXPECT_TRUE(tela->cmdInserir->isEnabled());
    tela->PreparaInsercao();
    TpanContaEntrada& p = *tela->pan;
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(tela->panL->isVisible());
    EXPECT_EQ(p.lab->text(), "Inserindo...");
    EXPECT_FALSE(p.panP->isVisible());
    EXPECT_FALSE(p.updID->isVisible());
    EXPECT_EQ(p.cboV->date(), hoje);
    p.edtN->setText("MENSALIDADE");
    p.edtP->setText("7201");
    p.edtNota->setText("55");
    EXPECT_TRUE(p.cboNota->isVisible());
    p.edtV->setText("100,00");
    p.updNpa->setValue(3);
    EXPECT_TRUE(p.panP->isVisible());
    EXPECT_TRUE(p.edtVs[2]->isVisible());
    EXPECT_FALSE(p.edtVs[3]->isVisible());
    EXPECT_EQ(p.edtVs[0]->text(), "33,34");
    EXPECT_EQ(p.edtVs[1]->text(), "33,33");
    EXPECT_EQ(p.edtVs[3]->text(), "0");
    EXPECT_EQ(p.cboVs[2]->date(), hoje.addDays(60));
    p.updID->setValue(10);
    EXPECT_EQ(p.cboVs[2]->date(), hoje.addDays(20));
    tela->grab().save(QDir::temp().filePath("frmcontapr_entrada.png"));
    p.edtVs[1]->setText("40");
    Roteiro().EsperaMensagem("A soma das parcelas, que é igual a 106,67, não confere");
    tela->cmdOkClick();
    EXPECT_TRUE(p.isVisible());
    p.edtVs[1]->setText("33,33");
    tela->cmdOkClick();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(tela->panL->isVisible());
    EXPECT_EQ(Contagem("select count(*) from conta_pr where cpr_tipo='R' and p_id=7201 and cpr_nparcelas=3"),
              3);
    const int primeira = Contagem("select min(cpr_id) from conta_pr");
    // "Em Aberto" comes chosen: an entry typed as ever is open, counted and written off. "Previsão" came
    // chosen once, and every plain entry was a forecast that no total, cash flow or write-off saw.
    EXPECT_EQ(Contagem("select count(*) from conta_pr where cpr_situacao='A'"), 3);
    EXPECT_EQ(tela->IdAtual(), primeira);

    // "Previsão" chosen stores a forecast, and the list now shows forecasts too; altering shows the
    // status without letting it change.
    tela->PreparaInsercao();
    EXPECT_EQ(p.cboTipo->currentText(), "Em Aberto");
    p.edtN->setText("AVULSA");
    p.edtP->setText("7201");
    p.edtV->setText("1.500,00");
    p.cboTipo->setCurrentIndex(0);
    tela->cmdOkClick();
    const int avulsa = Contagem("select max(cpr_id) from conta_pr");
    EXPECT_EQ(TextoTeste(QStringLiteral("select cpr_situacao||' '||cast(cpr_valor as numeric(18,2)) from "
                                        "conta_pr where cpr_id=%1")
                             .arg(avulsa)),
              "V 1500.00");
    EXPECT_EQ(tela->chlSituacao->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(tela->IdAtual(), avulsa);
    tela->cmdModificarClick();
    EXPECT_FALSE(p.cboTipo->isEnabled());
    EXPECT_EQ(p.cboTipo->currentIndex(), 0);
    tela->cmdCClick();
    tela->PreparaInsercao();
    EXPECT_TRUE(p.cboTipo->isEnabled());
}

TEST_F(TelaEntrada, AlteraCancelaEDesconta) {
    InsereConta({.id = 1, .pessoa = 7201, .vencimento = hoje, .valor = 100, .titulo = "9"});
    InsereConta({.id = 2, .vencimento = hoje.addDays(1), .valor = 50});
    tela->FiltraContas();
    ASSERT_EQ(tela->Linhas(), 2);
    tela->Seleciona(1);
    tela->cmdModificarClick();
    TpanContaEntrada& p = *tela->pan;
    EXPECT_EQ(p.lab->text(), "Alterando o registro 2");
    EXPECT_TRUE(p.edtV->isReadOnly());
    EXPECT_EQ(p.edtV->text(), "50,00");
    EXPECT_TRUE(p.cmdP->isVisible()); // no person yet
    EXPECT_FALSE(p.updNpa->isVisible());
    p.edtN->setText("NOVO TEXTO");
    Roteiro().RespondeSN(true, "sem definir a pessoa");
    tela->cmdOkClick();
    EXPECT_EQ(TextoTeste("select cpr_historico from conta_pr where cpr_id=2"), "NOVO TEXTO");
    EXPECT_EQ(tela->IdAtual(), 2);
    tela->Seleciona(0);
    tela->cmdModificarClick();
    EXPECT_FALSE(p.cmdP->isVisible());
    tela->cmdCClick();
    EXPECT_TRUE(tela->panL->isVisible());

    // A discount from the details keeps the account and refills them.
    tela->Seleciona(0);
    tela->cmdAcessarClick();
    RespostaDialogo valor;
    valor.confirmado = true;
    valor.valor = 10;
    Roteiro().Responde(TipoDialogo::PedeValor, valor);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "pontualidade");
    tela->cmdInserirDesconto->click();
    EXPECT_EQ(tela->LinhasAdicionais(), 1);
    EXPECT_EQ(tela->edtAcresDesc->text(), "-10,00");
    tela->cmdFecharDetalhesClick();

    // Cancelling moves to the cancelled view, un-cancelling back to the open one.
    tela->Seleciona(0);
    Roteiro().RespondeSN(true, "deseja cancelar");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "erro");
    tela->cmdCancelar->click();
    EXPECT_TRUE(tela->rdbCanceladas->isChecked());
    EXPECT_EQ(tela->cmdCancelar->text(), "Descancelar");
    EXPECT_EQ(tela->IdAtual(), 1);
    Roteiro().RespondeSN(true, "deseja descancelar");
    tela->cmdCancelar->click();
    EXPECT_FALSE(tela->rdbCanceladas->isChecked());
    EXPECT_EQ(tela->IdAtual(), 1);
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=1"), "A");
}

} // namespace
