#pragma once
// What hangs on one person: its bank accounts (CONTA_FOR) and a dated log of free-text occurrences
// (PESSOA_HIS). Both screens are opened from the persons registry's "Outras..." menu.
#include "core/reivindica_registro.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmIBancaria : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIBancaria(QWidget* pai = nullptr);
    ~TfrmIBancaria() override;

    // 'I' inserting, 'A' changing.
    QChar op;
    int c_id = 0;

    void FormActivate();
    // The person's accounts; nothing while no person is chosen.
    void grade();
    void cmdPClick();
    void cmdNovoClick();
    void cmdModificarClick();
    // True when the account was written and the edit panel closed.
    bool cmdOkClick();
    void cmdCClick();
    void cmdAClick();
    void cmdFClick();

    // C_ID of the selected account; 0 without one.
    int ContaSelecionada() const;
    int Linhas() const;

    TfrmTopo* frmTopo;
    QLineEdit* edtP;
    QLineEdit* edtNP;
    QPushButton* cmdP;
    TZorbDBGrid* grd;
    QWidget* panB;
    QPushButton* cmdNovo;
    QPushButton* cmdModificar;
    QPushButton* cmdA;
    QPushButton* cmdF;
    QWidget* pan;
    QComboBox* edtN;
    QLineEdit* edtA;
    QLineEdit* edtNC;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraEdicao(bool mostra);
    void Titulos();
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> q_;
    // The account being changed, as the edit read it: the save claims it.
    RegistroLido lido_;
};

class TfrmPesHis : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesHis(QWidget* pai = nullptr);
    ~TfrmPesHis() override;

    void CarregaHistorico();
    void cmdConsultarClick();
    void cmdIClick();
    void cmdRClick();
    void cmdFClick();

    int Linhas() const;
    // Puts the list on row `linha` (from 0).
    void SelecionaLinha(int linha);

    TfrmTopo* frmTopo;
    QLineEdit* edtC;
    QLineEdit* edtNC;
    QPushButton* cmdConsultar;
    QLineEdit* edtO;
    QPushButton* cmdI;
    QPushButton* cmdR;
    QPushButton* cmdF;
    TZorbDBGrid* grd;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> q_;
};
