#pragma once
// The down-payment and credit dialog of a note: the person's credit limit, open receivables and free
// limit, and the down payment typed.
#include "core/moeda.h"

#include <QChar>
#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLCredito : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLCredito(QWidget* pai = nullptr);
    ~TfrmLCredito() override;

    // Once, when it first shows: the person's name and credit figures from edtP.
    void FormActivate();
    // The down-payment-only use: the credit figures, their captions and the warning hidden.
    void SoEntrada();
    // "Confirmar": a negative or unreadable value is refused and the dialog stays.
    void Confirmar();
    // "Cancelar" (and Escape): edtE reads "-1".
    void Cancelar();
    void reject() override;

    QLineEdit* edtP;
    QLineEdit* edtNP;
    QLineEdit* edtLC;
    QLineEdit* edtCR;
    QLineEdit* edtLD;
    QLabel* labCV;
    QLineEdit* edtE;
    QPushButton* cmdOk; // "Confirmar", the default button
    QPushButton* cmdC;  // "Cancelar"

    // Receives edtE's text when the dialog is freed, for the opener that no longer holds it.
    std::shared_ptr<QString> retornoEntrada;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    bool ativado_ = false;
    std::vector<QLabel*> rotulosCredito_;
};

// What the opener takes from the typed down payment: 0 or more as typed; a negative value (the cancel)
// or an unreadable one keeps `entrada`.
Moeda EntradaDoDialogo(const QString& texto, Moeda entrada);

namespace NotaS {

// The dialog for person `p_id` with `entrada` filled in; 'E' (an entry) hides the credit figures.
Moeda AbreLimiteCredito(int p_id, QChar es, Moeda entrada);

} // namespace NotaS
