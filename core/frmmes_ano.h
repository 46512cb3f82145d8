#pragma once
// Asks for a month and year (2000 to 2100); answers the first day of the month.
#include <QDate>
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TfrmMes_Ano : public QDialog {
    Q_OBJECT
public:
    static constexpr int PrimeiroAno = 2000;
    static constexpr int UltimoAno = 2100;

    explicit TfrmMes_Ano(QWidget* pai = nullptr);

    // Selects the month and year of `data` (today when invalid; a year outside the list shows
    // its nearest end).
    void Monta(const QString& titulo, const QDate& data);
    // The first day of the month selected, whether confirmed or not.
    QDate Data() const;

    void reject() override;

    QLabel* lab;
    QListWidget* lbxM;
    QListWidget* lbxA;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    bool op = false;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraAnoComFolga();
};
