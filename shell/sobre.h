#pragma once
// The about screen: the program's version date and the maker's contact data.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* pai = nullptr);

    QLabel* labVersao;
    QLabel* labEmail;
    QLabel* labTelefone;
    QPushButton* cmdFechar;
};

// The maker's support mail address, installation data beside the support telephone.
QString EmailSuporte();
