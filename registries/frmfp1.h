#pragma once
// Payment conditions (FP) with their plans of 1 to 12 instalments (ITEMFP: days after the sale and
// share of the total in percent), and the way to the payment forms (FPTIPO).
#include "core/reivindica_registro.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSqlQueryModel;
class TfrmTopo;
class TLabeledComboBox;
class TZorbDBGrid;

// The equal split of 100 % into `n` instalments (1 to 12), as the percent boxes show it; adds up to
// exactly 100.
QStringList PercentuaisIguais(int n);

class TfrmFP1 : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaximoParcelas = 12;

    explicit TfrmFP1(QWidget* pai = nullptr);
    ~TfrmFP1() override;

    // 'I' inserting, 'A' changing, null while browsing.
    QChar op;

    void FormActivate();
    void cmdNovoClick();
    void cmdModificarClick();
    void updPClick();
    void cmdOkClick();
    void cmdCClick();
    void BitBtn1Click();
    void cmdFClick();
    void LimpaParcelas();
    void PreencheParcelas();

    int NumeroParcelas() const;
    void DefineNumeroParcelas(int n);
    // FP_ID of the selected condition; 0 without one.
    int CondicaoSelecionada() const;
    int LinhasCondicoes() const;
    int LinhasParcelas() const;
    // Moves the list to condition `id`, or to its first row.
    void PosicionaCondicao(int id);

    TfrmTopo* frmTopo;
    QWidget* pan1;
    TZorbDBGrid* DBGrid1;
    QLabel* labParcelas;
    TZorbDBGrid* DBGrid2;
    QPushButton* cmdNovo;
    QPushButton* cmdModificar;
    QPushButton* cmdF;
    QPushButton* BitBtn1;
    QWidget* pan2;
    QLineEdit* edtC;
    QLineEdit* edtD;
    QLineEdit* edtPV;
    TLabeledComboBox* cboD;
    QLineEdit* edtP;
    QSpinBox* updP;
    std::array<QLineEdit*, MaximoParcelas> edtDias{};
    std::array<QLineEdit*, MaximoParcelas> edtPerc{};
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    void LeParcelas();
    void MostraEdicao(bool mostra);
    void MostraPar(int k, bool mostra);
    // Refuses the typed data with its message and the focus on the box at fault; true when it can be saved.
    bool Confere();
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> que_;
    std::unique_ptr<QSqlQueryModel> qP_;
    std::array<QWidget*, MaximoParcelas> pares_{};
    bool aberto_ = false;
    // The condition being changed and its plan, as the edit read them: what the save claims.
    RegistroLido lido_;
    QString planoLido_;
};
