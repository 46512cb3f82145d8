#pragma once
// The screen "Cálculo de Parcelas - Método Price": a stand-alone instalment calculator for sellers that
// shows the amortisation table in the listing window. It reads and writes no table.
#include "finance/juros.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TfrmJuros : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJuros(QWidget* pai = nullptr);

    void Button1Click(); // "Calcular"
    void Button2Click(); // "Fechar"

    // Where the table goes: the listing window; tests look at the lines instead.
    std::function<void(const QStringList& linhas)> MostraListagem;

    QLineEdit* edtM;
    QLineEdit* edtE;
    QLineEdit* edtJ;
    QLineEdit* edtN;
    QComboBox* cboPP;
    QDateEdit* cboD;
    QPushButton* Button1;
    QPushButton* Button2;
};
