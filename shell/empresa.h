#pragma once
// The company data screen: the single CONFIG row, shown in view mode and changed with "Alterar". Opened
// with an invalid company identity it starts in the repair state: edit mode with the tax id and the
// state registration editable, left only by saving valid data or by ending the program.
#include "shell/empresa_regras.h"
#include "shell/regime_contribuicoes.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TfrmTopo;
class TLabeledComboBox;

class TfrmEmp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmp(QWidget* pai = nullptr);

    void cmdAlterarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void cmdFecharClick();

    // Reads the stored row into the fields and chooses the mode.
    void LeDados();
    // What the fields hold, as the save writes it.
    DadosEmpresa DadosDaTela() const;
    // The tax id is editable only while the identity is being repaired.
    bool EmReparo() const;
    bool EmEdicao() const;

    TfrmTopo* frmTopo;
    QLineEdit* edtCNPJ;
    QLineEdit* edtIE;
    QLineEdit* edtNome;
    // The city is chosen among the cities of the company's state (TA_CIDADE), as a person's is;
    // edtMunicipio is the combo's own edit box.
    QComboBox* cboMunicipio;
    QLineEdit* edtMunicipio;
    QLineEdit* edtUF;
    QLineEdit* edtLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QLineEdit* edtBairro;
    QLineEdit* edtCep;
    QLineEdit* edtContato;
    QLineEdit* edtTelefone;
    QLineEdit* edtFax;
    QLineEdit* edtDiferimento;
    TLabeledComboBox* cboRegime;
    // The regime of PIS/COFINS ("NÃO CUMULATIVO", "CUMULATIVO") and the calendar year it holds from: the
    // one of this year as read; a change is kept from the year typed on, a year whose month is closed
    // refused (shell/regime_contribuicoes.h).
    TLabeledComboBox* cboRegimeContribuicoes;
    QLineEdit* edtRegimeDesde;
    QLineEdit* edtCodigoFiscal;
    QLineEdit* edtSerieNFe;
    QLineEdit* edtFilial;
    QLineEdit* edtSerieNFCe;
    QPushButton* cmdAlterar;
    QPushButton* cmdFechar;
    QPushButton* cmdConfirmar;
    QPushButton* cmdCancelar;

public slots:
    // Esc must not leave an edit, least of all the repair state.
    void reject() override;

protected:
    // Enter moves to the next field.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Mostra(const DadosEmpresa& dados);
    void MostraRegimeContribuicoes();
    void PropoeRegimeContribuicoes();
    // The regime as typed kept when it differs from the one read; false, after the message, when refused.
    bool GravaRegimeDaTela();
    // View mode (false) or edit mode (true); `reparo` also opens the tax id and registration.
    void ModoEdicao(bool edicao, bool reparo);
    QLineEdit* CampoDe(CampoEmpresa campo) const;
    template <typename Metodo> void Protegido(Metodo metodo);

    bool edicao_ = false;
    // The row as the screen last read it: what each changed field is claimed on.
    EmpresaGravada lida_;
    RegimeContribuicoes regimeLido_;
};
