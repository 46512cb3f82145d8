#include "core/frmmsgaguarda.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CaixaAguarde, MostraPassoEProgressoEFechaLiberando) {
    MostraAguarde(QStringLiteral("Aguarde a atualização de CEPs."));
    ASSERT_TRUE(frmMsgAguarda);
    TfrmMsgAguarda* caixa = frmMsgAguarda;
    EXPECT_TRUE(caixa->isVisible());
    EXPECT_FALSE(caixa->isModal());
    EXPECT_EQ(caixa->labM->text(), "Aguarde a atualização de CEPs.");
    EXPECT_FALSE(caixa->pbr->isVisible());

    ProgressoAguarde(3, 10);
    EXPECT_TRUE(caixa->pbr->isVisible());
    EXPECT_EQ(caixa->pbr->maximum(), 10);
    EXPECT_EQ(caixa->pbr->value(), 3);

    MostraAguarde(QStringLiteral("Aguarde a atualização de cidades."));
    EXPECT_EQ(frmMsgAguarda.data(), caixa); // one box, its text replaced
    EXPECT_EQ(caixa->labM->text(), "Aguarde a atualização de cidades.");

    FechaAguarde();
    EXPECT_FALSE(frmMsgAguarda);
    FechaAguarde();
    ProgressoAguarde(1, 2);
    EXPECT_FALSE(frmMsgAguarda);
}

TEST(CaixaAguarde, FechaMesmoQuandoARotinaFalha) {
    try {
        AguardeAberto aguarde(QStringLiteral("Aguarde o inventário do mês."));
        ASSERT_TRUE(frmMsgAguarda);
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(frmMsgAguarda);
}

TEST(CaixaAguarde, CtrlFFechaECtrlXPedeFimDoPrograma) {
    int pedidos = 0;
    auto anterior = InstalaPedidoFimAplicacao([&] { ++pedidos; });
    AguardeAberto aguarde(QStringLiteral("Aguarde"));

    QTest::keyClick(frmMsgAguarda.data(), Qt::Key_Escape);
    EXPECT_TRUE(frmMsgAguarda->isVisible());
    QTest::keyClick(frmMsgAguarda.data(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(frmMsgAguarda->isVisible());
    QTest::keyClick(frmMsgAguarda.data(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(frmMsgAguarda->isVisible());

    InstalaPedidoFimAplicacao(anterior);
}
