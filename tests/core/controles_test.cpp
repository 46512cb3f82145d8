#include "core/frmtopo.h"
#include "core/labeledcombobox.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(LabeledComboBox, SemLegendaMostraONomeQueDepoisNaoSegueMais) {
    QWidget forma;
    TLabeledComboBox combo(&forma);
    combo.setObjectName(QStringLiteral("cbxAtivo"));
    EXPECT_EQ(combo.subLabel()->text(), "cbxAtivo");
    EXPECT_EQ(combo.Caption(), "cbxAtivo");
    EXPECT_EQ(combo.subCombo()->objectName(), "subCombo");
    EXPECT_FALSE(combo.subCombo()->isEditable());

    combo.setCaption(QStringLiteral("Ativo"));
    combo.setObjectName(QStringLiteral("cbxSituacao"));
    EXPECT_EQ(combo.subLabel()->text(), "Ativo");
    EXPECT_EQ(combo.Caption(), "Ativo");
}

TEST(LabeledComboBox, SomenteLeituraPrateadoEDepoisNormal) {
    QWidget forma;
    TLabeledComboBox combo(&forma);
    combo.setItems({"Sim", "Não"});
    combo.setText(QStringLiteral("Não"));
    EXPECT_EQ(combo.ItemIndex(), 1);
    const QColor janela = combo.subCombo()->palette().color(QPalette::Base);

    combo.setReadOnly(true);
    EXPECT_TRUE(combo.ReadOnly());
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(combo.subCombo()->palette().color(QPalette::Base), QColor(192, 192, 192));

    combo.setReadOnly(false);
    EXPECT_FALSE(combo.ReadOnly());
    EXPECT_TRUE(combo.subCombo()->isEnabled());
    EXPECT_EQ(combo.subCombo()->palette().color(QPalette::Base), janela);
}

TEST(LabeledComboBox, CresceParaCimaMantendoABorda) {
    QWidget forma;
    forma.resize(400, 400);
    TLabeledComboBox combo(&forma);
    combo.move(10, 200);
    const int base = combo.geometry().bottom();
    const int altura = combo.height();
    EXPECT_EQ(altura, 2 * QFontMetrics(combo.subLabel()->font()).height() + 1 + 11);

    QFont maior = combo.subLabel()->font();
    maior.setPixelSize(30);
    combo.subLabel()->setFont(maior);
    EXPECT_GT(combo.height(), altura);
    EXPECT_EQ(combo.geometry().bottom(), base);
    EXPECT_GE(combo.subCombo()->y(), combo.subLabel()->geometry().bottom());

    const int antes = combo.height();
    combo.setAjustaQuantidade(10);
    EXPECT_EQ(combo.height(), antes); // only with AjustaPosicao
    combo.setAjustaPosicao(true);
    EXPECT_EQ(combo.height(), antes + 10);
    EXPECT_EQ(combo.geometry().bottom(), base);
}

TEST(Topo, OcultarInativosComecaMarcadoEEscondido) {
    TfrmTopo topo;
    topo.resize(800, TfrmTopo::Altura);
    topo.show();
    EXPECT_EQ(topo.height(), 38);
    EXPECT_FALSE(topo.lab->isVisible());
    EXPECT_FALSE(topo.chb->isVisible());
    EXPECT_TRUE(topo.chb->isChecked());
    EXPECT_EQ(topo.chb->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(topo.lab->text(), "Ocultar Inativos");

    topo.MostraOcultarInativos(true);
    EXPECT_TRUE(topo.lab->isVisible());
    EXPECT_TRUE(topo.chb->isVisible());
    EXPECT_TRUE(topo.rect().contains(topo.lab->geometry()));
    EXPECT_TRUE(topo.rect().contains(topo.chb->geometry()));
}

TEST(Topo, CliqueNaLegendaAlternaACaixaEDisparaOClique) {
    TfrmTopo topo;
    topo.MostraOcultarInativos(true);
    QSignalSpy cliques(topo.chb, &QCheckBox::clicked);
    QTest::mouseClick(topo.lab, Qt::LeftButton);
    EXPECT_FALSE(topo.chb->isChecked());
    QTest::mouseClick(topo.lab, Qt::LeftButton);
    EXPECT_TRUE(topo.chb->isChecked());
    EXPECT_EQ(cliques.count(), 2);
}
