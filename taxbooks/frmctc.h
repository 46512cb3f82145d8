#pragma once
// "Conhecimentos Transporte": the received transport documents from a date on (optionally of one
// carrier), with the edit panel to insert or change one, delete, municipality codes, find by number, the
// CT-e XML import and the freight-bill spreadsheet. The rules are taxbooks/conhecimentos.h and
// conhecimentos_importa.h; the handlers move values between the fields and them.
#include "taxbooks/conhecimentos.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmCTC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCTC(QWidget* pai = nullptr);
    ~TfrmCTC() override;

    // The freight-bill spreadsheet of "Relatório", set by the reports; the button is disabled without it.
    static std::function<void()>& PlanConhecimentosTransporte();
    // The open dialog of the CT-e import (the chosen file, empty when cancelled); tests replace it.
    static std::function<QString()>& EscolheArquivoXml();

    // Handlers, callable by tests.
    void FormActivate();
    void AtualizaLista();
    void cmdNovoClick();
    void cmdModificarClick();
    void cmdOkClick();
    void cmdCClick();
    void cmdExcluirClick();
    void cmdSClick();
    void cmdMOClick();
    void cmdMDClick();
    void DefineMunicipioLista(bool destino);
    void radTClick();
    void cboMChange();
    void BitBtn1Click();
    void cmdFTClick();
    void cmdRClick();
    void FormKeyDown(int key); // 116 F5: every listed document saved again
    void ImportaXmlCTe();

    // The list: rows, the current row's CTC_ID (0 none), selecting a row by key.
    int Linhas() const;
    int Atual() const;
    bool Seleciona(int ctc_id);

    QChar op;
    int p_id_filtragem = 0;

    TZorbDBGrid* grd;
    QWidget* panB;
    QPushButton *cmdNovo, *cmdModificar, *cmdExcluir, *cmdR, *BitBtn1, *cmdFT, *cmdF;
    QDateEdit* edtD;
    QWidget* pan;
    QDateEdit *cboD, *cboDemi;
    QPushButton* cmdS;
    QLineEdit *edtP, *edtNP;
    QComboBox *cboC, *cboCF, *cboM, *radT;
    QLineEdit *edtN, *edtS, *edtChave, *edtV, *edtB, *edtIcms, *edtO;
    QLineEdit *edtBC_PC, *edtAPis, *edtACof, *edtVpis, *edtVcof, *edtMo, *edtMd;
    QPushButton *cmdMO, *cmdMD, *cmdOk, *cmdC;
    QMenu* menuGrade;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    bool Confirma();
    bool PodeEditar();
    QString EscolheMunicipio(bool destino);
    void PoeMunicipio(QLineEdit* campo, bool destino);
    int EscolheTransportadora();
    void MostraTransportadora(int p_id);
    void EditaPainel(bool visivel);
    int editando_ = 0;
    RegistroLido lido_; // the row being changed, as "Alterar" read it
    bool aberto_ = false;
    std::unique_ptr<QSqlQueryModel> q_;
};
