#pragma once
// "Transferências Internas": the list of transfers by situation, the items of the current one, the
// product filter with its balances, the new-transfer panel and the periodic report panel. The rules are
// the routines of stock/transferencias.h; the handlers read the widgets, call them and reload.
#include <QDate>
#include <QDialog>
#include <QString>

class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QComboBox;
class QWidget;
class TZorbDBGrid;

class TfrmTILote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTILote(QWidget* pai = nullptr);

    // Views of `rad`.
    enum Visao { EmAberto = 0, Fechada = 1, Confirmadas = 2 };

    void FormActivate();
    void radClick();
    void cboFChange();
    void qAfterScroll();
    void cmdConsClick();
    void cmdL_CPClick();
    void grdIDblClick();
    void cmdNovoClick();
    void cmdOkClick();
    void cmdCClick();
    void cmdIIClick();
    void Adicionarquantidadeaotemselecionado1Click();
    void cmdRIClick();
    void CarregartensapartirdeumaNota1Click();
    void CarregartensdeOutraTI1Click();
    void AlterarObservao1Click();
    void cmdFAClick();
    void cmdCTClick();
    void cmdAtClick();
    void cmdGRClick();
    void ImpressoparaAssinatura1Click();
    void RelatrioPeridico1Click();
    void cmdOKRClick();
    void cmdCRClick();
    void cmdFClick();

    // The product filter set to one product (what "Selecionar Produto" does after its search).
    void FiltraProduto(const QString& mat_id);
    // The current transfer's number and the current item's key; 0 without one.
    int TIAtual() const;
    int ItemAtual() const;
    QString ItemAtualMaterial() const;
    // Puts the list on the transfer `ti_id` in the view that shows its situation.
    void MostraTI(int ti_id);
    int VisaoAtual() const;

    QGroupBox* rad;
    QRadioButton* radAberto;
    QRadioButton* radFechada;
    QRadioButton* radConfirmadas;
    QButtonGroup* grpRad;
    QDateEdit* cboF;
    TZorbDBGrid* grd;
    TZorbDBGrid* grdI;
    QMenu* pp;
    QAction* AlterarObservao1;
    QMenu* ii;
    QAction* Adicionarquantidadeaotemselecionado1;
    QAction* CarregartensdeOutraTI1;
    QAction* CarregartensapartirdeumaNota1;

    QWidget* panBT;
    QPushButton* cmdFA;
    QPushButton* cmdCT;
    QPushButton* cmdAt;
    QPushButton* cmdRI;
    QPushButton* cmdII;

    QGroupBox* panP;
    QPushButton* cmdCons;
    QPushButton* cmdL_CP;
    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QLineEdit* edtN;
    QLineEdit* edtNC;
    QLineEdit* edtAS;
    QLineEdit* edtES;
    QLineEdit* edtAI;
    QLineEdit* edtX;
    QLineEdit* edtY;
    QLineEdit* edtZ;
    QLineEdit* edtEM;
    QLabel* labAS;
    QLabel* labES;
    QLabel* labX;
    QLabel* labY;
    QLabel* labZ;

    QWidget* panB;
    QPushButton* cmdNovo;
    QPushButton* cmdGR;
    QMenu* rr;
    QAction* ImpressoparaAssinatura1;
    QAction* RelatrioPeridico1;
    QPushButton* cmdF;

    QGroupBox* panI;
    QComboBox* cboO;
    QComboBox* cboD;
    QLineEdit* edtO;
    QPushButton* cmdOk;
    QPushButton* cmdC;

    QGroupBox* panR;
    QListWidget* chkO;
    QListWidget* chkD;
    QGroupBox* radO;
    QButtonGroup* grpOrdem;
    QPushButton* cmdOKR;
    QPushButton* cmdCR;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FormCreate();
    void CarregaTIs();
    void CarregaItens();
    // The code of a new-transfer list's position; -1 for none.
    static int LocalDaPosicao(int posicao);
    void MostraRelatorio(const QStringList& linhas);
    template <typename Metodo> void Protegido(Metodo metodo);

    QDate hoje_;
    bool ativado_ = false;
};
