#pragma once
// The logon dialog: logon name and password. The fifth password character signs in by itself.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogon(QWidget* pai = nullptr);

    // Empties the password and puts the focus where typing goes on.
    void FormActivate();
    // "Seguir" and Enter in the password: both fields are mandatory.
    void cmdOKClick();
    // "Cancelar" and Esc: the instance marker goes and the password is emptied, so the logon ends the
    // program.
    void Button2Click();
    void reject() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* edtL;
    QLineEdit* edtSenha;
    QPushButton* cmdOK;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* evento) override;
};

// What the dialog was left holding: the logon name given, then whatever was typed.
struct DadosLogon {
    QString login;
    QString senha;
};
DadosLogon PedeLogon(const QString& login);
