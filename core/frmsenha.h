#pragma once
// One line of text, upper case unless the caller keeps what is typed: a masked code (PedeSenha,
// mandatory) or an editable text (PedeTexto, may be empty).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;

class TfrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSenha(QWidget* pai = nullptr);

    // A blank title keeps "Digite a Senha:". A null mask shows the text as typed. Without `maiusculas`
    // the letters keep their case.
    void MontaSenha(const QString& titulo, QChar mascara, bool maiusculas = true);
    void MontaTexto(const QString& titulo, const QString& texto);

    // "Ok" or Enter: closes unless the entry is mandatory and empty.
    void Confirma();
    // "Cancelar" or Esc: empties the entry.
    void reject() override;

    QLabel* lab;
    QLineEdit* edtSenha;
    QPushButton* cmdOK;
    QPushButton* cmdEsc;
    QChar op; // 'B' empty text allowed, 'O' confirmed, 'C' cancelled

public:
    // QDialog gives the first entry the focus as if by Tab (all selected) after showing.
    void setVisible(bool visivel) override;

private:
    QStyle* estiloMascara_;
    QMetaObject::Connection maiusculas_;
};
