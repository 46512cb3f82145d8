// The repair-order screen: which list it opens on, the customer pinned by an action, the order found by
// its number, and saving from the panel.
#include "core/varglobal.h"
#include "production/frmrma.h"
#include "tests/production/serie_tela_apoio.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class TelaRma : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        direitos_ = Direitos;
        Direitos.fill(QChar());
        InserePessoa(7, "CLIENTE SETE");
        InserePessoa(8, "CLIENTE OITO");
    }
    void TearDown() override {
        Direitos = direitos_;
        SerieTela::TearDown();
    }
    static void Ordem(int id, int p_id, const char* sit) {
        Executa(
            QStringLiteral(
                "insert into rma(rma_id,p_id,rma_dh,rma_garantia,rma_equipamento,rma_situacao) values(%1,%2,"
                "'2024-03-0%1 10:00','S','EQUIP %1','%3')")
                .arg(id)
                .arg(p_id)
                .arg(sit));
    }
    std::array<QChar, QuantidadeDireitos> direitos_{};
};

TEST_F(TelaRma, AbreNosEntreguesQuandoNaoHaOutros) {
    Ordem(1, 7, "E");
    TfrmRMA f;
    f.FormActivate();
    EXPECT_TRUE(f.radE->isChecked());
    EXPECT_EQ(f.RmaAtual(), 1);
    EXPECT_FALSE(f.AlterarRMA1->isVisible());
    EXPECT_FALSE(f.InformarEntrega1->isVisible());
}

TEST_F(TelaRma, AlterarFixaOClienteEMantemAOrdem) {
    Ordem(1, 8, "A");
    Ordem(2, 7, "A");
    Ordem(3, 8, "A");
    TfrmRMA f;
    f.FormActivate();
    ASSERT_EQ(f.Linhas(), 3);
    f.PosicionaRma(2);
    f.AlterarRMA1Click();
    EXPECT_EQ(f.edtC->text(), "7");
    EXPECT_EQ(f.Linhas(), 1);
    EXPECT_EQ(f.RmaAtual(), 2);
    EXPECT_EQ(f.op, u'A');
    f.edtNS->setText("9999");
    Roteiro().EsperaMensagem("Número de Série do Equipamento Inválido.");
    f.cmdOkClick();
    EXPECT_FALSE(f.pan->isHidden());
    f.edtNS->setText("10000");
    f.edtDI->setText("TELA AZUL");
    f.cmdOkClick();
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_EQ(Valor("select cast(rma_ns as bigint)||trim(rma_defeito_i) from rma where rma_id=2"),
              "10000TELA AZUL");
}

TEST_F(TelaRma, RmaPeloCodigoVaiParaALista) {
    Ordem(1, 7, "A");
    Ordem(2, 8, "E");
    TfrmRMA f;
    f.FormActivate();
    RespondeValor(2, "Informe o código do RMA:");
    f.RMApeloNmero1Click();
    EXPECT_TRUE(f.radE->isChecked());
    EXPECT_EQ(f.edtNC->text(), "CLIENTE OITO");
    EXPECT_EQ(f.RmaAtual(), 2);
    RespondeValor(99);
    Roteiro().EsperaMensagem("Não existe um RMA com esse código.");
    f.RMApeloNmero1Click();
    EXPECT_EQ(f.edtNC->text(), "CLIENTE OITO");
}

TEST_F(TelaRma, InserirComConfirmadosListadosVoltaAoAndamento) {
    Ordem(1, 7, "C");
    TfrmRMA f;
    f.FormActivate();
    ASSERT_TRUE(f.radC->isChecked());
    f.edtC->setText("7");
    f.InserirRMA1Click();
    // The number shown is the one the order gets (alone on the database), none drawn for nothing.
    const QString mostrado = f.edtCod->text();
    EXPECT_TRUE(f.radA->isChecked());
    EXPECT_EQ(f.op, u'I');
    EXPECT_EQ(f.cboG->currentText(), "NÃO");
    Roteiro().EsperaMensagem("É necessário informar o equipamento.");
    f.cmdOkClick();
    f.edtMat->setText("PROD1");
    f.edtE->setText("PRODUTO MONTADO");
    f.cmdOkClick();
    EXPECT_EQ(Valor("select count(*) from rma where rma_situacao='A' and p_id=7 and rma_ns is null"), "1");
    EXPECT_EQ(Valor("select rma_id from rma where rma_situacao='A' and p_id=7"), mostrado);
    EXPECT_EQ(f.Linhas(), 1);
}

} // namespace
