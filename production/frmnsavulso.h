#pragma once
// "Movimentação Avulsa de NS": the loose movement documents that hand-moved serials point to, listed
// by date, inserted and changed through the panel (rules in production/movimentos_avulsos.h).
#include "core/reivindica_registro.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmNSAvulso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNSAvulso(QWidget* pai = nullptr);
    ~TfrmNSAvulso() override;

    void FormActivate();
    void cmdNovoClick();
    void cmdModificarClick();
    void cmdCFClick();
    void cmdOkClick();
    void cmdCClick();

    int Linhas() const;
    // NSA_ID of the current row, 0 without one.
    int IdAtual() const;

    TZorbDBGrid* grd;
    QWidget* panB;
    QPushButton* cmdNovo;
    QPushButton* cmdModificar;
    QPushButton* cmdF;
    QWidget* pan;
    QLineEdit* edtC;
    QDateEdit* cboD;
    QPushButton* cmdCF;
    QLineEdit* edtCF;
    QLineEdit* edtNCF;
    QLineEdit* edtO;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    QChar op;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Abre(int nsa_id);
    std::unique_ptr<QSqlQueryModel> modelo_;
    // The document being changed, as the screen showed it.
    RegistroLido lido_;
};
