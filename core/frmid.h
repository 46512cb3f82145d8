#pragma once
// Asks for a date, a period (two dates) or a date and a time.
#include <QDateTime>
#include <QDialog>

class QLabel;
class QPushButton;
class QTimeEdit;
class TCampoData;

class TfrmID : public QDialog {
    Q_OBJECT
public:
    explicit TfrmID(QWidget* pai = nullptr);

    // Invalid dates show today.
    void MontaIntervalo(const QString& titulo, const QDate& inicio, const QDate& fim);
    void MontaData(const QString& titulo, const QDate& data);
    void MontaDataHora(const QString& titulo, const QDateTime& dataHora);

    // "Confirmar": every date shown must read as a date, and a period must not end before it starts.
    void Confirma();
    void reject() override;

    // The dates shown, whether confirmed or not; a text that is no date gives the date the prompt got.
    QDate Data1() const;
    QDate Data2() const;
    QDateTime DataHora() const; // the day of edt1 at the time of edtHora

    QLabel* lab;
    QLabel* lab1; // "Data Inicial"
    QLabel* lab2; // "Data Final"
    TCampoData* edt1;
    TCampoData* edt2;
    QTimeEdit* edtHora; // the time of PedeDataHora
    QPushButton* cmdOk;
    QPushButton* cmdC;
    bool op = false;
    QChar op1_2 = '2'; // '1' one date, '2' a period

private:
    QDate dada1_, dada2_;
};
