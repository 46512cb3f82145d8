#pragma once
// The product-structure screen: the versions of a made product's structure (ITEMPM) and the components
// of the one shown. The caller sets edtCodigo and edtDe before showing it.
#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmPMontado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPMontado(QWidget* pai = nullptr);
    ~TfrmPMontado() override;

    // Lists the versions of the product in edtCodigo and shows the latest.
    void FormActivate();
    // Components of the version chosen in cboVersao.
    void cboVersaoChange();
    int Linhas() const;

    TfrmTopo* frmTopo;
    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QComboBox* cboVersao;
    TZorbDBGrid* grd;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<QSqlQueryModel> modelo_;
    bool ativado_ = false;
};
