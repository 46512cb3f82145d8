#pragma once
// "Requisições de Material": open, confirmed and cancelled requisitions, inserting, deleting, confirming
// and cancelling them, and the listing of a period. The rules are stock/requisicoes.h; the handlers read
// the grid, call them and reload.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TZorbDBGrid;

class TfrmRequisicao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRequisicao(QWidget* pai = nullptr);

    enum Visao { EmAberto = 0, Confirmados = 1, Cancelados = 2 };

    void radClick();
    void cmdNovoClick();
    void cmdCoClick();
    void cmdAClick();
    void cmdRClick();
    void cmdFClick();

    void MostraVisao(Visao visao);
    int VisaoAtual() const;
    int RequisicaoAtual() const;

    TZorbDBGrid* grd;
    QGroupBox* rad;
    QButtonGroup* grpRad;
    QRadioButton* radAberto;
    QRadioButton* radConfirmados;
    QRadioButton* radCancelados;
    QPushButton* cmdNovo;
    QPushButton* cmdCo;
    QPushButton* cmdA;
    QPushButton* cmdR;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
};
