#pragma once
// The credit-control rows of one apportionment and one register (1100 PIS/PASEP or 1500 COFINS): the
// list, and the panel that inserts or edits a row (rules in taxbooks/creditos_pis_cofins.h).
#include "core/reivindica_registro.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

enum TCreditoFiscal { cfPis, cfCofins };

class TfrmCredPisCof : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCredPisCof(QWidget* pai = nullptr);
    ~TfrmCredPisCof() override;

    void FormActivate();
    void cmdInserirClick();
    void cmdEditarClick();
    void cmdRemoverClick();
    void cmdFecharClick();
    void Button5Click(); // "Salvar"
    void Button6Click(); // "Cancelar"
    void cboOChange();

    // The selected row's ASE_ID (0 for none) and the number of rows listed.
    int IdSelecionado() const;
    int Linhas() const;

    int apuracao_id = 0;
    TCreditoFiscal CreditoFiscal = cfPis;
    QString op;

    TZorbDBGrid* grd;
    QWidget* pan1;
    QLineEdit* edtPeriodo;
    QPushButton* cmdInserir;
    QPushButton* cmdEditar;
    QPushButton* cmdRemover;
    QPushButton* cmdFechar;
    QWidget* pan;
    QLineEdit* edtPer;
    QLineEdit* edtPerA;
    QComboBox* cboO;
    QLineEdit* edtCnpj;
    QComboBox* cboT;
    std::array<QLineEdit*, 13> edtV; // edtV1 .. edtV13
    QPushButton* Button5;
    QPushButton* Button6;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QString Tabela() const;
    void Reabre(int ase_id);
    void MostraPainel();
    void MostraLista();
    std::unique_ptr<QSqlQueryModel> q;
    int editando_ = 0;
    RegistroLido lido_; // the row being edited, as read when "Editar" was pressed
};

// Opens the form on the apportionment for the register (the apportionment screen's credit menu).
void AbreCreditosPisCofins(int apu_id, TCreditoFiscal credito);
// Gives the apportionment screen's credit menu its three actions (at start-up).
void LigaCreditosPisCofins();
