#pragma once
// "Desmonte": the dismantling request of one product serial of a lot. The lot's components are listed
// checked (returning to stock); unchecking one marks it lost. The rules are production/lotes_desmonte.h.
#include "production/lotes_desmonte.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmDesmonte : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDesmonte(QWidget* pai = nullptr);

    // Set by the opener before the form shows; both zero after creation.
    int lote = 0;
    double ns_id = 0;

    QLineEdit* edtM;
    QLineEdit* edtMD;
    QLineEdit* edtNS;
    QLineEdit* edtL;
    QListWidget* c;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

    // Fills the list and finds or creates the open request (only with a lot and a serial).
    void FormActivate();
    // Keeps the marks in step with the check boxes.
    void cClickCheck();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // The components as the list now has them (an unchecked line is lost).
    std::vector<ComponenteDesmonte> Componentes() const;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::vector<ComponenteDesmonte> componentes_;
    bool ativado_ = false;
};

// One line of the check-list: the 8-character mark, the code in 20, the description in 40, the per-unit
// quantity right-aligned in 10.
QString LinhaComponenteDesmonte(const ComponenteDesmonte& componente);
