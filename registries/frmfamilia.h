#pragma once
// Product families (FMATERIAL): name, default NCM, import-tax rate, abbreviation and the balance-check
// flag. The product registry takes a family's NCM and abbreviation.
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TfrmTopo;
class TLabeledComboBox;
class TZorbDBGrid;

// The message that refuses the typed family, with the box at fault; empty message when it can be saved.
struct ErroFamilia {
    QString mensagem;
    QLineEdit* campo = nullptr;
};

// II typed as a number from 0 to 100, read as every typed value (LeValorDigitado); -1 for anything else.
double ImpostoImportacaoDigitado(const QString& texto);
// Only 'A'..'Z', '0'..'9', '/', '.', '-' (an empty abbreviation passes).
bool SiglaValida(const QString& sigla);

class TfrmFMat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFMat(QWidget* pai = nullptr);
    ~TfrmFMat() override;

    // 'I' inserting, 'A' altering, null while browsing.
    QChar op;
    int fm_id = 0;

    void FormActivate();
    void cmdInserirClick();
    void cmdAlterarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void cmdFecharClick();
    void cmdFornecedoresClick();

    int Linhas() const;
    // FM_ID of the current row; 0 without one.
    int FamiliaAtual() const;
    // Moves the list to family `id`.
    void PosicionaFamilia(int id);
    // The data panel is shown.
    bool Editando() const;

    TfrmTopo* frmTopo;
    QWidget* pan1;
    TZorbDBGrid* grd;
    QPushButton* cmdInserir;
    QPushButton* cmdAlterar;
    QPushButton* cmdFornecedores;
    QPushButton* cmdFechar;
    QWidget* pan2;
    QLineEdit* edtNome;
    QLineEdit* edtNCM;
    QLineEdit* edtII;
    QLineEdit* edtSigla;
    TLabeledComboBox* cboOcultar;
    QPushButton* cmdConfirmar;
    QPushButton* cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    void MostraEdicao(bool mostra);
    ErroFamilia Confere() const;
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
    bool aberto_ = false;
    // The family being changed, as the edit read it: the save claims it.
    RegistroLido lido_;
};

// Opens the family registry modally with `titulo` as its caption.
void CadastroFamilias(const QString& titulo = {});
