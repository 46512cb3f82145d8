#pragma once
// Asks for one line of text (upper case, may be empty) under an explanation of any length.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmObs : public QDialog {
    Q_OBJECT
public:
    static constexpr int Largura = 1080;
    static constexpr int LarguraTexto = 1020;

    explicit TfrmObs(QWidget* pai = nullptr);

    void Monta(const QString& explicacao, const QString& texto);

    void Confirma();
    void reject() override;

    QPlainTextEdit* lab;
    QLabel* labT;
    QLineEdit* edtSenha;
    QPushButton* cmdOK;
    QPushButton* cmdEsc;
    QChar op = 'B';

public:
    // QDialog gives the first entry the focus as if by Tab (all selected) after showing.
    void setVisible(bool visivel) override;
};
