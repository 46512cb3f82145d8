#pragma once
// The signed-in user's password change: the current password, the new one and its confirmation.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMudaSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMudaSenha(QWidget* pai = nullptr);

    // "Confirmar" and Enter in the confirmation: the current password must match SA, the new one its
    // confirmation, and it must not be empty.
    void cmdOKClick();
    // "Cancelar" and Esc: the fields are emptied, so there is no new password.
    void Button2Click();
    void reject() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* edtSA;
    QLineEdit* edtNS;
    QLineEdit* edtCNS;
    QPushButton* cmdOK;
    QPushButton* Button2;
    // The current password, given by the caller.
    QString SA;
    // A user without a password yet sets his first one: there is no current password to ask.
    void PrimeiraSenha();
    bool semSenhaAtual = false;
};

// The new password, trimmed; empty when cancelled or when `tamanho` (the fields' maximum length) is
// outside 1..20.
QString MudaSenha(const QString& senhaAtual, int tamanho);
// The first password of a user who has none (the administrator of a new database), typed twice; empty
// when cancelled or when `tamanho` is outside 1..20.
QString DefinePrimeiraSenha(int tamanho);
