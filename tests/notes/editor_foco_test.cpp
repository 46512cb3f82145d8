// Where the focus goes on the item editor's entry line after Enter or a chosen purpose.
#include "notes/frmnotas_itens.h"
#include "tests/notes/editor_apoio.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

class EditorFoco : public BancoEditor {};

TEST_F(EditorFoco, EnterEFinalidadeLevamAoCampoSeguinte) {
    Nota(7910);
    auto f = std::make_unique<TfrmNotaS_Itens>();
    f->PreparaDaNota(7910);
    f->FormActivate();
    f->show();
    QApplication::setActiveWindow(f.get());
    f->activateWindow();
    const auto foco = [] { return QApplication::focusWidget(); };

    f->edtP->setFocus();
    emit f->edtAliqIPI->returnPressed();
    EXPECT_EQ(foco(), f->edtQ);
    f->edtP->setFocus();
    ASSERT_NE(f->edtDm->lineEdit(), nullptr);
    emit f->edtDm->lineEdit()->returnPressed();
    EXPECT_EQ(foco(), f->edtQ);

    const struct {
        const char *codigo, *quant;
        QLineEdit* TfrmNotaS_Itens::*destino;
    } casos[] = {
        {"", "", &TfrmNotaS_Itens::edtM},
        {"X1", "", &TfrmNotaS_Itens::edtQ},
        {"X1", "2", &TfrmNotaS_Itens::edtP},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.quant);
        f->edtM->setText(c.codigo);
        f->edtQ->setText(c.quant);
        f->edtAliqIPI->setFocus();
        emit f->cboF->activated(0);
        EXPECT_EQ(foco(), f.get()->*c.destino);
    }
    f->hide();
}

} // namespace
