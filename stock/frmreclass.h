#pragma once
// "Reclassificação de Material": the reclassifications from a date on and the entry of a new one. The
// rules are stock/reclassificacao.h; the handlers read the widgets, call them and reload.
#include "core/moeda.h"

#include <QDialog>
#include <QString>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TZorbDBGrid;

class TfrmReclass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReclass(QWidget* pai = nullptr);

    void CarregaLista();
    void ZorbDBGrid1AfterScroll();
    void cmdIClick();
    void cmdOkClick();
    void cmdCClick();
    void cmdFClick();

    // The entry panel opened for the products chosen by "Inserir"'s searches; false when the origin is
    // refused.
    bool IniciaEntrada(const QString& origem, const QString& destino);
    // "Confirmar" with the place already chosen; the new key or 0.
    int ConfirmaNoEstoque(int est_id);

    QGroupBox* pan1;
    QDateEdit* cboF;
    TZorbDBGrid* ZorbDBGrid1;
    QLineEdit* edtDO;
    QLineEdit* edtDD;
    QLineEdit* edtObsL;
    QPushButton* cmdI;
    QPushButton* cmdF;

    QGroupBox* pan;
    QLineEdit* edtO;
    QLineEdit* edtDescO;
    QLineEdit* edtD;
    QLineEdit* edtDescD;
    QLineEdit* edtQ;
    QLineEdit* edtC;
    QLineEdit* edtObs;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    void MostraLista(bool lista);

    Moeda custo_;
};
