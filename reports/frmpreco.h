#pragma once
// The price and cost editor "Redefinindo Valores" of the product table: the sale price and the average
// cost of one product at a time, stepping through the table's products; each confirmed value is
// written at once. The table tests the right before it opens the editor.
#include "core/moeda.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

class TfrmPreco : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreco(QWidget* pai = nullptr);

    // Shows the product coded `codigo` (trimmed).
    void CarregaMaterial(const QString& codigo);
    void cmdAClick();
    void cmdPClick();
    void cmdPVClick();
    void AlterarCustoMdio1Click();

    QStringList strMAT;
    QLineEdit *edtM, *edtDM, *edtCM, *edtPV;
    QPushButton *cmdA, *cmdP, *cmdPV, *cmdOk;

private:
    void Passo(int passo);
    // `valor` in the product's `coluna`, claiming the value the field shows; false when refused (told).
    bool GravaValorLido(const QString& coluna, const QLineEdit* campo, Moeda valor);
};
