// The serial-number screen's own handling: the rights of the loose-access buttons, the document choice
// of a product's exit, blank inquiries; and the loose movement documents' screen.
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmnsavulso.h"
#include "production/frmnseriec.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/segunda_estacao.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class TelaNSerieC : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        direitos_ = Direitos;
        Direitos.fill(QChar());
    }
    void TearDown() override {
        Direitos = direitos_;
        SerieTela::TearDown();
    }
    std::array<QChar, QuantidadeDireitos> direitos_{};
};

TEST_F(TelaNSerieC, AcessoAvulsoSoComDireito58) {
    Direitos.fill(u'N');
    TfrmNSerieC f;
    for (QPushButton* b : {f.BitBtn1, f.BitBtn2, f.BitBtn3, f.BitBtn4, f.BitBtn5, f.BitBtn7}) {
        Roteiro().EsperaMensagem(MsgSemAcesso);
        b->click();
        EXPECT_TRUE(f.pan->isHidden()) << b->text().toStdString();
    }
}

TEST_F(TelaNSerieC, ProdutoNaoSaiPorProduto) {
    TfrmNSerieC f;
    f.opA = u'S';
    f.serieA = u'P';
    f.radLote->setText("Produto");
    f.radLote->setChecked(true);
    f.radEClick();
    EXPECT_TRUE(f.radAvulso->isChecked());
    EXPECT_EQ(f.labEnt->text(), "Nº Movimentação");
    f.serieA = u'C';
    f.radLote->setChecked(true);
    f.radEClick();
    EXPECT_TRUE(f.radLote->isChecked());
    EXPECT_EQ(f.labEnt->text(), "Nº Série Produto");
}

TEST_F(TelaNSerieC, ConsultaEmBrancoSoNasListasDeMaterial) {
    TfrmNSerieC f;
    f.edtC->setText("  ");
    f.cmdConClick(); // component inquiry: nothing
    f.rad7->setChecked(true);
    Roteiro().EsperaMensagem("Defina o código do ítem.");
    f.cmdConClick();
    f.rad1->setChecked(true);
    f.edtC->setText("AB-12.3");
    Roteiro().EsperaMensagem("O número de série  \"123\"  não existe.");
    f.cmdConClick();
    EXPECT_EQ(f.edtC->text(), "123");
}

TEST_F(TelaNSerieC, ConfirmarSemSeriesAvisaENadaGrava) {
    TfrmNSerieC f;
    f.opA = u'C';
    f.serieA = u'C';
    f.edtM->setText("PLACA");
    Roteiro().EsperaMensagem("Nenhum Número de Série Definido.");
    f.cmdOkClick();
    // A refused document keeps the panel and its memo.
    f.pan->show();
    f.m->setPlainText("10\n11");
    f.radNota->setChecked(true);
    f.radE->setTitle("Entrada por:");
    f.edtEnt->setText("555");
    Roteiro().EsperaMensagem("Nota de Entrada não existe.");
    f.cmdOkClick();
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_EQ(f.m->toPlainText(), "10\n11");
    EXPECT_EQ(Contagem("select count(*) from ns_comp"), 0);
}

TEST_F(TelaNSerieC, MovimentacoesAlteradaFicaSelecionada) {
    Executa("insert into nsavulso(nsa_id,nsa_data,nsa_obs) values(1,'2024-01-10','A')");
    Executa("insert into nsavulso(nsa_id,nsa_data,nsa_obs) values(2,'2024-01-20','B')");
    Executa("insert into nsavulso(nsa_id,nsa_data,nsa_obs) values(3,'2024-01-30','C')");
    TfrmNSAvulso f;
    f.FormActivate();
    ASSERT_EQ(f.Linhas(), 3);
    EXPECT_EQ(f.IdAtual(), 3);
    f.cmdModificarClick();
    EXPECT_EQ(f.op, u'A');
    EXPECT_EQ(f.edtO->text(), "C");
    f.cboD->setDate(QDate(2024, 1, 5));
    f.cmdOkClick();
    EXPECT_EQ(f.IdAtual(), 3);
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_EQ(Valor("select nsa_id from nsavulso order by nsa_data rows 1"), "3");
}

// A new document shows the number it will most likely get, drawing none: saved, it gets that number
// (alone on the database) and is selected.
TEST_F(TelaNSerieC, MovimentacaoNovaGanhaONumeroMostrado) {
    Executa("insert into nsavulso(nsa_id,nsa_data,nsa_obs) values(1,'2024-01-10','A')");
    TfrmNSAvulso f;
    f.FormActivate();
    f.cmdNovoClick();
    const QString mostrado = f.edtC->text();
    EXPECT_GT(mostrado.toInt(), 1);
    f.cboD->setDate(QDate(2024, 1, 5));
    f.edtO->setText("nova");
    f.cmdOkClick();
    EXPECT_EQ(Valor("select nsa_id from nsavulso where nsa_obs='NOVA'"), mostrado);
    EXPECT_EQ(QString::number(f.IdAtual()), mostrado);
}

// Another workstation changes the document while this one edits it: the edit is not written over the
// other's, and the user is told.
TEST_F(TelaNSerieC, MovimentacaoAlteradaEmOutraEstacaoDuranteAEdicaoNaoESobrescrita) {
    Executa("insert into nsavulso(nsa_id,nsa_data,nsa_obs) values(1,'2024-01-10','A')");
    TfrmNSAvulso f;
    f.FormActivate();
    f.cmdModificarClick();
    f.edtO->setText("MINHA");
    SegundaEstacao b;
    b.Faz([] { Bdfb->ExecSQL("update nsavulso set nsa_obs='DA OUTRA' where nsa_id=1"); });
    Roteiro().EsperaMensagem("O registro foi alterado em outra estação. Nada foi gravado.");
    f.cmdOkClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor("select trim(nsa_obs) from nsavulso where nsa_id=1"), "DA OUTRA");
}

TEST_F(TelaNSerieC, MovimentacoesVaziaAlterarNaoFazNada) {
    TfrmNSAvulso f;
    f.FormActivate();
    f.cmdModificarClick();
    EXPECT_TRUE(f.pan->isHidden());
}

} // namespace

#include "production/frmnseriea1.h"
#include "production/frmnslote.h"
#include "production/frmrma.h"
#include "production/frmteste.h"

#include <QApplication>
#include <QListWidget>

namespace {

// The screens shown as the lot screen and the tree open them: each reads what it needs on showing.
TEST_F(TelaNSerieC, TelasAbremPelasPropriedades) {
    InsereLote({.id = 70, .produto = "PROD1", .quant = 1});
    InsereItemLote(1, 70, "PLACA", 1);
    Prod(9001, "0", "L", "70");
    Comp(101, "L", "A", "null", "L", "9001");
    Executa("insert into ns_lote(nsc_id,lop_id) values(101,70)");
    {
        TfrmNSerieA1 f;
        f.setProperty("lop_id", 70);
        f.setProperty("TLIMITADA", "N");
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.edtP->text(), "9001");
        EXPECT_EQ(SerieAmarracao::SerieSlot(f.lbx->item(0)->text()), "101");
    }
    {
        TfrmNsLote f;
        f.setProperty("lop_id", 70);
        f.show();
        QApplication::processEvents();
        ASSERT_EQ(f.lbx->count(), 1);
        EXPECT_TRUE(f.labMat->text().startsWith("Lote: 70 - PROD1"));
    }
    {
        TfrmTeste f;
        Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o número do lote:");
        f.show();
        QApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
    }
    // A number beyond a lot's, once wrapped into another lot's, is refused at the prompt with its range.
    {
        TfrmTeste f;
        RespondeValor(999999999999.0, "Digite o número do lote: (de 1 a 2.147.483.647)");
        Roteiro().EsperaMensagem("Lote Inválido.\rO valor aceito vai de 1 a 2.147.483.647.");
        f.show();
        QApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    {
        TfrmRMA f;
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.radE->isChecked());
        EXPECT_EQ(f.Linhas(), 0);
    }
}

} // namespace
