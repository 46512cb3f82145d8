#pragma once
// The note's own copy of its recipient (NOTAS_DEST). Mode "1" (confirmed note) shows it and can register
// the recipient as a customer; "2" (NF-e quote) refreshes it from the registry; "3" (NFC-e quote) lets
// the consumer's data be typed, or an empty document for an unidentified consumer.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The city name as the city table writes it: trimmed, without quotes and accents, upper case.
QString CidadeComparavel(const QString& cidade);

class TfrmNotas_Dest : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotas_Dest(QWidget* pai = nullptr);

    int not_id = 0;
    // '1' confirmed note, '2' NF-e quote, '3' NFC-e quote.
    QChar tipo = u'1';

    void FormActivate();
    void cmdAClick();
    // Mode "3": true when saved (the form then closes).
    bool SalvaConsumidor();
    void cmdCDClick();
    void cmdFClick();

    QLineEdit* edtCPF_CNPF;
    QLineEdit* edtXNOME;
    QLineEdit* edtXLGR;
    QLineEdit* edtNRO;
    QLineEdit* edtXCPL;
    QLineEdit* edtXBAIRRO;
    QLineEdit* edtCMUN;
    QComboBox* cboXMUN;
    QLineEdit* edtUF;
    QLineEdit* edtCEP;
    QLineEdit* edtFONE;
    QLineEdit* edtIE;
    QLineEdit* edtCPAIS;
    QLineEdit* edtXPAIS;
    QPushButton* cmdA;
    QPushButton* cmdCD;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Mostra(QWidget* campo, bool mostra);
    void Editavel(QWidget* campo, bool editavel);
};
