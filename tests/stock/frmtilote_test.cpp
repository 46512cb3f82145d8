// The transfers screen: lists by situation, the new-transfer panel, closing from the open view and the
// product filter.
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/frmtilote.h"
#include "stock/transferencias.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>

#include <gtest/gtest.h>

namespace {

class TelaTransferencias : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        for (int est : {1, 2, 3, 4, 5, 6, 7, 9, 999})
            InsereEstoque(est, QStringLiteral("LOCAL %1").arg(est));
        InsereMaterial(1, "P1", "PARAFUSO");
        InsereSaldo(2, 1, 7);
        Executa("delete from usuario where usu_id=711");
        Executa("insert into usuario(usu_id,usu_login,usu_tipo,usu_dh_atualiza) "
                "values(711,'TELA',0,'2024-01-01')");
        IdUsuario = 711;
        Direitos.fill(u'S'); // administrator
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
    }
    static int Linhas(TZorbDBGrid* grade) { return grade->model() ? grade->model()->rowCount() : 0; }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
    int usuarioAntes_ = IdUsuario;
};

TEST_F(TelaTransferencias, NovaTIFechadaPelaTelaMudaDeVisao) {
    TfrmTILote f;
    f.show();
    EXPECT_EQ(f.cboO->count(), 10);
    EXPECT_EQ(f.cboO->itemText(2), "LOCAL 3");
    EXPECT_EQ(f.cboO->itemText(7), "LOCAL 5");
    EXPECT_EQ(Linhas(f.grd), 0);

    f.cmdNovoClick();
    EXPECT_TRUE(f.panI->isVisible());
    f.cboO->setCurrentIndex(1); // NÃO CONFORME
    f.cboD->setCurrentIndex(0); // NORMAL
    f.edtO->setText("teste");
    f.cmdOkClick();
    EXPECT_FALSE(f.panI->isVisible());
    ASSERT_EQ(Linhas(f.grd), 1);
    const int ti = f.TIAtual();
    ASSERT_GT(ti, 0);
    EXPECT_EQ(f.grd->model()->headerData(2, Qt::Horizontal).toString(), "Est. Origem");
    EXPECT_EQ(f.grd->TextoCelula(f.grd->model()->index(0, 2)), "LOCAL 2");
    EXPECT_EQ(f.grd->TextoCelula(f.grd->model()->index(0, 3)), "NORMAL");
    Executa(QStringLiteral("insert into ti_lote_item(iti_id,ti_id,mat_id,iti_quant) values(1,%1,'P1',3)")
                .arg(ti));
    f.qAfterScroll();
    EXPECT_EQ(Linhas(f.grdI), 1);
    f.grdI->setCurrentIndex(f.grdI->model()->index(0, 2));
    EXPECT_EQ(f.ItemAtualMaterial(), "P1");

    const QString png = QDir::temp().filePath("frmtilote.png");
    EXPECT_TRUE(f.grab().save(png));

    Roteiro().RespondeSN(true, QStringLiteral("fechar essa TI"));
    f.cmdFAClick();
    EXPECT_TRUE(f.radFechada->isChecked());
    EXPECT_EQ(f.cmdFA->text(), "Abrir TI");
    EXPECT_TRUE(f.cmdCT->isVisible());
    EXPECT_FALSE(f.cmdII->isVisible());
    EXPECT_EQ(f.TIAtual(), ti);

    // The product filter keeps only the transfers holding it and hides the item buttons.
    f.FiltraProduto("P1");
    EXPECT_EQ(f.edtNC->text(), "7");
    EXPECT_FALSE(f.panBT->isVisible());
    EXPECT_EQ(Linhas(f.grd), 1);
    f.FiltraProduto("ZZ");
    EXPECT_EQ(Linhas(f.grd), 0);
    f.cmdL_CPClick();
    EXPECT_TRUE(f.panBT->isVisible());
    EXPECT_EQ(Linhas(f.grd), 1);
}

TEST_F(TelaTransferencias, NovaTIPedeDireito22) {
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    TfrmTILote f;
    f.cmdNovoClick();
    EXPECT_FALSE(f.panI->isVisibleTo(&f));
}

} // namespace
