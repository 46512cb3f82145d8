#pragma once
// The entry panel of the accounts screen ("Inserindo..." / "Alterando o registro "): history, due date,
// value, person, title, cost centre, accounting account and up to twelve instalments. Only the widgets;
// the accounts screen (finance/frmcontapr_entrada.cpp) drives them.
#include <QWidget>

#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TpanContaEntrada : public QWidget {
    Q_OBJECT
public:
    explicit TpanContaEntrada(QWidget* pai = nullptr);

    static constexpr int Parcelas = 12;

    QLabel* lab;
    QLineEdit* edtN;
    QDateEdit* cboV;
    QLineEdit* edtV;
    QPushButton* cmdP;
    QLineEdit *edtP, *edtNP;
    QLineEdit* edtNota;
    QLabel* labNota;
    QDateEdit* cboNota;
    QPushButton* cmdCC;
    QLineEdit *edtCC, *edtNCC;
    QPushButton* BitBtn6;
    QLineEdit *edtCCont, *edtNCCont;
    QComboBox* cboTipo;
    QLabel* labNpa;
    QSpinBox* updNpa; // "Num. Parcelas", 1 to 12
    QLabel* labID;
    QSpinBox* updID; // "Intervalo Dias", 1 to 60
    QWidget* panP;
    std::array<QDateEdit*, Parcelas> cboVs{};
    std::array<QLineEdit*, Parcelas> edtVs{};
    QPushButton *cmdOk, *cmdC;

    // Whether the value can be typed (insert) or only shown (alter, silver).
    void DefineValorEditavel(bool editavel);
};
