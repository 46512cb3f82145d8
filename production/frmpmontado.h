#pragma once
// The structure editor of one made product: its versions and, per version, the components with their
// quantity per product unit (ITEMPM). The caller sets edtCodigo and edtDe before showing it.
#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmPMontado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPMontado(QWidget* pai = nullptr);
    ~TfrmPMontado() override;

    // The versions of the product, the last of them shown.
    void FormActivate();
    // The lines of the version chosen in cboV.
    void cboVChange();
    void cmdIClick();
    void Button1Click(); // "Remover Ítem"
    void BitBtn1Click(); // "Trocar Ítem"
    void cmdVClick();
    void BitBtn2Click(); // "Copiar Estrutura": its menu
    void ApartirdeOutroProduto1Click();
    void ApartirdeUmLotedeProduo1Click();
    void Informarlistadecdigosequantidadesseparadospor1Click();
    void Button2Click(); // "&Fechar"

    // The copies of the menu once a version is chosen (the menu itself only pops up on a screen).
    bool PreparaCopia();
    int Linhas() const;
    // The component of the selected line; empty without one.
    QString ComponenteSelecionado() const;
    QString Produto() const;

    TfrmTopo* frmTopo;
    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QComboBox* cboV;
    TZorbDBGrid* grd;
    QSqlQueryModel* queItem = nullptr;
    QPushButton* cmdI;
    QPushButton* cmdExcluir;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* cmdV;
    QPushButton* cmdF;
    QMenu* mnuCopiar;
    QAction* ApartirdeOutroProduto1;
    QAction* ApartirdeUmLotedeProduo1;
    QAction* Informarlistadecdigosequantidadesseparadospor1;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // A version chosen, asking for a new one when there is none; false when still none.
    bool GaranteVersao();
    QString Versao() const;

    std::unique_ptr<QSqlQueryModel> modelo_;
    bool ativado_ = false;
};
