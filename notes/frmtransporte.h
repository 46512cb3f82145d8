#pragma once
// The transport data of one note, kept in the transport columns of NOTAS: freight payer, carrier,
// vehicle and the transported volumes with their weights.
#include "core/moeda.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;

// The weight of the note's items (MAT_PESO × ITN_QUANT), 0 when none weighs anything.
Moeda PesoItensNota(int not_id);

class TfrmTransporte : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransporte(QWidget* pai = nullptr);

    int Not_id = 0;

    void FormActivate();
    // The carrier's registry data into the carrier fields.
    void PreencheTransportadora(int p_id);
    void cmdUClick();
    void BitBtn1Click();
    // Checks and saves the fields changed since FormActivate, on a quote still open and only where no
    // other workstation changed them meanwhile; false, with the message shown and nothing written, when
    // a check or a claim refuses.
    bool Grava();
    void cmdOkClick();
    void cmdCClick();

    QComboBox* cboFC;
    QLineEdit* edtN;
    QLineEdit* edtCNPJ;
    QLineEdit* edtIE;
    QLineEdit* edtE;
    QLineEdit* edtM;
    QLineEdit* edtUF2;
    QLineEdit* edtPV;
    QLineEdit* edtUF1;
    QLineEdit* edtQ;
    QLineEdit* edtEs;
    QLineEdit* edtMa;
    QLineEdit* edtNU;
    QLineEdit* edtPL;
    QLineEdit* edtPB;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    QPushButton* cmdU;
    QPushButton* BitBtn1;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    // The transport columns as FormActivate read them: Grava writes only those changed here, each on the
    // value it had then.
    QHash<QString, QString> lidos_;
};
