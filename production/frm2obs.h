#pragma once
// The lot screens' two-line notes prompt: two upper-case fields of at most 100 characters, "Seguir" and
// "Cancelar".
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Tfrm2Obs : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm2Obs(QWidget* pai = nullptr);

    void cmdOKClick();
    void reject() override;

    QLabel* lab;
    QLineEdit* edtSenha;
    QLineEdit* edt2;
    QPushButton* cmdOK;
    QPushButton* cmdEsc;
    // 'B' while open, 'O' after "Seguir", 'C' after "Cancelar".
    QChar op = u'B';

    void setVisible(bool visivel) override;
};

// Shows both texts for editing; true with the texts as left by "Seguir", false (texts untouched) when
// cancelled. A blank title keeps the label "Digite a Observação:".
bool Pede2Obs(const QString& titulo, QString& texto1, QString& texto2);
