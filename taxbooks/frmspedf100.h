#pragma once
// "Registro F100 - Aluguel e Outros Créditos": the rows of SPED_F100 from a date on, with the next
// month's rent, a row's new value and the deletion of the latest row (rules in
// taxbooks/aluguel_creditos.h).
#include <QDialog>

#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmSpedF100 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSpedF100(QWidget* pai = nullptr);
    ~TfrmSpedF100() override;

    void FormActivate();
    void AtualizaLista();
    void edtDChange();
    void cmdNovoClick();
    void AlterarValor1Click();
    void cmdExcluirClick();

    int Linhas() const;
    int IdSelecionado() const;

    TfrmTopo* frmTopo1;
    QPushButton* cmdNovo;
    QPushButton* cmdExcluir;
    QPushButton* cmdF;
    QDateEdit* edtD;
    TZorbDBGrid* grd;
    QMenu* PopupMenu1;
    QAction* AlterarValor1;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<QSqlQueryModel> q;
};
